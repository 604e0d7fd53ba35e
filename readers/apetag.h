// APE tag reader (versions 1 and 2) for the tag at the end of a file, before an optional
// ID3v1 tag: its size, so that audio readers can leave it out, and eight text items.
#pragma once

#include <cstdint>
#include <string>

#include "readers/bytesource.h"

namespace scorch {

class TAPEtag final {
 public:
  TAPEtag() { Clear(); }

  void Clear();
  // True when the file could be opened and the 32 footer bytes could be read (false for
  // files shorter than 128 bytes); whether a tag was there is TagPresent.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool TagPresent = false;
  std::int32_t TagVersion = 0;  // 1000 = version 1, 2000 = version 2
  std::int32_t TagSize = 0;     // items plus the 32-byte footer, without a version-2 header
  // Texts are UTF-8.
  std::string Title;
  std::string Artist;
  std::string Album;
  std::uint8_t TrackNumber = 0;
  std::string Year;
  std::string Genre;
  std::string Comment;
  std::string RightsNotice;
};

}  // namespace scorch
