#include "readers/id3v2tag.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/model/text.h"
#include "readers/tagtext.h"

namespace scorch {

namespace {

// Frames whose content is kept, in slot order. Version 2.2 uses three-letter identifiers,
// versions 2.3 and 2.4 four-letter ones.
enum Slot {
  Title,
  Artist,
  Album,
  Track,
  Year,
  Genre,
  Comment,
  Composer,
  EncodedBy,
  Rights,
  Language,
  UserUrl,
  Date,
  OriginalArtist,
  ContentGroup,
  OriginalAlbum,
  AlbumArtist,
  Disc,
  SlotCount
};

constexpr std::array<std::string_view, SlotCount> kFrameIds = {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON",
                                                               "COMM", "TCOM", "TENC", "TCOP", "TLAN", "WXXX",
                                                               "TDRC", "TOPE", "TIT1", "TOAL", "TPE2", "TPOS"};
constexpr std::array<std::string_view, SlotCount> kFrameIdsV22 = {"TT2", "TP1", "TAL", "TRK", "TYE", "TCO",
                                                                  "COM", "TCM", "TEN", "TCR", "TLA", "WXX",
                                                                  "TOR", "TOA", "TT1", "TOT", "TP2", "TPA"};

// Most bytes of a frame's content that are read; no text of interest is longer.
constexpr std::size_t kMaxContent = 64 * 1024;
// Most bytes of an unsynchronised tag of version 2.2 or 2.3 that are read: the frames of
// such a tag can only be found after the whole tag up to them is resynchronised.
constexpr std::size_t kMaxUnsyncBytes = 4 * 1024 * 1024;
// A tag of tiny frames could otherwise keep the reader busy for millions of reads.
constexpr unsigned kMaxFrames = 65536;

// Frame flags (second flags byte) that make the content unreadable as text.
constexpr std::uint8_t kV23Compressed = 0x80, kV23Encrypted = 0x40, kV23Grouped = 0x20;
constexpr std::uint8_t kV24Grouped = 0x40, kV24Compressed = 0x08, kV24Encrypted = 0x04, kV24Unsynchronised = 0x02,
                       kV24DataLength = 0x01;

// Tag header flags.
constexpr std::uint8_t kTagUnsynchronised = 0x80, kTagExtendedHeader = 0x40, kTagFooter = 0x10;
// In version 2.2, flag 0x40 marks a compressed tag, whose frames cannot be read.
constexpr std::uint8_t kV22TagCompressed = 0x40;

std::uint32_t synchsafe32(const std::uint8_t* b) {
  return (std::uint32_t{b[0]} & 0x7F) << 21 | (std::uint32_t{b[1]} & 0x7F) << 14 | (std::uint32_t{b[2]} & 0x7F) << 7 |
         (std::uint32_t{b[3]} & 0x7F);
}

std::uint32_t be32(const std::uint8_t* b) {
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

// UTF-16 text up to its first zero unit. A leading byte-order mark decides the byte order
// (either order); without one, `bigEndian` does. Surrogate pairs become the code points
// they encode; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  const auto unitAt = [&](std::size_t i) {
    const auto a = static_cast<std::uint8_t>(bytes[i]), b = static_cast<std::uint8_t>(bytes[i + 1]);
    return static_cast<std::uint16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  std::size_t pos = 0;
  if (bytes.size() >= 2) {
    const auto a = static_cast<std::uint8_t>(bytes[0]), b = static_cast<std::uint8_t>(bytes[1]);
    if (a == 0xFF && b == 0xFE) {
      bigEndian = false;
      pos = 2;
    } else if (a == 0xFE && b == 0xFF) {
      bigEndian = true;
      pos = 2;
    }
  }
  std::string out;
  while (pos + 1 < bytes.size()) {
    const std::uint16_t unit = unitAt(pos);
    pos += 2;
    if (unit == 0) break;
    std::uint32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && pos + 1 < bytes.size()) {
      const std::uint16_t low = unitAt(pos);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((std::uint32_t{unit} - 0xD800) << 10) + (low - 0xDC00u);
        pos += 2;
      }
    }
    appendUtf8(out, cp);  // a lone surrogate comes out as U+FFFD
  }
  return out;
}

// Text of a frame body: the encoding byte, then the text in that encoding. The text ends
// at its terminator; the result is UTF-8 without leading or trailing control characters
// and blanks.
std::string decodeText(std::uint8_t encoding, std::string_view text) {
  switch (encoding) {
    case 0: {  // ISO-8859-1 by the format, in practice whatever code page the writer used
      return trimControls(legacyToUtf8(text.substr(0, text.find('\0'))));
    }
    case 1: return trimControls(utf16ToUtf8(text, false));
    case 2: return trimControls(utf16ToUtf8(text, true));
    case 3: return trimControls(declaredUtf8Text(text.substr(0, text.find('\0'))));
    default: return {};
  }
}

std::string decodeSlot(const std::string& slot) {
  if (slot.empty()) return {};
  return decodeText(static_cast<std::uint8_t>(slot[0]), std::string_view(slot).substr(1));
}

