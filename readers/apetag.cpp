#include "readers/apetag.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/model/text.h"
#include "readers/tagtext.h"

namespace scorch {

namespace {

constexpr std::size_t kFooterSize = 32;
// Most bytes of an item's value that are read; no text of interest is longer.
constexpr std::size_t kMaxValue = 64 * 1024;
// Value size and flags, then at least a one-byte key terminator.
constexpr std::uint64_t kMinItemSize = 9;
constexpr std::uint32_t kMaxItems = 65536;

std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

bool ApeTag::load(const std::string& path) { return loadFile(*this, path); }

bool ApeTag::load(ByteSource& source) {
  clear();
  const std::uint64_t size = source.size();
  if (size < 128) return false;
  std::uint8_t probe[3];
  if (!source.readExact(size - 128, probe, sizeof probe)) return false;
  // An ID3v1 tag, when there is one, follows the APE tag.
  const std::uint64_t shift = std::memcmp(probe, "TAG", 3) == 0 ? 128 : 0;
  if (size < shift + kFooterSize) return false;
  const std::uint64_t footerPos = size - shift - kFooterSize;
  std::uint8_t raw[kFooterSize];
  if (!source.readExact(footerPos, raw, sizeof raw)) return false;
  const Bytes footer(raw, sizeof raw);
  if (!footer.matches(0, "APETAGEX")) return true;

  tagPresent = true;
  tagVersion = static_cast<std::int32_t>(footer.le32(8));
  const std::uint32_t storedSize = footer.le32(12);
  tagSize = static_cast<std::int32_t>(storedSize);
  const std::uint32_t itemCount = footer.le32(16);
  headerPresent = (footer.le32(20) & 0x80000000u) != 0;

  // The items lie between the start of the tag and its footer; a size that does not fit
  // the file (or is smaller than the footer) leaves them unread.
  if (storedSize < kFooterSize || storedSize > size - shift) return true;
  const std::uint64_t itemsEnd = footerPos;
  std::uint64_t pos = size - shift - storedSize;
  const bool utf8 = tagVersion > 1000;

  std::string trackText, discText;
  ReplayGainItems gains;
  for (std::uint32_t n = 0; n < itemCount && n < kMaxItems && pos <= itemsEnd && itemsEnd - pos >= kMinItemSize; ++n) {
    std::uint8_t itemHead[8];
    if (!source.readExact(pos, itemHead, sizeof itemHead)) break;
    const std::uint32_t valueSize = Bytes(itemHead, sizeof itemHead).le32(0);
    pos += sizeof itemHead;

    // The key runs up to a zero byte, which must come before the footer.
    std::string key;
    bool terminated = false;
    while (!terminated && pos < itemsEnd) {
      const std::uint64_t left = itemsEnd - pos;
      const Bytes chunk = source.read(pos, left < 256 ? static_cast<std::size_t>(left) : 256);
      if (chunk.empty()) break;
      const auto* begin = reinterpret_cast<const char*>(chunk.data());
      const void* zero = std::memchr(begin, 0, chunk.size());
      const std::size_t take = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : chunk.size();
      key.append(begin, take);
      pos += take + (zero ? 1 : 0);
      terminated = zero != nullptr;
    }
    if (!terminated) break;

    const std::uint64_t valueStart = pos;
    const std::size_t want = valueSize < kMaxValue ? valueSize : kMaxValue;
    if (want > itemsEnd - valueStart) break;
    pos = valueStart + valueSize;

    std::string* field = nullptr;
    const std::string name = upperAscii(trimControls(key));
    if (ReplayGainItems::takes(name)) {
      std::string value(want, '\0');
      if (!source.readExact(valueStart, value.data(), want)) break;
      gains.take(name, std::string_view(value).substr(0, value.find('\0')));
      continue;
    }
    if (name == "TITLE")
      field = &title;
    else if (name == "ARTIST")
      field = &artist;
    else if (name == "ALBUM")
      field = &album;
    else if (name == "YEAR")
      field = &year;
    else if (name == "GENRE")
      field = &genre;
    else if (name == "COMMENT")
      field = &comment;
    else if (name == "COPYRIGHT")
      field = &rightsNotice;
    else if (name == "ALBUM ARTIST" || name == "ALBUMARTIST")
      field = &albumArtist;
    else if (name == "TRACK")
      field = &trackText;
    else if (name == "DISC")
      field = &discText;
    // Only the items of the fields are read (cover art and cue sheets are stepped over);
    // the first item of a key that holds a text counts.
    if (!field || !field->empty()) continue;
    std::string value(want, '\0');
    if (!source.readExact(valueStart, value.data(), want)) break;

    // A value may hold several texts separated by zero bytes; the first one is used.
    const std::string_view first = std::string_view(value).substr(0, value.find('\0'));
    // Version 2 declares UTF-8, version 1 no encoding: both are read as every 8-bit text.
    std::string text = utf8 ? declaredUtf8Text(trimControls(first)) : legacyToUtf8(trimControls(first));
    text.erase(std::min(text.find('\0'), text.size()));
    *field = trimControls(text);
    if (field == &trackText) trackNumber = static_cast<std::uint8_t>(trackNumberOf(trackText));
    if (field == &discText) discNumber = static_cast<std::uint16_t>(trackNumberOf(discText));
  }
  replayGain = gains.tags();
  return true;
}

}  // namespace scorch
