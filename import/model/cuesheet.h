// Cue sheets: the line- and column-based reading of a sheet, and the working out of the
// track entries it gives (files paired with tracks, index defaults, lengths in frames and
// seconds, pregaps), apart from the track table so that it can be checked on its own.
//
// A line's command is its first word, in any letter case and after any blanks or tabs;
// commands before the first TRACK describe the disc, those after it the track. A value is
// the text between the line's first and last double quote when it is quoted (so titles
// holding quotes keep them), else the next word; FILE names, ISRC codes and catalog numbers
// alike (rippers write `CATALOG "0724384960650"`), an ISRC printed with hyphens
// (US-S1Z-99-00001) taken without them. Times are the words after their command. Blanks at
// the ends of lines do not count.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/model/disc.h"

namespace scorch {

struct CueTrack {
  std::string title;
  std::string performer;
  // SONGWRITER, and the comments REM COMPOSER, REM ARRANGER and REM MESSAGE that rippers
  // and Scorch write for the CD-TEXT items a cue sheet has no command for.
  std::string songwriter;
  std::string composer;
  std::string arranger;
  std::string message;
  std::string isrc;
  std::string pregap;
  std::string index00;
  std::string index01;
  int number = 0;    // from the TRACK line; 0 when it holds none
  std::string type;  // the TRACK line's type in upper case: AUDIO, MODE1/2352, ...
  int line = 0;      // the TRACK line's number, counting from 1
  int file = -1;     // the FILE that stands before the TRACK line; -1: none
  // The FILE in force at each INDEX line (INDEX 00 may lie in the file before the track's),
  // and the lines of the times, for messages.
  int index00File = -1, index01File = -1;
  int index00Line = 0, index01Line = 0, pregapLine = 0, isrcLine = 0;
  // A list Scorch saved says where each track came from and where a part of a cue sheet
  // begins and ends (listsheet.h): "REM SCORCH FILE" or "REM SCORCH SHEET n" as "FILE" or
  // "SHEET n", and the times of "REM SCORCH BEGIN" and "REM SCORCH END".
  std::string listOrigin;
  std::string begin, end;
  int beginLine = 0, endLine = 0;
  bool isAudio() const { return type.empty() || type == "AUDIO"; }
};

struct CueSheet {
  // Disc values; empty when the sheet has no such line.
  std::optional<std::string> catalog;
  std::optional<std::string> performer;
  std::optional<std::string> title;
  std::optional<std::string> message;  // REM MESSAGE before the first track
  // The FILE lines' names in sheet order, already turned into paths, and their types in
  // upper case (WAVE, MP3, BINARY, ...).
  std::vector<std::string> files;
  std::vector<std::string> fileTypes;
  std::vector<CueTrack> tracks;
};

// A FILE type that holds data sectors rather than audio: BINARY and MOTOROLA.
bool isDataFileType(std::string_view type);

// A BINARY file whose tracks are all audio tracks: raw CD audio (16-bit little-endian
// stereo samples at 44.1 kHz, no header), as a disc image holds it.
bool isRawAudioFile(const CueSheet& sheet, std::size_t file);

// The whole seconds of raw CD audio in a file (176 400 bytes a second), as decimal text;
// empty when the file cannot be measured.
std::string rawAudioSeconds(const std::string& path);

// Reads a sheet from its text (UTF-8, see decodeTextFile) with the lines cut as
// splitTextLines cuts them. `folder` is the sheet's own folder with its final "/" (or
// empty); relative FILE names are taken inside it. Commands before the first TRACK line
// describe the disc. A track without a PERFORMER of its own takes the disc's.
CueSheet parseCueSheet(std::string_view text, std::string_view folder);

// The file name of a FILE line: the text between its first and last double quote, or the
// word after FILE when it is not quoted, resolved against `folder` (resolveListedPath).
std::string cueFileName(std::string_view line, std::string_view folder);

// The type word of a FILE line, in upper case ("WAVE", "BINARY", ...).
std::string cueFileType(std::string_view line);

// What an import needs to know about the files a sheet names.
struct CueFileQueries {
  // True when the path names an existing file (not a folder).
  std::function<bool(const std::string& path)> exists;
  // The playing time in whole seconds as decimal text, empty when it cannot be read.
  std::function<std::string(const std::string& path, const std::string& ext)> lengthOfFile;
};

enum class CueFailure {
  None,
  TooManyTracks,    // the tracks would go past the last entry of the track table
  FileMissing,      // a file whose presence or length is needed does not exist
  NoLength,         // a file exists but its playing time cannot be read
  BadTime,          // a time text is no mm:ss:ff (line, the text in detail)
  NoIndex,          // a track has neither INDEX 01 nor INDEX 00 (line)
  NoFile,           // a TRACK line stands before every FILE line (line)
  IndexOutOfOrder,  // an index lies before an earlier one, or a track has no audio (line)
};

// The entries one import appends, worked out before anything is added, so that a failure
// leaves the track table and the list as they were.
struct CueImportPlan {
  CueFailure failure = CueFailure::None;
  std::string file;           // the file concerned by FileMissing / NoLength
  std::string detail;         // the time text of BadTime
  int line = 0;               // the sheet's line of BadTime, NoIndex, NoFile and IndexOutOfOrder
  int first = 0;              // number of the first new track
  std::vector<Track> tracks;  // the new tracks first, first + 1, ...
  // Data tracks left out: their TRACK numbers.
  std::vector<int> dataTracks;
};

// Works out the audio tracks of a sheet imported after `first - 1` tracks, as every cue
// reader reads a sheet: a TRACK belongs to the FILE before it, and the FILEs' audio joined
// in sheet order is the disc's audio. A track begins at its INDEX 00 (which may lie in the
// file before its own), or at INDEX 01 when it has none; its index 1 is INDEX 01, or INDEX
// 00 when it has only that. It lasts until the next track begins, the last one to the end
// of the last file. The first track begins at the start of the first file, so audio before
// its INDEX 01 (a hidden track, in the first file or a file of its own) is its pregap. A
// part of a list Scorch saved may say where its first track begins in the first file (its
// `begin`) and where its last track ends in the last one (its `end`).
// Every audio file must exist and have a playing time: the seconds each track shows are
// worked out from them. `maxTracks` is the last track number the list can hold.
CueImportPlan planCueImport(const CueSheet& sheet, int first, int maxTracks, const CueFileQueries& files);

}  // namespace scorch
