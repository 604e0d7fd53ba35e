/*
 * Reads a block of length-prefixed entries and turns them into tag fields. VorbisComment::read
 * walks the block with two lambdas that share a position and a byte budget, and keeps the entries
 * as raw bytes; decoding and trimming wait until valueAt, valueOf or fields asks for a value.
 * fields hands the entries in stored order to CommentFields::take, so that order settles which
 * duplicate wins. One set of names serves both sides: read uses it to choose the long entries
 * worth fetching, take to choose where a value goes.
 */
#include "readers/vorbiscomment.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "readers/tagtext.h"

namespace scorch {

namespace {

// Changes only a-z, byte by byte, so the bytes of multi-byte UTF-8 characters stay as they are.
std::string upperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string_view nameOf(std::string_view entry) {
  const std::size_t eq = entry.find('=');
  return eq == std::string_view::npos ? std::string_view{} : entry.substr(0, eq);
}

// The field names, each with the member it fills.
using FieldMember = std::string CommentFields::*;
// The names must be in upper case here, since memberOf compares them with an upper-cased name. A
// row added here is known to takes and take alike.
constexpr std::array<std::pair<std::string_view, FieldMember>, 12> kFields = {{
    {"TITLE", &CommentFields::title},
    {"ARTIST", &CommentFields::artist},
    {"PERFORMER", &CommentFields::performer},
    {"ALBUM", &CommentFields::album},
    {"ALBUMARTIST", &CommentFields::albumArtist},
    {"ALBUM ARTIST", &CommentFields::albumArtistSpaced},
    {"TRACKNUMBER", &CommentFields::trackNumber},
    {"DISCNUMBER", &CommentFields::discNumber},
    {"DATE", &CommentFields::date},
    {"GENRE", &CommentFields::genre},
    {"COMMENT", &CommentFields::comment},
    {"DESCRIPTION", &CommentFields::description},
}};

std::optional<FieldMember> memberOf(std::string_view name) {
  const std::string wanted = upperAscii(trimControls(name));
  for (const auto& [field, member] : kFields)
    if (field == wanted) return member;
  return std::nullopt;
}

// Bytes read at the start of a long entry to learn its name.
constexpr std::size_t kNameBytes = 256;

}  // namespace

std::string commentText(std::string_view valueBytes) { return trimControls(declaredUtf8Text(valueBytes)); }

bool CommentFields::takes(std::string_view name) {
  return memberOf(name).has_value() || ReplayGainItems::takes(trimControls(name));
}

void CommentFields::take(std::string_view entry) {
  const std::size_t eq = entry.find('=');
  if (eq == std::string_view::npos) return;
  // ReplayGain names are handed on with their value and never reach the table; ReplayGainItems
  // applies its own rule for duplicates.
  if (ReplayGainItems::takes(trimControls(entry.substr(0, eq)))) {
    replayGain.take(trimControls(entry.substr(0, eq)), commentText(entry.substr(eq + 1)));
    return;
  }
  const std::optional<FieldMember> member = memberOf(entry.substr(0, eq));
  // Emptiness marks a field as unfilled, so after "TITLE= " a later "TITLE=Song" still gives
  // "Song", while a third TITLE is ignored.
  if (!member || !(this->**member).empty()) return;
  this->** member = commentText(entry.substr(eq + 1));
}

TagFields CommentFields::tagFields() const {
  return TagFields{title,
                   artist.empty() ? performer : artist,
                   album,
                   albumArtist.empty() ? albumArtistSpaced : albumArtist,
                   static_cast<int>(trackNumberOf(trackNumber)),
                   static_cast<int>(trackNumberOf(discNumber))};
}

bool VorbisComment::read(ByteSource& source, std::uint64_t offset, std::size_t maxBytes) {
  clear();
  const std::uint64_t total = source.size();
  // Must come before the subtraction, which would wrap around for an offset past the end.
  if (offset > total) return false;
  const std::uint64_t rest = total - offset;  // bytes of the source from the block on
  std::uint64_t pos = 0;                      // the place in the block, from offset on
  std::uint64_t used = 0;                     // bytes read so far
  // Set when the next field would take more bytes than the reader may read: the block is
  // then taken as ending there, without an error.
  bool beyond = false;

  const auto fetch = [&](std::uint64_t at, std::size_t size, std::string& out) {
    // The budget counts bytes fetched, not the distance covered: a 5 MB picture stepped over costs
    // 4 bytes of length and 256 of name.
    if (used + size > maxBytes) {
      beyond = true;
      return false;
    }
    const Bytes raw = source.read(offset + at, size);
    // beyond stays false here, so the callers' "return beyond" reports failure, whereas a spent
    // budget makes it report success.
    if (raw.size() != size) return false;  // a read error
    used += size;
    out = raw.text(0, size);
    return true;
  };
  // A 32-bit length at pos: false when the source ends first (or `beyond`).
  const auto length = [&](std::uint32_t& value) {
    std::string raw;
    // pos never passes rest, because each advance is first checked against rest - pos; the
    // subtraction therefore cannot wrap.
    if (rest - pos < 4 || !fetch(pos, 4, raw)) return false;
    value = Bytes(raw.data(), 4).le32(0);
    pos += 4;
    return true;
  };

  std::uint32_t vendorLength = 0;
  if (!length(vendorLength)) return beyond;
  if (vendorLength > rest - pos) return false;
  if (!fetch(pos, vendorLength, vendor)) return beyond;
  pos += vendorLength;
  std::uint32_t count = 0;
  if (!length(count)) return beyond;
  // Every entry needs at least its 4-byte length.
  if (std::uint64_t{count} * 4 > rest - pos) return false;
  // Set before the entries are read, so it can be larger than entries.size() when some are stepped
  // over or the budget runs out.
  commentCount = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    if (!length(size)) return beyond;
    if (size > rest - pos) return false;
    std::string entry;
    if (size > kStepOverBytes) {
      // A long entry is read only when its name is a field's.
      std::string head;
      // The entry is longer than kStepOverBytes, so these 256 bytes lie within it. pos stays put,
      // as a wanted entry is fetched again from its start.
      if (!fetch(pos, kNameBytes, head)) return beyond;
      const std::size_t eq = head.find('=');
      // A long entry with no "=" in its first 256 bytes is stepped over as well.
      if (eq == std::string::npos || !CommentFields::takes(std::string_view(head).substr(0, eq))) {
        pos += size;
        continue;
      }
    }
    // Only the fetch is capped; pos moves on by the full size to stay in step with the next
    // length. With the default budget of 16384 bytes, a wanted entry of 20000 bytes ends the
    // reading here with true, and the entries before it are kept.
    if (!fetch(pos, std::min<std::size_t>(size, CommentFields::kMaxEntryBytes), entry)) return beyond;
    pos += size;
    entries.push_back(std::move(entry));
  }
  return true;
}

