// ID3v1 / ID3v1.1 tag reader: the 128-byte tag at the end of a file, its texts, track
// number and genre index.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "readers/bytesource.h"

namespace scorch {

// The 148 genre names of the extended ID3v1 genre list, indexed by GenreIndex.
extern const std::array<std::string_view, 148> Id3v1GenreNames;

class TID3v1 final {
 public:
  TID3v1() { Clear(); }

  void Clear();
  // True when the last 128 bytes of the file could be read (false for a file shorter
  // than 128 bytes or one that cannot be opened); whether a tag was there is TagPresent.
  bool LoadFile(const std::string& path);
  bool Load(ByteSource& source);

  bool TagPresent = false;
  std::uint8_t TagVersion = 1;  // 1 = ID3v1.0, 2 = ID3v1.1 (comment carries a track number)
  std::string Title;            // texts are UTF-8
  std::string Artist;
  std::string Album;
  std::string Year;
  std::string Comment;
  std::uint8_t TrackNumber = 0;    // version 1.1 only
  std::uint8_t GenreIndex = 255;   // 255 = none
};

}  // namespace scorch