// Position just past the terminator of a description that starts at `from`, or npos.
// UTF-16 terminators are two zero bytes on a unit boundary.
std::size_t afterTerminator(std::uint8_t encoding, std::string_view body, std::size_t from) {
  if (encoding == 1 || encoding == 2) {
    for (std::size_t i = from; i + 1 < body.size(); i += 2)
      if (body[i] == '\0' && body[i + 1] == '\0') return i + 2;
    return std::string_view::npos;
  }
  const std::size_t zero = body.find('\0', from);
  return zero == std::string_view::npos ? zero : zero + 1;
}

// "COMM": encoding, 3-byte language, description, terminator, text.
std::string decodeComment(const std::string& slot) {
  if (slot.size() < 4) return {};
  const auto encoding = static_cast<std::uint8_t>(slot[0]);
  const std::size_t text = afterTerminator(encoding, slot, 4);
  if (text == std::string_view::npos) return {};
  return decodeText(encoding, std::string_view(slot).substr(text));
}

// "WXXX": encoding, description, terminator, then the URL, which is always 8-bit text
// whatever the description's encoding.
std::string decodeUserUrl(const std::string& slot) {
  if (slot.empty()) return {};
  const auto encoding = static_cast<std::uint8_t>(slot[0]);
  const std::size_t url = afterTerminator(encoding, slot, 1);
  if (url == std::string_view::npos) return {};
  return decodeText(0, std::string_view(slot).substr(url));
}

// "TXXX": encoding, description, terminator, value; the ReplayGain ones are taken.
void takeUserText(const std::string& body, ReplayGainItems& gains) {
  if (body.empty()) return;
  const auto encoding = static_cast<std::uint8_t>(body[0]);
  const std::size_t value = afterTerminator(encoding, body, 1);
  if (value == std::string_view::npos) return;
  const std::size_t terminator = encoding == 1 || encoding == 2 ? 2 : 1;
  const std::string name = decodeText(encoding, std::string_view(body).substr(1, value - terminator - 1));
  if (ReplayGainItems::takes(name)) gains.take(name, decodeText(encoding, std::string_view(body).substr(value)));
}

// The first n characters (code points) of UTF-8 text.
std::string firstChars(const std::string& text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; pos < text.size() && count < n; ++count) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return text.substr(0, pos);
}

// Undoes unsynchronisation: every FF 00 becomes FF.
void resynchronise(std::string& bytes) {
  std::size_t out = 0;
  for (std::size_t in = 0; in < bytes.size(); ++in) {
    bytes[out++] = bytes[in];
    if (static_cast<unsigned char>(bytes[in]) == 0xFF && in + 1 < bytes.size() && bytes[in + 1] == '\0') ++in;
  }
  bytes.resize(out);
}

// The size of the tag whose 10-byte header is `head`, as tagSize counts it: the size bytes
// are meant to carry 7 bits each, but they are added whole, so a malformed size with high
// bits set still gives a definite (if odd) value.
std::uint64_t sizeOfTag(const std::uint8_t* head) {
  std::uint64_t size =
      (std::uint64_t{head[6]} << 21) + (std::uint64_t{head[7]} << 14) + (std::uint64_t{head[8]} << 7) + head[9] + 10;
  if (head[5] & kTagFooter) size += 10;
  return size;
}

}  // namespace

std::uint64_t endOfLeadingId3v2Tags(ByteSource& source) {
  const std::uint64_t fileSize = source.size();
  std::uint64_t end = 0;
  for (int n = 0; n < kMaxLeadingTags; ++n) {
    std::uint8_t head[10];
    if (!source.readExact(end, head, sizeof head) || std::memcmp(head, "ID3", 3) != 0) break;
    const std::uint64_t size = sizeOfTag(head);
    if (size > fileSize - end) break;
    end += size;
  }
  return end;
}

bool Id3v2Tag::load(const std::string& path) { return loadFile(*this, path); }

