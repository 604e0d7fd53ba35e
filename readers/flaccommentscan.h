// The FLAC comment scan: the fields the list takes (title, artist, album, album artist,
// track and disc numbers) from a FLAC file's VORBIS_COMMENT block, found by walking the
// metadata block headers (after any ID3v2 tags in front of the stream). Only the block
// headers and the comment block are read; pictures, seek tables and padding are stepped
// over. The entries are read as every Vorbis comment is (readers/vorbiscomment.h).
#pragma once

#include <cstddef>
#include <string>

#include "readers/bytesource.h"
#include "readers/replaygaintags.h"

namespace scorch {

class FlacCommentScan final {
 public:
  // Most metadata block headers walked, and most bytes of the comment block read.
  static constexpr std::size_t kMaxBlocks = 1024;
  static constexpr std::size_t kCommentBlockBytes = 64 * 1024;

  FlacCommentScan() = default;

  void clear() { *this = FlacCommentScan(); }
  // False when the file cannot be opened, and as the load from a source.
  bool load(const std::string& path);
  // True when the source starts with "fLaC" (after any ID3v2 tags). Walks the block
  // headers after it (at most kMaxBlocks) to the comment block and reads only that block
  // (at most kCommentBlockBytes of it); values stay empty without one.
  bool load(ByteSource& source);

  std::string title;
  std::string artist;  // ARTIST, else PERFORMER
  std::string album;
  std::string albumArtist;  // ALBUMARTIST, else ALBUM ARTIST
  // TRACKNUMBER and DISCNUMBER: the number before a "/"; 0 without one.
  int trackNumber = 0;
  int discNumber = 0;
  ReplayGainTags replayGain;
};

}  // namespace scorch
