// ID3v2 tag reader (versions 2.2, 2.3 and 2.4) for the tag at the start of a file: its
// size, so that audio readers can skip it, and the texts of a fixed set of frames.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

class Id3v2Tag final {
 public:
  Id3v2Tag() = default;

  void clear() { *this = Id3v2Tag(); }
  // True when the first 10 bytes of the file could be read; whether a tag was there is
  // tagPresent.
  bool load(const std::string& path);
  bool load(ByteSource& source);

  bool tagPresent = false;
  std::uint8_t tagVersion = 0;  // major version from the header; frames are read for 2, 3, 4
  // Bytes from the start of the file to the end of the tag (header, frames, padding and
  // footer); 0 when that would be more than the file holds.
  std::int32_t tagSize = 0;
  // Texts are UTF-8.
  std::string title;
  std::string artist;
  std::string album;
  std::string albumArtist;  // "TPE2"/"TP2"
  std::uint16_t trackNumber = 0;
  std::string trackText;
  std::uint16_t discNumber = 0;  // the number before a "/" in "TPOS"/"TPA"
  std::string discText;
  std::string year;
  std::string genre;
  std::string comment;
  std::string composer;
  std::string encodedBy;
  std::string rightsNotice;
  std::string language;
  std::string userUrl;
  // The TXXX frames REPLAYGAIN_* (any letter case, as foobar2000, mp3gain and loudgain
  // write them).
  ReplayGainTags replayGain;
};

// Where the audio starts after the ID3v2 tags at the start of a source: the end of the
// first tag (as Id3v2Tag::tagSize counts it) and of each further tag that follows it
// directly, as a tagger leaves one that puts a new tag in front of an old one; 0 without a
// tag. Tags that would end past the source are not counted; at most kMaxLeadingTags are.
inline constexpr int kMaxLeadingTags = 16;
std::uint64_t endOfLeadingId3v2Tags(ByteSource& source);

}  // namespace scorch
