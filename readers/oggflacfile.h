// FLAC in Ogg (as `flac --ogg` and ffmpeg write it): the first packet holds the mapping's
// header and the STREAMINFO block, the packets after it the other metadata blocks (the
// Vorbis comment block first), then come the audio frames. The length is the last page's
// granule position, which counts samples per channel; STREAMINFO's total stands in where no
// last page is found (ffmpeg leaves that total 0).
#pragma once

#include <cstddef>
#include <cstdint>

#include "readers/bytesource.h"
#include "readers/vorbiscomment.h"

namespace scorch {

class OggFlacFile final {
 public:
  // Most bytes of page headers read to map the header packets.
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;
  // Most metadata packets looked at for the comment block.
  static constexpr int kMaxMetadataPackets = 64;

  OggFlacFile() = default;

  void clear() { *this = OggFlacFile(); }
  // True when the stream's first packet is the FLAC mapping's header (0x7F "FLAC", mapping
  // version 1) with a 34-byte STREAMINFO block. Whether the file is usable is isValid().
  bool load(ByteSource& source);

  bool isValid() const { return channelCount > 0 && sampleRate > 0 && bitsPerSample > 0 && sampleCount > 0; }
  double lengthSeconds() const { return isValid() ? static_cast<double>(sampleCount) / sampleRate : 0.0; }

  std::uint8_t mappingMajor = 0;
  std::uint8_t mappingMinor = 0;
  // Header packets after the first, as the first one says (0: not told).
  std::uint16_t headerPackets = 0;
  std::uint8_t channelCount = 0;
  std::uint32_t sampleRate = 0;
  std::uint8_t bitsPerSample = 0;
  // STREAMINFO's total samples (36 bits; 0 when the encoder did not know it).
  std::uint64_t streamInfoSamples = 0;
  std::uint32_t serial = 0;
  // The last page's granule position; 0 when none was found.
  std::uint64_t lastGranule = 0;
  // Samples per channel: the last granule position, else STREAMINFO's total.
  std::int64_t sampleCount = 0;
  bool commentsFound = false;
  VorbisComment comments;
};

}  // namespace scorch
