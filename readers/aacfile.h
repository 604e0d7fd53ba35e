// Raw AAC reader: an ADIF header, or ADTS frames, at the start of the file (or right after
// an ID3v2 tag); channels, sample rate, bit rate and the playing time worked out from
// the bit rate and the file size.
#pragma once

#include <cstdint>
#include <string>

#include "readers/apetag.h"
#include "readers/bytesource.h"
#include "readers/id3v1.h"
#include "readers/id3v2.h"

namespace scorch {

class TAACfile final {
 public:
  TAACfile() { Clear(); }

  void Clear();
  // False when a tag reader could not read its part of the file (a file shorter than 128
  // bytes, or one that cannot be opened); otherwise true, and whether a known header was
  // found is IsValid().
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  // A known header with channels, a sample rate and a bit rate.
  bool IsValid() const;
  // (FileSize - Id3v2Tag.TagSize) x 8 / BitRate; 0 when not valid.
  double LengthSeconds() const;

  std::int64_t FileSize = 0;
  std::uint8_t HeaderType = 0;   // 0 unknown, 1 ADIF, 2 ADTS
  std::uint8_t MpegVersion = 0;  // 1 MPEG-2, 2 MPEG-4
  std::uint8_t Profile = 0;      // 1 Main, 2 LC, 3 SSR, 4 LTP
  std::uint8_t ChannelCount = 0;
  std::int32_t SampleRate = 0;
  std::int32_t BitRate = 0;         // bit/s
  std::uint8_t BitRateType = 0;     // 1 constant, 2 variable
  std::uint32_t FramesCounted = 0;  // ADTS: frame headers visited to work out the bit rate

  TID3v1 Id3v1Tag;
  TID3v2 Id3v2Tag;
  TAPEtag ApeTag;

 private:
  void readAdif(ByteSource& source, std::uint64_t start);
  void readAdts(ByteSource& source, std::uint64_t start);
};

}  // namespace scorch
