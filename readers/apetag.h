// APE tag reader (versions 1 and 2) for the tag at the end of a file, before an optional
// ID3v1 tag: its size, so that audio readers can leave it out, and its text items.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

class ApeTag final {
 public:
  ApeTag() = default;

  void clear() { *this = ApeTag(); }
  // True when the file could be opened and the 32 footer bytes could be read (false for
  // files shorter than 128 bytes); whether a tag was there is tagPresent.
  bool load(const std::string& path);
  bool load(ByteSource& source);

  bool tagPresent = false;
  std::int32_t tagVersion = 0;  // 1000 = version 1, 2000 = version 2
  std::int32_t tagSize = 0;     // items plus the 32-byte footer, without a version-2 header
  bool headerPresent = false;   // the footer's flags say a 32-byte header precedes the items
  // Texts are UTF-8.
  std::string title;
  std::string artist;
  std::string album;
  std::string albumArtist;  // item "Album Artist" (or "AlbumArtist")
  std::uint8_t trackNumber = 0;
  std::uint16_t discNumber = 0;  // item "Disc": the number before a "/"
  std::string year;
  std::string genre;
  std::string comment;
  std::string rightsNotice;
  // REPLAYGAIN_* items (mp3gain, wvgain, loudgain and other taggers write them).
  ReplayGainTags replayGain;
};

}  // namespace scorch
