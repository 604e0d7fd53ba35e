#include "readers/mp4file.h"

#include <algorithm>
#include <optional>

#include "platform/model/utf8text.h"

namespace scorch {

namespace {

constexpr std::string_view kNameItem("\xA9nam", 4);
constexpr std::string_view kArtistItem("\xA9" "ART", 4);
constexpr std::string_view kAlbumItem("\xA9" "alb", 4);

// Time scale and duration of the media header box whose payload starts at `payload`:
// version 0 has 32-bit times and duration, version 1 64-bit ones.
bool readMediaHeader(ByteSource& source, std::uint64_t payload, Mp4File& file) {
  std::uint8_t version = 0;
  if (!source.readExact(payload, &version, 1)) return false;
  if (version == 1) {
    std::uint8_t raw[12];
    if (!source.readExact(payload + 20, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    file.timeScale = b.be32(0);
    file.duration = b.be64(4);
  } else {
    std::uint8_t raw[8];
    if (!source.readExact(payload + 12, raw, sizeof raw)) return false;
    const Bytes b(raw, sizeof raw);
    file.timeScale = b.be32(0);
    file.duration = b.be32(4);
  }
  return file.timeScale != 0;
}

}  // namespace

std::size_t Mp4File::blockSize(std::uint64_t fileSize) {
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
// where the item's parent ends and at Mp4File::kItemBytes.
std::string itemText(ByteSource& source, const Box& item) {
  const std::uint64_t start = item.payload + 16;
  if (item.end <= start) return {};
  const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(item.end - start, Mp4File::kItemBytes));
  const Bytes text = source.read(start, length);
  return decodeUtf8Text(text.text(0, text.size()));
}

// The first item of each type with at least one text byte gives its text (even when that
// decodes to nothing).
void readItems(ByteSource& source, const Box& ilst, Mp4File& file, std::size_t& budget) {
  bool taken[3] = {false, false, false};
  walkBoxes(source, ilst.payload, ilst.end, budget, [&](const Box& item) {
    const int which = item.type == kNameItem ? 0 : item.type == kArtistItem ? 1 : item.type == kAlbumItem ? 2 : -1;
    if (which < 0 || taken[which] || item.end - item.payload <= 16) return true;
    taken[which] = true;
    std::string* targets[3] = {&file.name, &file.artist, &file.album};
    *targets[which] = itemText(source, item);
    return true;
  });
}

}  // namespace

bool Mp4File::load(const std::string& path) { return loadFile(*this, path); }

bool Mp4File::load(ByteSource& source) noexcept {
  clear();
  try {
    const std::uint64_t size = source.size();
    fileSize = static_cast<std::int64_t>(size);
    if (size < blockSize(size)) return false;
    std::size_t budget = kMaxBoxes;
    const std::optional<Box> movie = childBox(source, 0, size, "moov", budget);
    if (!movie) return false;
    // The media header of the first track that has one.
    bool header = false;
    walkBoxes(source, movie->payload, movie->end, budget, [&](const Box& trak) {
      if (trak.type != "trak") return true;
      const std::optional<Box> mdia = childBox(source, trak.payload, trak.end, "mdia", budget);
      if (!mdia) return true;
      const std::optional<Box> mdhd = childBox(source, mdia->payload, mdia->end, "mdhd", budget);
      if (!mdhd) return true;
      header = readMediaHeader(source, mdhd->payload, *this);
      return false;
    });
    if (!header) {
      clear();
      fileSize = static_cast<std::int64_t>(size);
      return false;
    }
    // The items: moov, udta, meta (a full box: version and flags before its children,
    // unless a child box follows at once), ilst.
    if (const auto udta = childBox(source, movie->payload, movie->end, "udta", budget)) {
      if (auto meta = childBox(source, udta->payload, udta->end, "meta", budget)) {
        std::uint8_t peek[8];
        if (!source.readExact(meta->payload, peek, 8) || Bytes(peek, 8).text(4, 4) != "hdlr") meta->payload += 4;
        if (meta->payload <= meta->end)
          if (const auto ilst = childBox(source, meta->payload, meta->end, "ilst", budget))
            readItems(source, *ilst, *this, budget);
      }
    }
    return true;
  } catch (...) {
    clear();
    return false;
  }
}

double Mp4File::lengthSeconds() const {
  return isValid() ? static_cast<double>(duration) / timeScale : 0.0;
}

}  // namespace scorch
