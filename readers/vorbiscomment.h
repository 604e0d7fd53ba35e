// A Vorbis comment block (vendor string and NAME=value entries, UTF-8) as FLAC stores it,
// with look-up of a field's value by its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "readers/bytesource.h"

namespace scorch {

class VorbisComment final {
 public:
  // Most bytes of a comment block that are read; entries past it are left out.
  static constexpr std::size_t kMaxBlockBytes = 16 * 1024;

  VorbisComment() = default;

  void clear() { *this = VorbisComment(); }

  // Reads a comment block starting at `offset`: vendor length and vendor, entry count, then
  // each entry's length and bytes (all lengths 32-bit little-endian). At most `maxBytes`
  // are read; entries that lie beyond them are left out without an error. False when the
  // block is cut short by the end of the source, or a length or the entry count cannot fit
  // in the rest of it (what was read before stays).
  bool read(ByteSource& source, std::uint64_t offset, std::size_t maxBytes = kMaxBlockBytes);
  // A whole source holding one comment block.
  bool load(ByteSource& source) { return read(source, 0); }

  // Value of the first entry whose name matches `name` (letters a-z compared without
  // regard to case); "" when none does.
  std::string valueOf(std::string_view name) const;
  // Index of the first entry whose name (the part before the first "=", "" without one)
  // matches; -1 when none does.
  std::int32_t indexOf(std::string_view name) const;
  // The part of entry `index` after the first "=" (the whole entry without one), decoded
  // from UTF-8; malformed bytes become U+FFFD. "" for an index out of range.
  std::string valueAt(std::int32_t index) const;

  std::string vendor;
  // The entry count the block declares.
  std::uint32_t commentCount = 0;
  // The raw entries, NAME=value, as stored.
  std::vector<std::string> entries;
};

}  // namespace scorch
