#include "readers/flaccommentscan.h"

#include <algorithm>

#include "readers/id3v2tag.h"
#include "readers/vorbiscomment.h"

namespace scorch {

bool FlacCommentScan::load(const std::string& path) { return loadFile(*this, path); }

bool FlacCommentScan::load(ByteSource& whole) {
  clear();
  std::uint8_t magic[4];
  const bool atStart = whole.readExact(0, magic, 4) && Bytes(magic, 4).matches(0, "fLaC");
  const std::uint64_t start = atStart ? 0 : endOfLeadingId3v2Tags(whole);
  SliceSource source(whole, start, whole.size() - start);
  if (!atStart && (!source.readExact(0, magic, 4) || !Bytes(magic, 4).matches(0, "fLaC"))) return false;
  // Walk the metadata block headers (flag and type byte, 24-bit length) up to the comment
  // block; pictures, seek tables and padding are stepped over, not read.
  std::uint64_t pos = 4;
  for (std::size_t n = 0; n < kMaxBlocks; ++n) {
    std::uint8_t header[4];
    if (!source.readExact(pos, header, 4)) return true;
    const std::uint32_t length = (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
    if ((header[0] & 0x7F) == 4) {
      // A block that breaks off still gives the entries before the break.
      VorbisComment comments;
      SliceSource block(source, pos + 4, length);
      comments.read(block, 0, kCommentBlockBytes);
      const CommentFields all = comments.fields();
      const TagFields fields = all.tagFields();
      replayGain = all.replayGain.tags();
      title = fields.title;
      artist = fields.artist;
      album = fields.album;
      albumArtist = fields.albumArtist;
      trackNumber = fields.trackNumber;
      discNumber = fields.discNumber;
      return true;
    }
    if (header[0] & 0x80) return true;  // the last block, and no comments
    pos += 4 + std::uint64_t{length};
  }
  return true;
}

}  // namespace scorch
