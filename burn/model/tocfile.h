// The TOC file that cdrdao writes the disc from: disc type, catalog number, CD-TEXT for the
// disc and each track, and which stretch of which WAV file every track plays, with pregaps.
//
// The writer here is byte-exact and knows nothing of text encodings: the CD-TEXT strings
// must already be ISO-8859-1 (burn/core/tocwriter.h converts the program's UTF-8), and the
// file paths are written as the bytes cdrdao has to open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/model/frames.h"

namespace scorch {

// A stretch of a WAV file, or silence, that a track plays; in sample frames (1/44100 s).
struct TocPiece {
  std::string wavFile;                 // empty: silence
  std::int64_t start = 0;              // from the start of the file
  std::optional<std::int64_t> length;  // none: to the end of the file (a file's stretch only)
  // A raw file of little-endian samples (a disc image): cdrdao reads raw files big-endian
  // unless told to swap.
  bool swapBytes = false;
  bool operator==(const TocPiece&) const = default;
};

// The CD-TEXT items beside title and performer; empty: none. An item that the disc or any
// track has is written for the disc and every track.
struct TocTexts {
  std::string songwriter;
  std::string composer;
  std::string arranger;
  std::string message;
  bool operator==(const TocTexts&) const = default;
};

struct TocTrack {
  std::string title;      // CD-TEXT
  std::string performer;  // CD-TEXT
  TocTexts texts;         // CD-TEXT
  // A valid ISRC: the track's ISRC line (the Q sub-channel) and its CD-TEXT; empty: none.
  std::string isrc;
  // The track's audio from its beginning, its pregap included.
  std::vector<TocPiece> pieces;
  // Index 1 in sample frames from the track's beginning. The disc marks it on the frame
  // at or before this place, never after it.
  std::int64_t index1 = 0;
};

struct TocDisc {
  std::string title;      // CD-TEXT
  std::string performer;  // CD-TEXT
  TocTexts texts;         // CD-TEXT
  std::string catalog;    // empty: no CATALOG line
  std::vector<TocTrack> tracks;
};

// The whole TOC file, every line ended by CR LF. Each track's data ends where its pieces
// end; cdrdao pads a track whose data is not a whole number of CD frames with silence.
std::string tocText(const TocDisc& disc);

// The disc as one stream: the tracks' pieces joined with nothing added. Every track
// boundary that does not fall on a frame edge moves to the nearest one (the earlier one
// at a tie), the samples on the other side going with the neighbouring track; only the
// end of the disc is padded. Index 1 keeps its place, on the frame at or before it.
// Every piece of `disc` must have its length.
TocDisc gaplessDisc(const TocDisc& disc);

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

// The file paths the FILE statements of a TOC file's text name, as the bytes they stand for
// (tocPathString read back), in order.
std::vector<std::string> tocFilePaths(std::string_view tocText);

// cdrdao cuts every string at 1999 bytes and reads a file whose name does not end in ".wav"
// (in any case) as headerless big-endian audio. Such a WAV must reach it by another name.
constexpr std::size_t kTocStringLimit = 1999;
bool cdrdaoReadsAsWav(std::string_view path);

}  // namespace scorch
