#include "app/model/admissionscan.h"

#include <algorithm>

#include "app/model/utf8text.h"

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

// The metadata item of the given four-byte type: its size is the big-endian number in the
// four bytes before the type, its text starts 20 bytes after the type and is the size less
// 24 bytes long, cut where the block ends. The first item with at least one text byte wins.
std::string mp4Item(const Bytes& block, std::string_view type) {
  for (std::size_t p = block.find(type); p != Bytes::npos; p = block.find(type, p + 1)) {
    if (p < 4) continue;  // no size in front of it
    const std::uint32_t size = block.be32(p - 4);
    if (size <= 24) continue;
    const std::size_t start = p + 20;
    if (start >= block.size()) continue;
    const std::size_t length = std::min<std::size_t>(size - 24u, block.size() - start);
    return DecodeUtf8Text(block.text(start, length));
  }
  return {};
}

constexpr std::string_view kNameItem("\xA9nam", 4);
constexpr std::string_view kArtistItem("\xA9" "ART", 4);
constexpr std::string_view kAlbumItem("\xA9" "alb", 4);

// Time scale and duration of the media header box whose type lies at file offset
// `typeAt`: version 0 has 32-bit times and duration, version 1 64-bit ones.
bool readMediaHeader(ByteSource& source, std::uint64_t typeAt, Mp4Scan& scan) {
  std::uint8_t version = 0;
  if (!source.readExact(typeAt + 4, &version, 1)) return false;
  if (version == 1) {
    std::uint8_t raw[12];
    if (!source.readExact(typeAt + 24, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    scan.TimeScale = b.be32(0);
    scan.Duration = b.be64(4);
  } else {
    std::uint8_t raw[8];
    if (!source.readExact(typeAt + 16, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    scan.TimeScale = b.be32(0);
    scan.Duration = b.be32(4);
  }
  return scan.TimeScale != 0;
}

}  // namespace

std::string ScanFlacComment(const Bytes& bytes, std::string_view key) {
  if (key.empty() || bytes.size() < 4 + key.size() + 1) return {};
  const std::size_t last = bytes.size() - key.size() - 1;  // last position with room for KEY=
  for (std::size_t p = 4; p <= last; ++p) {
    if (!keyAt(bytes, p, key)) continue;
    const std::uint32_t length = bytes.le32(p - 4);
    if (length > kMaxEntryLength || length < key.size() + 1) continue;  // not a whole field name
    const std::size_t start = p + key.size() + 1;
    const std::size_t valueLength = std::min<std::size_t>(length - key.size() - 1, bytes.size() - start);
    if (valueLength == 0) continue;
    return DecodeUtf8Text(bytes.text(start, valueLength));
  }
  return {};
}

FlacCommentScan ScanFlacComments(ByteSource& source) {
  const Bytes head = source.read(0, kFlacScanBytes);
  FlacCommentScan scan;
  scan.Title = ScanFlacComment(head, "TITLE");
  scan.Album = ScanFlacComment(head, "ALBUM");
  scan.Artist = ScanFlacComment(head, "ARTIST");
  return scan;
}

std::size_t Mp4ScanBlockSize(std::uint64_t fileSize) {
  const std::uint64_t block = fileSize / 100u * 2u;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(block, 4096u, 512000u));
}

Mp4Scan ScanMp4(ByteSource& source) noexcept {
  try {
    const std::uint64_t size = source.size();
    const std::size_t blockSize = Mp4ScanBlockSize(size);
    if (size < blockSize) return {};
    // The tail first (where most writers put the movie box), then the head.
    for (const std::uint64_t base : {size - blockSize, std::uint64_t{0}}) {
      const Bytes block = source.read(base, blockSize);
      if (block.size() != blockSize) return {};
      const std::size_t at = block.find("mdhd");
      if (at == Bytes::npos) continue;
      Mp4Scan scan;
      if (!readMediaHeader(source, base + at, scan)) return {};
      scan.Name = mp4Item(block, kNameItem);
      scan.Artist = mp4Item(block, kArtistItem);
      scan.Album = mp4Item(block, kAlbumItem);
      return scan;
    }
    return {};
  } catch (...) {
    return {};
  }
}

}  // namespace scorch
