// The tags a RIFF WAVE file carries in chunks of its own: a "LIST" chunk of type "INFO"
// (title, artist, album and track number, as ffmpeg, sox and audio editors write them) and
// an "id3 " chunk holding an ID3v2 tag (as taggers add one). Only chunk headers and those
// two chunks are read, never the audio.
#pragma once

#include <cstddef>
#include <optional>

#include "readers/audioreader.h"
#include "readers/bytesource.h"
#include "readers/id3v2tag.h"

namespace scorch {

struct WaveTags {
  // The LIST INFO chunk's texts: INAM (title), IART (artist), IPRD (album), ITRK or IPRT
  // (track number); nullopt without such a chunk.
  std::optional<TagFields> info{};
  // The tag of the first "id3 " (or "ID3 ") chunk; tagPresent false without one.
  Id3v2Tag id3v2{};
};

// Most bytes of a LIST INFO chunk that are read.
inline constexpr std::size_t kMaxInfoChunkBytes = 64 * 1024;

// Walks every chunk after the 12-byte RIFF header (at most kMaxWaveChunks, and no further
// than a data chunk whose size is a placeholder, behind which nothing can be found) for the
// first LIST INFO chunk and the first ID3v2 chunk. Texts of no declared encoding are taken
// as UTF-8 when they are valid UTF-8, else as Windows-1252.
WaveTags readWaveTags(ByteSource& source);

}  // namespace scorch
