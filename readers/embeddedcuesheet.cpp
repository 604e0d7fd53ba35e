#include "readers/embeddedcuesheet.h"

#include <algorithm>

#include "platform/model/codepage.h"

namespace scorch {

namespace {

constexpr std::size_t kCatalogBytes = 128;
constexpr std::size_t kSheetHeadBytes = kCatalogBytes + 8 + 259 + 1;  // catalog, lead-in, flags, track count
constexpr std::size_t kTrackBytes = 8 + 1 + 12 + 14 + 1;              // up to the index count
constexpr std::size_t kIndexBytes = 8 + 1 + 3;
constexpr int kStreamInfo = 0;
constexpr int kVorbisComment = 4;
constexpr int kCueSheetBlock = 5;

// Printable ASCII from `pos` up to the first NUL, at most `len` bytes; other bytes end it.
std::string printable(const Bytes& bytes, std::size_t pos, std::size_t len) {
  std::string out;
  for (std::size_t i = 0; i < len; ++i) {
    const std::uint8_t c = bytes.at(pos + i);
    if (c < 0x20 || c > 0x7E) break;
    out += static_cast<char>(c);
  }
  return out;
}

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Samples as mm:ss:ff at `rate`, frames rounded down.
std::string cueTime(std::uint64_t samples, std::uint32_t rate) {
  const std::uint64_t frames = samples / rate * 75 + samples % rate * 75 / rate;
  return twoDigits(static_cast<int>(std::min<std::uint64_t>(frames / 75 / 60, 9999))) + ":" +
         twoDigits(static_cast<int>(frames / 75 % 60)) + ":" + twoDigits(static_cast<int>(frames % 75));
}

bool keyIs(std::string_view key, std::string_view wanted) {
  if (key.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    const char a = (key[i] >= 'a' && key[i] <= 'z') ? static_cast<char>(key[i] - 32) : key[i];
    if (a != wanted[i]) return false;
  }
  return true;
}

// The value of the first CUESHEET=... entry of a Vorbis comment block (vendor string, entry
// count, entries, each with its 32-bit little-endian length); nullopt without one.
std::optional<std::string> commentCueSheet(const Bytes& block) {
  const std::uint64_t vendor = block.le32(0);
  std::uint64_t pos = 4 + vendor;
  if (pos + 4 > block.size()) return std::nullopt;
  const std::uint32_t count = block.le32(static_cast<std::size_t>(pos));
  pos += 4;
  for (std::uint32_t i = 0; i < count && pos + 4 <= block.size(); ++i) {
    const std::uint64_t length = block.le32(static_cast<std::size_t>(pos));
    pos += 4;
    if (length > block.size() - pos) return std::nullopt;  // cut short
    const std::size_t at = static_cast<std::size_t>(pos);
    pos += length;
    // Only an entry that begins with CUESHEET= is worth a copy.
    constexpr std::string_view kKey = "CUESHEET=";
    if (length <= kKey.size() || !keyIs(block.text(at, kKey.size() - 1), kKey.substr(0, kKey.size() - 1)) ||
        block.at(at + kKey.size() - 1) != '=')
      continue;
    const std::string entry = block.text(at + kKey.size(), static_cast<std::size_t>(length) - kKey.size());
    return legacyLinesToUtf8(entry);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FlacCueSheet> EmbeddedCueSheet::parseFlacBlock(const Bytes& body) {
  if (body.size() < kSheetHeadBytes) return std::nullopt;
  FlacCueSheet sheet;
  sheet.catalog = printable(body, 0, kCatalogBytes);
  sheet.leadIn = body.be64(kCatalogBytes);
  sheet.isCd = (body.at(kCatalogBytes + 8) & 0x80) != 0;
  const int tracks = body.at(kSheetHeadBytes - 1);
  if (tracks == 0) return std::nullopt;
  std::size_t pos = kSheetHeadBytes;
  for (int t = 0; t < tracks; ++t) {
    if (body.size() < pos + kTrackBytes) return std::nullopt;
    FlacCueTrack& track = sheet.tracks.emplace_back();
    track.offset = body.be64(pos);
    track.number = body.at(pos + 8);
    track.isrc = printable(body, pos + 9, 12);
    track.audio = (body.at(pos + 21) & 0x80) == 0;
    track.preEmphasis = (body.at(pos + 21) & 0x40) != 0;
    const int indexes = body.at(pos + kTrackBytes - 1);
    pos += kTrackBytes;
    if (body.size() < pos + static_cast<std::size_t>(indexes) * kIndexBytes) return std::nullopt;
    for (int i = 0; i < indexes; ++i) {
      track.indexes.push_back({body.be64(pos), body.at(pos + 8)});
      pos += kIndexBytes;
    }
  }
  return sheet;
}

std::string EmbeddedCueSheet::flacBlockText(const FlacCueSheet& sheet, std::uint32_t sampleRate,
                                            std::string_view fileName) {
  if (sampleRate == 0) return {};
  std::string text;
  if (!sheet.catalog.empty()) {
    const bool plain = sheet.catalog.find_first_of(" \"") == std::string::npos;
    text += plain ? "CATALOG " + sheet.catalog + "\n" : "CATALOG \"" + sheet.catalog + "\"\n";
  }
  text += "FILE \"" + std::string(fileName) + "\" WAVE\n";
  // The last track is the lead-out: it marks the end of the audio and is no track to play.
  for (std::size_t t = 0; t + 1 < sheet.tracks.size(); ++t) {
    const FlacCueTrack& track = sheet.tracks[t];
    text += "  TRACK " + twoDigits(track.number) + (track.audio ? " AUDIO\n" : " MODE1/2352\n");
    if (track.preEmphasis) text += "    FLAGS PRE\n";
    if (!track.isrc.empty()) text += "    ISRC " + track.isrc + "\n";
    for (const FlacCueIndex& index : track.indexes) {
      // Offsets past any real file would overflow the sum: they stand at the largest time.
      const std::uint64_t at = index.offset > UINT64_MAX - track.offset ? UINT64_MAX : track.offset + index.offset;
      text += "    INDEX " + twoDigits(index.number) + " " + cueTime(at, sampleRate) + "\n";
    }
  }
  return text;
}

std::optional<std::string> EmbeddedCueSheet::ofFlac(ByteSource& source) {
  // Most files keep their block headers, STREAMINFO and comments in the first few KB: one
  // read serves them, and only what lies beyond is read on its own.
  const Bytes head = source.read(0, kHeadBytes);
  const auto bytesAt = [&](std::uint64_t offset, std::size_t n) {
    if (offset <= head.size() && n <= head.size() - offset) return head.mid(static_cast<std::size_t>(offset), n);
    return source.read(offset, n);
  };
  // An ID3v2 tag some taggers put in front: "ID3", version, flags, a 28-bit size in four
  // 7-bit bytes, and a 10-byte footer when flag 0x10 says so.
  std::uint64_t start = 0;
  if (head.matches(0, "ID3")) {
    const std::uint32_t size = (std::uint32_t{head.at(6)} & 0x7F) << 21 | (std::uint32_t{head.at(7)} & 0x7F) << 14 |
                               (std::uint32_t{head.at(8)} & 0x7F) << 7 | (std::uint32_t{head.at(9)} & 0x7F);
    start = 10 + std::uint64_t{size} + ((head.at(5) & 0x10) ? 10 : 0);
  }
  if (!bytesAt(start, 4).matches(0, "fLaC")) return std::nullopt;

  std::uint32_t sampleRate = 0;
  std::optional<FlacCueSheet> block;
  std::optional<std::string> tag;
  std::uint64_t pos = start + 4;
  for (std::size_t n = 0; n < kMaxBlocks; ++n) {
    const Bytes header = bytesAt(pos, 4);
    if (header.size() < 4) break;
    const int type = header.at(0) & 0x7F;
    const std::uint32_t length = header.be24(1);
    if (type == kStreamInfo && n == 0) {
      // The sample rate: the first 20 bits after the block and frame sizes.
      sampleRate = bytesAt(pos + 4, 18).be24(10) >> 4;
    } else if (type == kCueSheetBlock && !block && length <= kMaxCueBlockBytes) {
      block = parseFlacBlock(bytesAt(pos + 4, length));
    } else if (type == kVorbisComment && !tag) {
      tag = commentCueSheet(bytesAt(pos + 4, std::min<std::size_t>(length, kMaxCommentBytes)));
    }
    if (header.at(0) & 0x80) break;  // the last metadata block
    pos += 4 + std::uint64_t{length};
  }
  if (tag) return tag;
  if (block) {
    std::string text = flacBlockText(*block, sampleRate, "");
    if (!text.empty()) return text;
  }
  return std::nullopt;
}

std::optional<std::string> EmbeddedCueSheet::ofApeTag(ByteSource& source) {
  // The tag's 32-byte footer ends the file, or stands before a 128-byte ID3v1 tag.
  const std::uint64_t size = source.size();
  if (size < 32) return std::nullopt;
  std::uint64_t footer = size - 32;
  if (size >= 128 + 32 && source.read(size - 128, 3).matches(0, "TAG")) footer = size - 128 - 32;
  const Bytes foot = source.read(footer, 32);
  if (!foot.matches(0, "APETAGEX")) return std::nullopt;
  const std::uint32_t tagSize = foot.le32(12);  // the items and the footer
  const std::uint32_t items = foot.le32(16);
  if (tagSize < 32 || tagSize > footer + 32) return std::nullopt;
  const std::uint64_t end = footer;
  std::uint64_t pos = footer + 32 - tagSize;
  // Each item: value size, flags, a key of printable ASCII ended by NUL, the value.
  for (std::uint32_t i = 0; i < items && pos + 8 < end; ++i) {
    const Bytes itemHead = source.read(pos, 8 + 256);
    const std::uint64_t valueSize = itemHead.le32(0);
    const std::uint32_t flags = itemHead.le32(4);
    std::size_t keyLength = 0;
    while (keyLength < 256 && 8 + keyLength < itemHead.size() && itemHead.at(8 + keyLength) != 0) ++keyLength;
    if (keyLength == 0 || 8 + keyLength >= itemHead.size()) return std::nullopt;  // no NUL: damaged
    const std::uint64_t value = pos + 8 + keyLength + 1;
    if (valueSize > end - std::min(end, value)) return std::nullopt;
    const std::string key = itemHead.text(8, keyLength);
    // Bits 1 and 2 of the flags: 0 is UTF-8 text (binary items and links are not).
    if (keyIs(key, "CUESHEET") && ((flags >> 1) & 3) == 0 && valueSize > 0 && valueSize <= kMaxItemBytes) {
      const Bytes text = source.read(value, static_cast<std::size_t>(valueSize));
      return legacyLinesToUtf8(text.text(0, text.size()));
    }
    pos = value + valueSize;
  }
  return std::nullopt;
}

}  // namespace scorch
