// Raw AAC reader: an ADIF header, or ADTS frames, at the start of the file (or right after
// an ID3v2 tag); channels, sample rate, bit rate and the playing time worked out from
// the bit rate and the file size.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1tag.h"
#include "readers/id3v2tag.h"

namespace scorch {

class AacFile final {
 public:
  AacFile() = default;

  void clear() { *this = AacFile(); }
  // False when a tag reader could not read its part of the file (a file shorter than 128
  // bytes, or one that cannot be opened); otherwise true, and whether a known header was
  // found is isValid().
  bool load(const std::string& path);
  bool load(ByteSource& source);

  // A known header with channels, a sample rate and a bit rate.
  bool isValid() const;
  // (fileSize - id3v2Tag.tagSize - the APE tag with its header) x 8 / bitRate; 0 when not
  // valid.
  double lengthSeconds() const;

  std::int64_t fileSize = 0;
  std::uint8_t headerType = 0;   // 0 unknown, 1 ADIF, 2 ADTS
  std::uint8_t mpegVersion = 0;  // 1 MPEG-2, 2 MPEG-4
  std::uint8_t profile = 0;      // 1 Main, 2 LC, 3 SSR, 4 LTP
  std::uint8_t channelCount = 0;
  std::int32_t sampleRate = 0;
  std::int32_t bitRate = 0;         // bit/s
  std::uint8_t bitRateType = 0;     // 1 constant, 2 variable
  std::uint32_t framesCounted = 0;  // ADTS: frame headers visited to work out the bit rate

  // The tags, loaded by load() from the same source: a caller that needs the file's tags
  // takes them from here rather than opening the file again.
  Id3v1Tag id3v1Tag;
  Id3v2Tag id3v2Tag;
  ApeTag apeTag;

 private:
  // Bytes of the APE tag at the end (items, footer and header); 0 without one.
  std::uint64_t apeBytes() const;
  void readAdif(ByteSource& source, std::uint64_t start);
  void readAdts(ByteSource& source, std::uint64_t start);
};

}  // namespace scorch
