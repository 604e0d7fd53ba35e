// The FPL playlist reader over byte-built files.
#include "import/model/fplfile.h"

#include <gtest/gtest.h>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le32;

// Builds FPL files in the layout the reader walks.
struct FplBuilder {
  std::string bytes;

  explicit FplBuilder(std::uint32_t entryCount, std::uint8_t last = 669 - 0xE1 - 0xA0 - 0x9C) {
    bytes = std::string("\xE1\xA0\x9C", 3) + static_cast<char>(last);
    bytes += std::string(16, '\x55');
    le32(bytes, entryCount);
    bytes += std::string(4, '\x66');
  }
  FplBuilder& str(const std::string& s) {
    le32(bytes, static_cast<std::uint32_t>(s.size()));
    bytes += s;
    return *this;
  }
  FplBuilder& count(std::uint32_t v) {
    le32(bytes, v);
    return *this;
  }
  // An entry with blocks of key/value strings: the first block's pair count follows 12
  // bytes after the path (after a 0 when `zeroFirst`), each later block's count follows
  // the block before it, and a count of 0 ends the entry.
  FplBuilder& entry(const std::string& path, const std::vector<std::vector<std::string>>& blocks = {{"k", "v"}},
                    bool zeroFirst = false) {
    str("file://" + path);
    bytes += std::string(12, '\x77');
    if (zeroFirst) count(0);
    for (const auto& block : blocks) {
      count(static_cast<std::uint32_t>(block.size() / 2));
      for (const auto& s : block) str(s);
    }
    return count(0);
  }
};

FplFile load(const std::string& bytes, const std::string& path = "/lists/my.fpl", bool* ok = nullptr) {
  FplFile fpl;
  MemorySource source(bytes);
  const bool result = fpl.load(source, path);
  if (ok) *ok = result;
  return fpl;
}

std::vector<std::string> entries(const FplFile& fpl) {
  std::vector<std::string> out;
  for (std::uint32_t i = 1; i <= fpl.entryCount; ++i) out.push_back(fpl.entry(i));
  return out;
}

TEST(Fpl, EntriesWithAbsoluteRelativeAndDrivePaths) {
  FplBuilder b(4);
  b.entry("/music/a.flac", {{"title", "A", "artist", "X"}, {"bitrate", "900"}})
      .entry("C:\\Music\\x.flac")
      .entry("sub\\b.mp3", {}, true)
      .entry("B\xC3\xA9.wav", {{"k", "v"}, {"k2", "v2"}});
  bool ok = false;
  const FplFile fpl = load(b.bytes, "/lists/my.fpl", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(fpl.fileName, "/lists/my.fpl");
  EXPECT_EQ(entries(fpl), (std::vector<std::string>{"/music/a.flac", "C:\\Music\\x.flac", "/lists/sub/b.mp3",
                                                    "/lists/B\xC3\xA9.wav"}));
  EXPECT_EQ(fpl.entry(0), "");
  EXPECT_EQ(fpl.entry(5), "");
}

TEST(Fpl, CountOfZeroIsFollowedByTheRealCount) {
  FplBuilder b(2);
  b.entry("/a.wav", {{"not-an-entry", "x", "y", "z"}}, true).entry("/b.wav");
  EXPECT_EQ(entries(load(b.bytes)), (std::vector<std::string>{"/a.wav", "/b.wav"}));
}

TEST(Fpl, FileEndingEarlyKeepsTheEntriesFound) {
  FplBuilder b(3);
  b.entry("/a.wav").entry("/b.wav");
  bool ok = false;
  const FplFile fpl = load(b.bytes, "/l.fpl", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(fpl.entryCount, 2u);
  EXPECT_EQ(entries(fpl), (std::vector<std::string>{"/a.wav", "/b.wav"}));

  // Cut inside the second entry's path: only the first is kept.
  FplBuilder c(2);
  c.entry("/a.wav").entry("/second.wav");
  const FplFile cut = load(c.bytes.substr(0, c.bytes.size() - 45));
  EXPECT_EQ(entries(cut), (std::vector<std::string>{"/a.wav"}));
  // A string length that runs past the end of the file.
  FplBuilder d(2);
  d.entry("/a.wav").count(0x7FFFFFFF);
  EXPECT_EQ(entries(load(d.bytes)), (std::vector<std::string>{"/a.wav"}));
  // The count after an entry missing.
  FplBuilder e(2);
  e.str("file:///only.wav");
  e.bytes += std::string(12, '\0');
  EXPECT_EQ(entries(load(e.bytes)), (std::vector<std::string>{"/only.wav"}));
}

TEST(Fpl, WalkStopsAtTheHeadersEntryCount) {
  FplBuilder b(1);
  b.entry("/a.wav").entry("/b.wav");
  EXPECT_EQ(entries(load(b.bytes)), (std::vector<std::string>{"/a.wav"}));
  FplBuilder none(0);
  none.entry("/a.wav");
  const FplFile empty = load(none.bytes);
  EXPECT_EQ(empty.entryCount, 0u);
}

TEST(Fpl, LongStringsAreCutAndTheWalkGoesOn) {
  const std::string longPath = "/" + std::string(1500, 'd') + ".flac";
  const std::string longValue(5000, 'v');
  FplBuilder b(3);
  b.entry(longPath).entry("/b.wav", {{"comment", longValue}}).entry("/c.wav");
  const FplFile fpl = load(b.bytes);
  ASSERT_EQ(fpl.entryCount, 3u);
  // Only the first 999 bytes of the string are read: "file://" and 992 bytes of the path.
  EXPECT_EQ(fpl.entry(1), longPath.substr(0, FplFile::kMaxStringBytes - 7));
  EXPECT_EQ(fpl.entry(2), "/b.wav");
  EXPECT_EQ(fpl.entry(3), "/c.wav");
}

TEST(Fpl, PathsAreDecodedAsUtf8UpToAMalformedByte) {
  FplBuilder b(1);
  b.entry("/x\xC3\xA9y\xFF-rest.wav");
  EXPECT_EQ(load(b.bytes).entry(1), "/x\xC3\xA9y");
}

TEST(Fpl, SignatureAndShortFiles) {
  bool ok = true;
  FplBuilder wrong(1, 1);
  wrong.entry("/a.wav");
  const FplFile w = load(wrong.bytes, "/l.fpl", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(w.entryCount, 0u);
  EXPECT_EQ(w.fileName, "");
  FplBuilder header(0);
  load(header.bytes.substr(0, 27), "/l.fpl", &ok);
  EXPECT_FALSE(ok);
  load(header.bytes, "/l.fpl", &ok);
  EXPECT_TRUE(ok);
  // Any four bytes adding up to 669 pass.
  std::string other = header.bytes;
  other[0] = '\xFF';
  other[1] = '\xFF';
  other[2] = '\x9F';
  other[3] = '\x00';
  load(other, "/l.fpl", &ok);
  EXPECT_TRUE(ok);
}

TEST(Fpl, LoadFileReadsFromDisk) {
  test::ScratchDir dir;
  FplBuilder b(1);
  b.entry("song.flac");
  test::writeFile(dir.file("list.fpl"), b.bytes);
  FplFile fpl;
  ASSERT_TRUE(fpl.loadFile(dir.file("list.fpl")));
  EXPECT_EQ(fpl.entry(1), dir.file("song.flac"));
  EXPECT_FALSE(fpl.loadFile(dir.file("missing.fpl")));
  EXPECT_EQ(fpl.entryCount, 0u);
}

}  // namespace
}  // namespace scorch