bool Id3v2Tag::load(ByteSource& source) {
  clear();
  std::uint8_t head[10];
  if (!source.readExact(0, head, sizeof head)) return false;
  if (std::memcmp(head, "ID3", 3) != 0) return true;

  tagPresent = true;
  tagVersion = head[3];
  const std::uint8_t tagFlags = head[5];
  const std::uint64_t size = sizeOfTag(head);
  const std::uint64_t fileSize = source.size();
  tagSize = size > fileSize ? 0 : static_cast<std::int32_t>(size);  // at most 2^28 + 20
  if (tagVersion < 2 || tagVersion > 4 || tagSize <= 0) return true;
  if (tagVersion == 2 && (tagFlags & kV22TagCompressed)) return true;

  // Versions 2.2 and 2.3 unsynchronise the tag as a whole (frame headers included) after it
  // was made: it is resynchronised before its frames are read. Version 2.4 marks each
  // frame (below).
  ByteSource* in = &source;
  std::uint64_t pos = 10;
  std::uint64_t end = static_cast<std::uint64_t>(tagSize);
  std::string resynced;
  std::optional<MemorySource> resyncedSource;
  if (tagVersion < 4 && (tagFlags & kTagUnsynchronised)) {
    const Bytes raw = source.read(10, static_cast<std::size_t>(std::min<std::uint64_t>(end - 10, kMaxUnsyncBytes)));
    resynced = raw.text(0, raw.size());
    resynchronise(resynced);
    resyncedSource.emplace(resynced);
    in = &*resyncedSource;
    pos = 0;
    end = resynced.size();
  }
  const std::uint64_t inSize = in->size();

  if (tagVersion >= 3 && (tagFlags & kTagExtendedHeader)) {
    std::uint8_t ext[4];
    if (!in->readExact(pos, ext, sizeof ext)) return true;
    // Version 2.4 counts the size field itself (as a synchsafe number), 2.3 does not.
    pos += tagVersion == 4 ? synchsafe32(ext) : std::uint64_t{4} + be32(ext);
  }

  std::array<std::string, SlotCount> slots;
  ReplayGainItems gains;
  const auto& ids = tagVersion == 2 ? kFrameIdsV22 : kFrameIds;
  const std::size_t headerSize = tagVersion == 2 ? 6 : 10;
  const std::size_t idSize = tagVersion == 2 ? 3 : 4;
  for (unsigned frames = 0; pos < end && pos < inSize && frames < kMaxFrames; ++frames) {
    std::uint8_t fh[10];
    if (!in->readExact(pos, fh, headerSize)) break;
    if (fh[0] < 'A' || fh[0] > 'Z') break;  // padding
    std::uint32_t frameSize;
    if (tagVersion == 2) {
      frameSize = std::uint32_t{fh[3]} << 16 | std::uint32_t{fh[4]} << 8 | fh[5];
    } else if (tagVersion == 4 && ((fh[4] | fh[5] | fh[6] | fh[7]) & 0x80) == 0) {
      frameSize = synchsafe32(fh + 4);
    } else {
      // Version 2.3; also a 2.4 size that cannot be synchsafe, as some writers produce.
      frameSize = be32(fh + 4);
    }
    const std::uint64_t contentPos = pos + headerSize;
    pos = contentPos + frameSize;

    // Only the frames of the slots are read (a picture is stepped over).
    const std::string_view id(reinterpret_cast<const char*>(fh), idSize);
    std::size_t slot = 0;
    while (slot < SlotCount && ids[slot] != id) ++slot;
    const bool userText = id == (tagVersion == 2 ? std::string_view("TXX") : std::string_view("TXXX"));
    if (slot == SlotCount && !userText) continue;
    const std::size_t want = frameSize < kMaxContent ? frameSize : kMaxContent;
    std::string content(want, '\0');
    if (!in->readExact(contentPos, content.data(), want)) break;

    if (tagVersion >= 3) {
      const std::uint8_t flags = fh[9];
      std::size_t skip = 0;
      if (tagVersion == 3) {
        if (flags & (kV23Compressed | kV23Encrypted)) continue;
        if (flags & kV23Grouped) skip += 1;
      } else {
        if (flags & (kV24Compressed | kV24Encrypted)) continue;
        if (flags & kV24Grouped) skip += 1;
        if (flags & kV24DataLength) skip += 4;
      }
      content.erase(0, skip < content.size() ? skip : content.size());
      if (tagVersion == 4 && ((flags & kV24Unsynchronised) || (tagFlags & kTagUnsynchronised))) resynchronise(content);
    }
    const auto encoding = content.empty() ? 0 : static_cast<std::uint8_t>(content[0]);
    if (encoding > 3) continue;
    if (userText) {
      takeUserText(content, gains);
      continue;
    }
    // The first frame of a kind that holds a text counts; a later one fills in only for
    // an empty one.
    if (slots[slot].empty() || decodeSlot(slots[slot]).empty()) slots[slot] = std::move(content);
  }

  const auto either = [&](Slot first, Slot second) {
    std::string text = decodeSlot(slots[first]);
    return text.empty() ? decodeSlot(slots[second]) : text;
  };
  title = either(Title, ContentGroup);
  artist = either(Artist, OriginalArtist);
  album = either(Album, OriginalAlbum);
  trackText = decodeSlot(slots[Track]);
  trackNumber = static_cast<std::uint16_t>(trackNumberOf(trackText));
  albumArtist = decodeSlot(slots[AlbumArtist]);
  discText = decodeSlot(slots[Disc]);
  discNumber = static_cast<std::uint16_t>(trackNumberOf(discText));
  year = decodeSlot(slots[Year]);
  if (year.empty()) year = firstChars(decodeSlot(slots[Date]), 4);
  genre = decodeSlot(slots[Genre]);
  const std::size_t paren = genre.rfind(')');
  if (paren != std::string::npos) genre.erase(0, paren + 1);
  comment = decodeComment(slots[Comment]);
  composer = decodeSlot(slots[Composer]);
  encodedBy = decodeSlot(slots[EncodedBy]);
  rightsNotice = decodeSlot(slots[Rights]);
  language = decodeSlot(slots[Language]);
  userUrl = decodeUserUrl(slots[UserUrl]);
  replayGain = gains.tags();
  return true;
}

}  // namespace scorch
