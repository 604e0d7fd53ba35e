// The binary FPL playlist: the paths of its file entries.
//
// Layout (little-endian): four signature bytes whose values add up to 669, 16 bytes not
// read, the number of entries at offset 20, 4 bytes not read, then from offset 28 a walk
// over strings (a 32-bit byte length followed by that many bytes of UTF-8, no terminator)
// and 32-bit counts. An entry is a string "file://" + path, followed by 12 bytes and a
// count (a count of 0 is followed by the real one); twice that many strings follow that
// are not entries, after which another count starts a new block of strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readers/bytesource.h"

namespace scorch {

class FplFile final {
 public:
  // The most bytes of one string that are read; the rest of a longer string is passed
  // over unread and its entry path is cut there.
  static constexpr std::size_t kMaxStringBytes = 999;

  // The number of entries: as the header says, and after the walk the number found.
  std::uint32_t entryCount = 0;
  // The playlist's own path (empty when nothing is loaded).
  std::string fileName;

  void clear();
  // False when the file cannot be opened, is shorter than 28 bytes or its signature is
  // wrong; otherwise reads the entries and gives true.
  bool loadFile(const std::string& path);
  // As LoadFile, from bytes already open; `path` places relative entries.
  bool load(ByteSource& source, const std::string& path);

  // Entry i, counted from 1 to EntryCount; empty outside that range.
  std::string entry(std::uint32_t i) const;

 private:
  void readEntries(ByteSource& source);
  std::vector<std::string> entries_;
};

}  // namespace scorch
