// The TOC file that cdrdao writes the disc from: disc type, catalog number, CD-TEXT for the
// disc and each track, and which stretch of which WAV file every track plays, with pregaps.
//
// The writer here is byte-exact and knows nothing of text encodings: the CD-TEXT strings
// must already be ISO-8859-1 (burn/core/tocwriter.h converts the program's UTF-8), and the
// file paths are written as the bytes cdrdao has to open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/model/frames.h"

namespace scorch {

struct TocTrack {
  std::string title;      // CD-TEXT
  std::string performer;  // CD-TEXT
  std::string isrc;       // CD-TEXT; empty for tracks not taken from a cue sheet
  // PREGAP of the cue sheet; with it the track gets a PREGAP line and no START line.
  std::optional<Frames> pregap;
  std::string wavFile;  // the decoded WAV this track plays, absolute
  // Where INDEX 00 lies in the track's file (or, with a negative pregapFrames, in the previous
  // track's file). Empty for tracks not taken from a cue sheet: they play their whole file.
  std::optional<Frames> index00;
  Frames length;  // frames from INDEX 00 to the next track's INDEX 00
  // Frames from INDEX 00 to INDEX 01. Negative when the cue sheet put INDEX 00 into the
  // previous track's file: the pregap is then the end of that file.
  Frames pregapFrames;
  bool lastOfCueSheet = false;  // the last track one cue sheet import added
};

struct TocDisc {
  std::string title;      // CD-TEXT
  std::string performer;  // CD-TEXT
  std::string catalog;    // empty: no CATALOG line
  std::vector<TocTrack> tracks;
};

// The whole TOC file, every line ended by CR LF.
std::string tocText(const TocDisc& disc);

// A CD-TEXT title or performer in double quotes: a double quote becomes an apostrophe, a
// backslash the escape \134 (cdrdao would take a final backslash as escaping the closing
// quote), and control characters (C0, DEL and the C1 range of ISO-8859-1) a blank.
std::string tocCdTextString(std::string_view latin1);

// Any other string (ISRC, catalog number) in double quotes, its characters kept exactly:
// quote and backslash escaped, control characters as octal escapes.
std::string tocExactString(std::string_view bytes);

// A file path in double quotes such that cdrdao opens exactly these bytes: a quote as \",
// a backslash as \134, control bytes (a newline, say) as octal escapes; nothing trimmed.
std::string tocPathString(std::string_view path);

// cdrdao cuts every string at 1999 bytes and reads a file whose name does not end in ".wav"
// (in any case) as headerless big-endian audio. Such a WAV must reach it by another name.
constexpr std::size_t kTocStringLimit = 1999;
bool cdrdaoReadsAsWav(std::string_view path);

}  // namespace scorch
