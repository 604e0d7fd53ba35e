// The FLAC comment scan: TITLE, ARTIST, ALBUM, the album artist and the track and disc
// numbers looked for in the bytes of a FLAC file's VORBIS_COMMENT block, found by walking
// the metadata block headers. It gives the list its
// titles; unlike the FLAC reader's comment block it keeps the first entry that has a value
// and stops a value at its first malformed UTF-8 sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "readers/bytesource.h"

namespace scorch {

class FlacCommentScan final {
 public:
  // Most metadata block headers walked, and most bytes of the comment block read.
  static constexpr std::size_t kMaxBlocks = 1024;
  static constexpr std::size_t kCommentBlockBytes = 64 * 1024;

  // The value of the comment entry KEY=value in `bytes`, decoded with decodeUtf8Text; ""
  // when there is none. `key` is compared without regard to the case of its letters. A
  // match counts only where the key is a whole field name: it must be directly preceded by
  // a 32-bit little-endian entry length that can hold "KEY=" and that fits in a metadata
  // block (below 2^24, so its high byte is 0 and never a letter of a longer name such as
  // ALBUMARTIST or SUBTITLE). The value is the entry's bytes after the "=", cut where
  // `bytes` end. The first such entry with at least one value byte wins.
  static std::string valueIn(const Bytes& bytes, std::string_view key);

  FlacCommentScan() = default;

  void clear() { *this = FlacCommentScan(); }
  // False when the file cannot be opened, and as the load from a source.
  bool load(const std::string& path);
  // True when the source starts with "fLaC". Walks the block headers after it (at most
  // kMaxBlocks) to the comment block and reads only that block (at most
  // kCommentBlockBytes of it); values stay empty without one.
  bool load(ByteSource& source);

  std::string title;
  std::string artist;
  std::string album;
  std::string albumArtist;  // ALBUMARTIST, else ALBUM ARTIST
  // TRACKNUMBER and DISCNUMBER: the number before a "/"; 0 without one.
  int trackNumber = 0;
  int discNumber = 0;
};

}  // namespace scorch
