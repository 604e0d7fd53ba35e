// OptimFROG header reader: the 23-byte header at the start of the file (or right after
// an ID3v2 tag) with the sample count, sample type, channel mode and sample rate.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"

namespace scorch {

class TOptimFrog final {
 public:
  TOptimFrog() { Clear(); }

  void Clear();
  // True when the header starts with "OFR ". A file that cannot be opened throws
  // FileError; the reader is left empty.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  // "OFR ", a positive sample rate, a known sample type, mono or stereo and a known
  // compression code.
  bool IsValid() const;
  // Samples per channel: the 48-bit total over all channels shifted right by the channel
  // mode (halved for stereo).
  std::uint64_t SampleCount() const;
  // SampleCount / SampleRate; 0 when not valid.
  double LengthSeconds() const;
  // "Mono" or "Stereo" for channel mode 0 or 1, "" otherwise.
  std::string ChannelModeText() const;

  std::int64_t FileSize = 0;

  // The header as stored.
  std::array<std::uint8_t, 4> HeaderId{};  // "OFR "
  std::uint32_t HeaderSize = 0;            // not used
  std::uint32_t TotalSamplesLow = 0;       // total samples over all channels, low 32 bits
  std::uint16_t TotalSamplesHigh = 0;      // and high 16 bits
  std::uint8_t SampleType = 0;
  std::uint8_t ChannelMode = 0;            // 0 mono, 1 stereo
  std::int32_t SampleRate = 0;
  std::uint16_t EncoderCode = 0;           // not used
  std::uint8_t CompressionCode = 0;

  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TAPEtag ApeTag;
};

}  // namespace scorch
