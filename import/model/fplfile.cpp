#include "import/model/fplfile.h"

#include <algorithm>

#include "platform/model/utf8text.h"
#include "import/model/textlines.h"

namespace scorch {

namespace {
constexpr std::uint64_t kHeaderSize = 28;
constexpr std::string_view kFilePrefix = "file://";
}  // namespace

void FplFile::Clear() {
  EntryCount = 0;
  FileName.clear();
  entries_.clear();
}

bool FplFile::LoadFile(const std::string& path) {
  Clear();
  auto source = FileSource::open(path);
  if (!source) return false;
  return Load(*source, path);
}

bool FplFile::Load(ByteSource& source, const std::string& path) {
  Clear();
  std::uint8_t raw[kHeaderSize];
  if (!source.readExact(0, raw, sizeof raw)) return false;
  const Bytes header(raw, sizeof raw);
  const unsigned signature = 0u + header.at(0) + header.at(1) + header.at(2) + header.at(3);
  if (signature != 669u) return false;
  EntryCount = header.le32(20);
  FileName = path;
  ReadEntries(source);
  return true;
}

void FplFile::ReadEntries(ByteSource& source) {
  entries_.clear();
  const std::string folder = FolderOfPath(FileName);
  const std::uint64_t size = source.size();
  std::uint64_t pos = kHeaderSize;
  std::uint64_t skipped = 0;
  std::uint64_t expected = 0;

  // A 32-bit number at pos; false past the end.
  const auto number = [&source](std::uint64_t at, std::uint32_t& value) {
    std::uint8_t b[4];
    if (!source.readExact(at, b, sizeof b)) return false;
    value = Bytes(b, sizeof b).le32(0);
    return true;
  };

  std::string text;
  while (entries_.size() < EntryCount) {
    std::uint32_t length = 0;
    if (!number(pos, length)) break;
    pos += 4;
    // A string cut off by the end of the file ends the walk like any read past the end.
    if (length > size - std::min(pos, size)) break;
    const std::size_t kept = std::min<std::size_t>(length, MaxStringBytes);
    text.resize(kept);
    if (!source.readExact(pos, text.data(), kept)) break;
    pos += length;

    if (std::string_view(text).substr(0, kFilePrefix.size()) == kFilePrefix) {
      const std::string path = DecodeUtf8Text(std::string_view(text).substr(kFilePrefix.size()));
      entries_.push_back(ResolveListedPath(path, folder));
      pos += 12;
      std::uint32_t count = 0;
      if (!number(pos, count)) break;
      if (count == 0) {
        pos += 4;
        if (!number(pos, count)) break;
      }
      pos += 4;
      expected = 2 * std::uint64_t{count};
    } else {
      ++skipped;
      if (skipped == expected) {
        std::uint32_t count = 0;
        if (!number(pos, count)) break;
        expected = 2 * std::uint64_t{count};
        pos += 4;
        skipped = 0;
      }
    }
  }
  EntryCount = static_cast<std::uint32_t>(entries_.size());
}

std::string FplFile::Entry(std::uint32_t i) const {
  if (i < 1 || i > entries_.size()) return {};
  return entries_[i - 1];
}

}  // namespace scorch
