// Ogg Opus reader: the identification header (OpusHead) of the first page, the comment
// header (OpusTags, Vorbis comments) that follows it, and the granule position of the last
// page, which less the pre-skip is the stream's length in samples at 48 kHz.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/vorbiscomment.h"

namespace scorch {

class OpusFile final {
 public:
  // Opus always decodes at 48 kHz; the granule positions count samples at that rate.
  static constexpr std::uint32_t kRate = 48000;
  // Most bytes of page headers read to map the two header packets.
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

  OpusFile() = default;

  void clear() { *this = OpusFile(); }
  // True when the stream's first page holds an OpusHead packet of a version this reader
  // knows (major version 0). Whether the file is usable is isValid().
  bool load(ByteSource& source);

  // Channels and a length: more than nothing.
  bool isValid() const { return channelCount > 0 && sampleCount > 0; }
  double lengthSeconds() const { return static_cast<double>(sampleCount) / kRate; }

  std::uint8_t version = 0;
  std::uint8_t channelCount = 0;
  std::uint16_t preSkip = 0;
  // The rate of the audio the encoder was given (informative only; 0 when unknown).
  std::uint32_t inputSampleRate = 0;
  std::int16_t outputGain = 0;  // Q7.8 dB
  std::uint8_t mappingFamily = 0;
  std::uint32_t serial = 0;
  // The last page's granule position (0 when no last page was found).
  std::uint64_t lastGranule = 0;
  // Samples per channel at 48 kHz: the last granule position less the pre-skip.
  std::int64_t sampleCount = 0;
  // Read when the second packet is an OpusTags header.
  bool tagsFound = false;
  VorbisComment comments;
};

}  // namespace scorch
