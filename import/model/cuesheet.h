// Cue sheets: the line- and column-based reading of a sheet, and the working out of the
// track entries it gives (files paired with tracks, index defaults, lengths in frames and
// seconds, pregaps), apart from the track table so that it can be checked on its own.
//
// A command is recognised by the first characters of its line with the usual indentation:
// disc commands and FILE at column 1, TRACK after two spaces, the commands inside a track
// after four. Values are taken from fixed columns: a quoted TITLE or PERFORMER runs from
// after its opening quote to the character before the line's last, and CATALOG, ISRC,
// PREGAP and INDEX values are the line's last 13, 12, 8 and 8 characters.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/disc.h"

namespace scorch {

struct CueTrack {
  std::string Title;
  std::string Performer;
  std::string Isrc;
  std::string Pregap;
  std::string Index00;
  std::string Index01;
};

struct CueSheet {
  // Disc values; empty when the sheet has no such line.
  std::optional<std::string> Catalog;
  std::optional<std::string> Performer;
  std::optional<std::string> Title;
  // The FILE lines' names in sheet order, already turned into paths.
  std::vector<std::string> Files;
  std::vector<CueTrack> Tracks;
};

// Reads a sheet from its text (UTF-8, see DecodeTextFile) with the lines cut as
// SplitTextLines cuts them. `folder` is the sheet's own folder with its final "/" (or
// empty); relative FILE names are taken inside it. Commands of a track that stand before
// the first TRACK line belong to no track and are ignored.
CueSheet ParseCueSheet(std::string_view text, std::string_view folder);

// The file name of a FILE line: the text between its first and second double quote (empty
// when the line has fewer than two), resolved against `folder` (ResolveListedPath).
std::string CueFileName(std::string_view line, std::string_view folder);

// What an import needs to know about the files a sheet names.
struct CueFileQueries {
  // True when the path names an existing file (not a folder).
  std::function<bool(const std::string& path)> exists;
  // The playing time in whole seconds as decimal text, empty when it cannot be read.
  std::function<std::string(const std::string& path, const std::string& ext)> lengthOfFile;
};

enum class CueFailure {
  None,
  TooManyTracks,  // the tracks would go past the last entry of the track table
  FileMissing,    // a file whose presence or length is needed does not exist
  NoLength,       // a file exists but its playing time cannot be read
  BadTime,        // a time text does not hold numbers where they belong
};

// The entries one import appends, worked out before anything is added, so that a failure
// leaves the track table and the list as they were.
struct CueImportPlan {
  CueFailure failure = CueFailure::None;
  std::string file;    // the file concerned by FileMissing / NoLength
  std::string detail;  // the conversion message of BadTime
  int first = 0;               // number of the first new track
  std::vector<Track> tracks;   // the new tracks first, first + 1, ...
};

// Works out the tracks of a sheet imported after `first - 1` tracks; `previousSource` is
// the source file of track first - 1 (empty when first is 1). `maxTracks` is the last
// track number the list can hold.
CueImportPlan PlanCueImport(const CueSheet& sheet, int first, int maxTracks, const std::string& previousSource,
                            const CueFileQueries& files);

}  // namespace scorch
