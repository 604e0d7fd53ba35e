// Monkey's Audio reader: the header at the start of the file (or right after an ID3v2
// tag), in the layout used before format version 3.98 and the one used from 3.98 on;
// channels, sample rate, bits per sample, total samples and playing time.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"

namespace scorch {

class TMonkey final {
 public:
  TMonkey() { Clear(); }

  void Clear();
  // The value of IsValid() after loading.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const { return valid_; }
  // SampleCount / SampleRate, worked out by the load; 0 without a sample rate.
  double LengthSeconds() const { return lengthSeconds_; }

  std::int32_t ChannelCount = 0;
  std::int32_t SampleRate = 0;
  std::int32_t BitsPerSample = 0;
  std::int64_t SampleCount = 0;  // samples per channel (blocks)
  std::int64_t FileSize = 0;

  // Kept from the header for completeness; nothing else looks at them.
  std::int32_t Version = 0;          // e.g. 3990
  std::string VersionText;           // e.g. "3.99"
  std::int32_t CompressionLevel = 0; // 1000 Fast ... 5000 Insane
  std::string CompressionText;
  std::int32_t FormatFlags = 0;
  std::int32_t PeakLevel = 0;        // old layout only

  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TAPEtag ApeTag;

 private:
  bool readHeader(ByteSource& source);
  bool valid_ = false;
  double lengthSeconds_ = 0.0;
};

}  // namespace scorch
