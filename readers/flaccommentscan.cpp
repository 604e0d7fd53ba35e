#include "readers/flaccommentscan.h"

#include <algorithm>

#include "platform/model/utf8text.h"
#include "readers/tagtext.h"

namespace scorch {

namespace {

std::uint8_t upperAscii(std::uint8_t b) { return (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - 32) : b; }

// The key's letters (either case) followed by "=" at position p.
bool keyAt(const Bytes& bytes, std::size_t p, std::string_view key) {
  for (std::size_t k = 0; k < key.size(); ++k)
    if (upperAscii(bytes.at(p + k)) != upperAscii(static_cast<std::uint8_t>(key[k]))) return false;
  return bytes.at(p + key.size()) == '=';
}

// A metadata block length is 24 bits, so no comment entry can be 2^24 bytes or longer.
constexpr std::uint32_t kMaxEntryLength = 0xFFFFFFu;

}  // namespace

std::string FlacCommentScan::valueIn(const Bytes& bytes, std::string_view key) {
  if (key.empty() || bytes.size() < 4 + key.size() + 1) return {};
  const std::size_t last = bytes.size() - key.size() - 1;  // last position with room for KEY=
  for (std::size_t p = 4; p <= last; ++p) {
    if (!keyAt(bytes, p, key)) continue;
    const std::uint32_t length = bytes.le32(p - 4);
    if (length > kMaxEntryLength || length < key.size() + 1) continue;  // not a whole field name
    const std::size_t start = p + key.size() + 1;
    const std::size_t valueLength = std::min<std::size_t>(length - key.size() - 1, bytes.size() - start);
    if (valueLength == 0) continue;
    return decodeUtf8Text(bytes.text(start, valueLength));
  }
  return {};
}

bool FlacCommentScan::load(const std::string& path) { return loadFile(*this, path); }

bool FlacCommentScan::load(ByteSource& source) {
  clear();
  std::uint8_t magic[4];
  if (!source.readExact(0, magic, 4) || Bytes(magic, 4).text(0, 4) != "fLaC") return false;
  // Walk the metadata block headers (flag and type byte, 24-bit length) up to the comment
  // block; pictures, seek tables and padding are stepped over, not read.
  std::uint64_t pos = 4;
  for (std::size_t n = 0; n < kMaxBlocks; ++n) {
    std::uint8_t header[4];
    if (!source.readExact(pos, header, 4)) return true;
    const std::uint32_t length = (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
    if ((header[0] & 0x7F) == 4) {
      const Bytes block = source.read(pos + 4, std::min<std::size_t>(length, kCommentBlockBytes));
      title = valueIn(block, "TITLE");
      album = valueIn(block, "ALBUM");
      artist = valueIn(block, "ARTIST");
      albumArtist = valueIn(block, "ALBUMARTIST");
      if (albumArtist.empty()) albumArtist = valueIn(block, "ALBUM ARTIST");
      trackNumber = static_cast<int>(trackNumberOf(valueIn(block, "TRACKNUMBER")));
      discNumber = static_cast<int>(trackNumberOf(valueIn(block, "DISCNUMBER")));
      return true;
    }
    if (header[0] & 0x80) return true;  // the last block, and no comments
    pos += 4 + std::uint64_t{length};
  }
  return true;
}

}  // namespace scorch
