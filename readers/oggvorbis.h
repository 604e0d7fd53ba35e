// Ogg Vorbis reader: the identification header of the first page, the comment header of
// the second page and the granule position of the last page, without decoding audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

class TOggVorbis final {
 public:
  // Most bytes read from the start of a file (the two page headers and the comment fields);
  // comment entries beyond them are not read.
  static constexpr std::size_t kMaxHeadBytes = 16 * 1024;

  TOggVorbis() { Clear(); }

  void Clear();
  // True when the stream starts with an Ogg page holding a Vorbis identification header.
  // A file that cannot be opened throws FileError.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool IsValid() const;
  double LengthSeconds() const;
  // Average bit rate of the whole file (less a leading ID3v2 tag) in kbit/s, rounded to
  // nearest (ties to even); 0 without a length. Only the low 32 bits of the rounded value.
  std::int32_t BitRateKbps() const;
  std::string ChannelModeText() const;

  std::int64_t FileSize = 0;
  std::uint8_t ChannelCount = 0;
  std::uint32_t SampleRate = 0;
  std::uint16_t NominalBitRateKbps = 0;
  // Low 32 bits of the last page's granule position.
  std::int32_t SampleCount = 0;
  std::int32_t Id3v2Size = 0;
  std::string Title;
  std::string Artist;
  std::string Album;
  std::uint16_t TrackNumber = 0;
  std::string Date;
  std::string Genre;
  std::string Comment;
  std::string Vendor;
};

}  // namespace scorch
