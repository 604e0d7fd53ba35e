// ID3v2 tag reader (versions 2.2, 2.3 and 2.4) for the tag at the start of a file: its
// size, so that audio readers can skip it, and the texts of a fixed set of frames.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

class TID3v2 final {
 public:
  TID3v2() { Clear(); }

  void Clear();
  // True when the first 10 bytes of the file could be read; whether a tag was there is
  // TagPresent.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool TagPresent = false;
  std::uint8_t TagVersion = 0;  // major version from the header; frames are read for 2, 3, 4
  // Bytes from the start of the file to the end of the tag (header, frames, padding and
  // footer); 0 when that would be more than the file holds.
  std::int32_t TagSize = 0;
  // Texts are UTF-8.
  std::string Title;
  std::string Artist;
  std::string Album;
  std::uint16_t TrackNumber = 0;
  std::string TrackText;
  std::string Year;
  std::string Genre;
  std::string Comment;
  std::string Composer;
  std::string EncodedBy;
  std::string RightsNotice;
  std::string Language;
  std::string UserUrl;
};

}  // namespace scorch
