#include "readers/vorbiscomment.h"

#include <algorithm>

#include "platform/model/utf8decode.h"

namespace scorch {

namespace {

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

}  // namespace

bool VorbisComment::read(ByteSource& source, std::uint64_t offset, std::size_t maxBytes) {
  clear();
  const std::uint64_t total = source.size();
  if (offset > total) return false;
  const std::uint64_t rest = total - offset;  // bytes of the source from the block on
  std::uint64_t pos = 0;                      // read so far, from offset on
  // Set when the next field lies past the bytes the reader may read: the block is then
  // taken as ending there, without an error.
  bool beyond = false;

  // A 32-bit length at pos: false when the source ends first (or `beyond`).
  const auto length = [&](std::uint32_t& value) {
    if (rest - pos < 4) return false;
    if (pos + 4 > maxBytes) {
      beyond = true;
      return false;
    }
    const Bytes raw = source.read(offset + pos, 4);
    if (raw.size() != 4) return false;  // a read error
    value = raw.le32(0);
    pos += 4;
    return true;
  };
  // `size` bytes at pos; false when they cannot fit in the rest of the source (or `beyond`).
  const auto bytes = [&](std::uint32_t size, std::string& out) {
    if (size > rest - pos) return false;
    if (pos + size > maxBytes) {
      beyond = true;
      return false;
    }
    const Bytes raw = source.read(offset + pos, size);
    if (raw.size() != size) return false;  // a read error
    out = raw.text(0, size);
    pos += size;
    return true;
  };

  std::uint32_t vendorLength = 0;
  if (!length(vendorLength) || !bytes(vendorLength, vendor)) return beyond;
  std::uint32_t count = 0;
  if (!length(count)) return beyond;
  // Every entry needs at least its 4-byte length.
  if (std::uint64_t{count} * 4 > rest - pos) return false;
  commentCount = count;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    std::string entry;
    if (!length(size) || !bytes(size, entry)) return beyond;
    entries.push_back(std::move(entry));
  }
  return true;
}

std::int32_t VorbisComment::indexOf(std::string_view name) const {
  const std::string wanted = upperAscii(name);
  const std::size_t n = std::min<std::size_t>(entries.size(), 0x7FFFFFFF);
  for (std::size_t i = 0; i < n; ++i)
    if (upperAscii(nameOf(entries[i])) == wanted) return static_cast<std::int32_t>(i);
  return -1;
}

std::string VorbisComment::valueAt(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return {};
  const std::string_view entry = entries[static_cast<std::size_t>(index)];
  const std::size_t eq = entry.find('=');
  return decodeUtf8Replacing(eq == std::string_view::npos ? entry : entry.substr(eq + 1));
}

std::string VorbisComment::valueOf(std::string_view name) const { return valueAt(indexOf(name)); }

}  // namespace scorch
