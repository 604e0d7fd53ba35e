#include "readers/admissionscan.h"

#include <algorithm>
#include <optional>

#include "platform/model/utf8text.h"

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

constexpr std::string_view kNameItem("\xA9nam", 4);
constexpr std::string_view kArtistItem("\xA9" "ART", 4);
constexpr std::string_view kAlbumItem("\xA9" "alb", 4);

// Time scale and duration of the media header box whose payload starts at `payload`:
// version 0 has 32-bit times and duration, version 1 64-bit ones.
bool readMediaHeader(ByteSource& source, std::uint64_t payload, Mp4Scan& scan) {
  std::uint8_t version = 0;
  if (!source.readExact(payload, &version, 1)) return false;
  if (version == 1) {
    std::uint8_t raw[12];
    if (!source.readExact(payload + 20, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    scan.TimeScale = b.be32(0);
    scan.Duration = b.be64(4);
  } else {
    std::uint8_t raw[8];
    if (!source.readExact(payload + 12, raw, sizeof raw)) return false;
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
  FlacCommentScan scan;
  std::uint8_t magic[4];
  if (!source.readExact(0, magic, 4) || Bytes(magic, 4).text(0, 4) != "fLaC") return scan;
  // Walk the metadata block headers (flag and type byte, 24-bit length) up to the comment
  // block; pictures, seek tables and padding are stepped over, not read.
  std::uint64_t pos = 4;
  for (std::size_t n = 0; n < kFlacMaxBlocks; ++n) {
    std::uint8_t header[4];
    if (!source.readExact(pos, header, 4)) return scan;
    const std::uint32_t length = (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) | header[3];
    if ((header[0] & 0x7F) == 4) {
      const Bytes block = source.read(pos + 4, std::min<std::size_t>(length, kFlacCommentBlockBytes));
      scan.Title = ScanFlacComment(block, "TITLE");
      scan.Album = ScanFlacComment(block, "ALBUM");
      scan.Artist = ScanFlacComment(block, "ARTIST");
      return scan;
    }
    if (header[0] & 0x80) return scan;  // the last block, and no comments
    pos += 4 + std::uint64_t{length};
  }
  return scan;
}

std::size_t Mp4ScanBlockSize(std::uint64_t fileSize) {
  const std::uint64_t block = fileSize / 100u * 2u;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(block, 4096u, 512000u));
}

namespace {

// One box: where its payload starts and ends (the end cut to the parent's end).
struct Box {
  std::string type;
  std::uint64_t payload = 0;
  std::uint64_t end = 0;
};

// The boxes from `pos` to `end`, by their sizes: a 32-bit size, or 1 and a 64-bit size
// after the type, or 0 for a box that runs to `end`. A size that cannot hold its own
// header ends the walk. `visit` returns false to stop.
template <class Visit>
void walkBoxes(ByteSource& source, std::uint64_t pos, std::uint64_t end, std::size_t& budget, Visit visit) {
  while (end - pos >= 8 && budget > 0) {
    --budget;
    std::uint8_t raw[16];
    if (!source.readExact(pos, raw, 8)) return;
    const Bytes h(raw, 8);
    std::uint64_t size = h.be32(0);
    std::uint64_t header = 8;
    if (size == 1) {
      if (end - pos < 16 || !source.readExact(pos + 8, raw + 8, 8)) return;
      size = Bytes(raw, 16).be64(8);
      header = 16;
    } else if (size == 0) {
      size = end - pos;
    }
    if (size < header) return;
    const std::uint64_t boxEnd = size > end - pos ? end : pos + size;
    if (!visit(Box{h.text(4, 4), pos + header, boxEnd})) return;
    if (size > end - pos) return;
    pos += size;
  }
}

// The first child of the given type inside [pos, end), or nullopt.
std::optional<Box> childBox(ByteSource& source, std::uint64_t pos, std::uint64_t end, std::string_view type,
                            std::size_t& budget) {
  std::optional<Box> found;
  walkBoxes(source, pos, end, budget, [&](const Box& b) {
    if (b.type != type) return true;
    found = b;
    return false;
  });
  return found;
}

// Text of a metadata item box: as the item's "data" box stores it, 16 bytes into the
// payload (data box header, type flags, locale), the item size less 24 bytes long, cut
// where the item's parent ends and at kMp4ItemBytes.
std::string itemText(ByteSource& source, const Box& item) {
  const std::uint64_t start = item.payload + 16;
  if (item.end <= start) return {};
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(item.end - start, kMp4ItemBytes));
  const Bytes text = source.read(start, length);
  return DecodeUtf8Text(text.text(0, text.size()));
}

// The first item of each type with at least one text byte gives its text (even when that
// decodes to nothing).
void readItems(ByteSource& source, const Box& ilst, Mp4Scan& scan, std::size_t& budget) {
  bool taken[3] = {false, false, false};
  walkBoxes(source, ilst.payload, ilst.end, budget, [&](const Box& item) {
    const int which = item.type == kNameItem ? 0 : item.type == kArtistItem ? 1 : item.type == kAlbumItem ? 2 : -1;
    if (which < 0 || taken[which] || item.end - item.payload <= 16) return true;
    taken[which] = true;
    std::string* targets[3] = {&scan.Name, &scan.Artist, &scan.Album};
    *targets[which] = itemText(source, item);
    return true;
  });
}

}  // namespace

Mp4Scan ScanMp4(ByteSource& source) noexcept {
  try {
    const std::uint64_t size = source.size();
    if (size < Mp4ScanBlockSize(size)) return {};
    std::size_t budget = kMp4MaxBoxes;
    const std::optional<Box> movie = childBox(source, 0, size, "moov", budget);
    if (!movie) return {};
    Mp4Scan scan;
    // The media header of the first track that has one.
    bool header = false;
    walkBoxes(source, movie->payload, movie->end, budget, [&](const Box& trak) {
      if (trak.type != "trak") return true;
      const std::optional<Box> mdia = childBox(source, trak.payload, trak.end, "mdia", budget);
      if (!mdia) return true;
      const std::optional<Box> mdhd = childBox(source, mdia->payload, mdia->end, "mdhd", budget);
      if (!mdhd) return true;
      header = readMediaHeader(source, mdhd->payload, scan);
      return false;
    });
    if (!header) return {};
    // The items: moov, udta, meta (a full box: version and flags before its children,
    // unless a child box follows at once), ilst.
    if (const auto udta = childBox(source, movie->payload, movie->end, "udta", budget)) {
      if (auto meta = childBox(source, udta->payload, udta->end, "meta", budget)) {
        std::uint8_t peek[8];
        if (!source.readExact(meta->payload, peek, 8) || Bytes(peek, 8).text(4, 4) != "hdlr") meta->payload += 4;
        if (meta->payload <= meta->end)
          if (const auto ilst = childBox(source, meta->payload, meta->end, "ilst", budget))
            readItems(source, *ilst, scan, budget);
      }
    }
    return scan;
  } catch (...) {
    return {};
  }
}

}  // namespace scorch
