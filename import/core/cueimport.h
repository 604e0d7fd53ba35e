// Cue sheet import: the tracks a cue sheet describes, with their titles, performers, ISRC
// codes, pregaps and index offsets, worked out in full before anything is added.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disc/model/disc.h"
#include "import/model/listsheet.h"

namespace scorch {

class StringTable;

struct CueImport {
  // The disc values the sheet gives; they are taken even when the import fails.
  std::optional<std::string> artist, title, catalog, discMessage;
  // The tracks to append; empty when the import failed.
  std::vector<Track> tracks;
  // What went wrong, for the user; empty on success. A program message (a string-table
  // text) unless `messageIsError`.
  std::string message;
  bool messageIsError = false;
  // The failure is that the sheet's tracks do not all fit into the list.
  bool noRoom = false;
  // What the user should know about a sheet that came in (data tracks left out); empty
  // when there is nothing to tell.
  std::string notice;
};

// The playing time of an audio file in whole seconds, nullopt when it cannot be read.
using LengthOfFile = std::function<std::optional<std::int32_t>(const std::string& path, const std::string& ext)>;

// Reads the sheet at `path` for a list that holds `trackCount` tracks and has room for
// `maxTracks`. Its text is read in its own legacy code page when it is not UTF-8
// (decodeCueSheetText); a FILE that is not there plays the audio file of its base name
// beside it (fileOrNamesake).
CueImport readCueSheetImport(const std::string& path, int trackCount, int maxTracks, const StringTable& strings,
                             const LengthOfFile& lengthOfFile);

// A cue sheet carried inside the audio file `carrier` (its text in UTF-8, as the file's
// tags hold it): its tracks play that file, whatever its FILE line names (a ripper's sheet
// names the image it was made for, "Album.wav"). nullopt when the sheet describes no image
// of one file: it names several files, or holds no track.
std::optional<CueImport> readCarriedCueSheetImport(const std::string& text, const std::string& carrier, int trackCount,
                                                   int maxTracks, const StringTable& strings,
                                                   const LengthOfFile& lengthOfFile);

// A list Scorch saved (listsheet.h), read: the disc's values and the parts. nullopt when
// the file is no such list (or cannot be read, which the cue import reports).
struct ListSheet {
  std::optional<std::string> artist, title, catalog, message;
  std::vector<ListSheetPart> parts;
};
std::optional<ListSheet> readListSheet(const std::string& path);

// The tracks of one part of the list at `path` (which names it in messages), for a list
// that holds `trackCount` tracks, as the cue import works them out. A part that is a file
// of its own gives its one track too, for its texts and pause.
CueImport importListPart(const ListSheetPart& part, const std::string& path, int trackCount, int maxTracks,
                         const StringTable& strings, const LengthOfFile& lengthOfFile);

// A file a cue sheet names: `path` itself when it is there, else the one audio file of the
// same base name beside it (a sheet naming "Album.wav" next to "Album.flac" plays the FLAC
// file; with several, the first by name, those whose base name matches in letter case too
// first), else `path`.
std::string fileOrNamesake(const std::string& path);

// The audio files a cue sheet plays, as its import takes them (namesakes in place of
// missing files), and whether every one of them is there.
struct CueSheetFiles {
  std::vector<std::string> files;
  bool allThere = false;
};
// nullopt when the sheet cannot be read.
std::optional<CueSheetFiles> cueSheetAudioFiles(const std::string& path);

}  // namespace scorch