std::int32_t VorbisComment::indexOf(std::string_view name) const {
  const std::string wanted = upperAscii(name);
  // Keeps the index within a 32-bit signed integer, so that it cannot turn negative in the cast.
  const std::size_t n = std::min<std::size_t>(entries.size(), 0x7FFFFFFF);
  for (std::size_t i = 0; i < n; ++i)
    if (upperAscii(nameOf(entries[i])) == wanted) return static_cast<std::int32_t>(i);
  return -1;
}

std::string VorbisComment::valueAt(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return {};
  const std::string_view entry = entries[static_cast<std::size_t>(index)];
  const std::size_t eq = entry.find('=');
  return commentText(eq == std::string_view::npos ? entry : entry.substr(eq + 1));
}

// Goes through the entries itself because indexOf stops at the first matching name, even when that
// entry's value is blank.
std::string VorbisComment::valueOf(std::string_view name) const {
  const std::string wanted = upperAscii(name);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (upperAscii(nameOf(entries[i])) != wanted) continue;
    std::string text = valueAt(static_cast<std::int32_t>(i));
    if (!text.empty()) return text;
  }
  return {};
}

CommentFields VorbisComment::fields() const {
  CommentFields fields;
  for (const std::string& entry : entries) fields.take(entry);
  return fields;
}

}  // namespace scorch
