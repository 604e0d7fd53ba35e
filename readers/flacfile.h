// FLAC reader: the STREAMINFO block (channels, sample rate, bits per sample, total samples)
// and the Vorbis comment block, found by walking the metadata blocks. An ID3v2 tag in front
// of the stream is stepped over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/id3v1tag.h"
#include "readers/id3v2tag.h"
#include "readers/vorbiscomment.h"

namespace scorch {

class FlacFile final {
 public:
  // Most bytes read from a file: STREAMINFO, the metadata block headers walked over and the
  // comment block. Blocks or comment entries beyond them are not read.
  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;

  FlacFile() = default;

  // Empties every value, the owned tag readers included.
  void clear() { *this = FlacFile(); }
  // True when the file starts with "fLaC" (after any ID3v2 tags in front of it) and its
  // metadata blocks could be read; a first block that is not a 34-byte STREAMINFO block
  // leaves every value empty (not valid). After a damaged block chain the STREAMINFO values
  // stay, so isValid() may still hold.
  bool load(const std::string& path);
  bool load(ByteSource& source);

  bool isValid() const;
  double lengthSeconds() const;

  std::uint8_t channelCount = 0;
  std::int32_t sampleRate = 0;
  std::uint8_t bitsPerSample = 0;
  std::int64_t fileSize = 0;
  // Total samples per channel (the whole 36-bit field).
  std::int64_t sampleCount = 0;

  // Cleared with the reader; the ID3v2 tag is loaded when the file has one in front of
  // the stream, the ID3v1 tag never.
  Id3v1Tag id3v1Tag;
  Id3v2Tag id3v2Tag;
  VorbisComment vorbisComments;
};

}  // namespace scorch
