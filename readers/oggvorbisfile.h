// Ogg Vorbis reader: the identification header of the first page, the comment header from
// the second page on (across as many pages as it spans) and the granule position of the
// last page, without decoding audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

class OggVorbisFile final {
 public:
  // Most bytes read from the start of a file (the first page header, the headers of the
  // pages the comment packet spans and the first bytes of each comment entry); entries
  // beyond them are not read. Long entries (pictures) are stepped over, not read.
  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

  OggVorbisFile() = default;

  void clear() { *this = OggVorbisFile(); }
  // True when the stream starts with an Ogg page holding a Vorbis identification header.
  // A file that cannot be opened throws FileError.
  bool load(const std::string& path);
  bool load(ByteSource& source);

  bool isValid() const;
  double lengthSeconds() const;
  // Average bit rate of the whole file (less a leading ID3v2 tag) in kbit/s, rounded to
  // nearest (ties to even); 0 without a length. Only the low 32 bits of the rounded value.
  std::int32_t bitRateKbps() const;
  std::string channelModeText() const;

  std::int64_t fileSize = 0;
  std::uint8_t channelCount = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t nominalBitRateKbps = 0;
  // Low 32 bits of the last page's granule position.
  std::int32_t sampleCount = 0;
  std::int32_t id3v2Size = 0;
  std::string title;
  std::string artist;
  std::string album;
  std::uint16_t trackNumber = 0;
  std::string albumArtist;       // ALBUMARTIST, else ALBUM ARTIST
  std::uint16_t discNumber = 0;  // DISCNUMBER: the number before a "/"
  std::string date;
  std::string genre;
  std::string comment;
  std::string vendor;
  ReplayGainTags replayGain;
};

}  // namespace scorch
