// A disc image: the audio a writer would put on the disc from a TOC, as one raw file
// (16-bit little-endian stereo at 44.1 kHz, whole CD frames), and a cue sheet that names
// its tracks and indexes. Laid out from the same TocDisc the TOC file is written from, the
// way cdrdao lays a TOC out: each track's stretches one after the other, its end padded
// with silence to a whole frame, index 1 on the frame at or before its place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "burn/model/disclayout.h"
#include "burn/model/tocfile.h"
#include "texts/model/message.h"

namespace scorch {

class NewFileSet;

// A stretch of the image: samples of a WAV file, or silence (an empty file name).
struct ImageStretch {
  std::string wavFile;
  std::int64_t start = 0;   // sample frames from the start of the file's audio
  std::int64_t length = 0;  // sample frames
  bool operator==(const ImageStretch&) const = default;
};

// Where a track lies in the image, in CD frames from its start.
struct ImageTrack {
  std::int64_t begin = 0;   // the track's first frame (its pregap, INDEX 00, included)
  std::int64_t index1 = 0;  // INDEX 01
  std::int64_t end = 0;     // the frame after its last one
  bool operator==(const ImageTrack&) const = default;
};

struct ImageLayout {
  std::vector<ImageStretch> stretches;
  std::vector<ImageTrack> tracks;
  std::int64_t frames = 0;

  std::uint64_t bytes() const { return static_cast<std::uint64_t>(frames) * kCdFrameBytes; }
  static constexpr std::uint64_t kCdFrameBytes = 2352;
};

// The image of `disc` (the TOC's disc, gapless or not, its pieces naming CD-audio WAV
// files). A piece without a length plays to the end of its file, whose sample frames
// `sampleCountOf` tells. nullopt, with `error` naming the file, when one cannot be read
// or a piece lies beyond its end.
std::optional<ImageLayout> imageLayout(const TocDisc& disc, const SampleCountOf& sampleCountOf,
                                       Message* error = nullptr);

// Called with the bytes written so far and the total; false stops the write.
using ImageProgress = std::function<bool(std::uint64_t bytesDone, std::uint64_t bytesTotal)>;

enum class ImageWriteOutcome { Written, Cancelled, Failed };

// Writes the raw audio of `layout` into the file `file` of `out` (opened), reading each WAV
// file's samples where its data chunk holds them. Every WAV file must be CD audio. `error`
// names the file that failed.
ImageWriteOutcome writeImageAudio(const ImageLayout& layout, NewFileSet& out, std::size_t file,
                                  const ImageProgress& progress, Message* error = nullptr);

// A text of a cue sheet in double quotes, as every cue sheet Scorch writes holds it.
std::string cueString(const std::string& text);

// The cue sheet of the image: CATALOG, the disc's PERFORMER, TITLE and message (REM
// MESSAGE), one FILE "binName" BINARY, then each track with its TITLE, PERFORMER,
// SONGWRITER, composer, arranger and message (REM COMPOSER, REM ARRANGER, REM MESSAGE),
// ISRC and INDEX 00 (when it has a pregap) and INDEX 01 in the image. Texts UTF-8, a double quote in them an apostrophe
// (a cue sheet has no escape); lines end with CR LF.
std::string imageCueText(const TocDisc& disc, const ImageLayout& layout, const std::string& binName);

// The TOC's disc that plays the image: the texts, catalog and ISRC codes of `disc`, each
// track one stretch of `binName` (raw audio with its bytes swapped, as cdrdao reads raw
// files big-endian) and its index 1 where the image has it.
TocDisc imageTocDisc(const TocDisc& disc, const ImageLayout& layout, const std::string& binName);

// A file name for the image, without extension, made from the disc's artist and title
// ("Artist - Title", either alone when the other is empty, `fallback` when both are):
// "/" and control characters become "-" or go, leading dots and blanks go, a double quote
// (which no cue sheet can name) becomes an apostrophe, and the name is cut to
// `mostBytes` bytes, never inside a UTF-8 sequence.
std::string imageBaseName(const std::string& artist, const std::string& title, const std::string& fallback,
                          std::size_t mostBytes = 200);

// The three files of an image whose path without extension is `base`.
struct ImageFiles {
  std::string bin;
  std::string cue;
  std::string toc;
};
ImageFiles imageFiles(const std::string& base);

}  // namespace scorch
