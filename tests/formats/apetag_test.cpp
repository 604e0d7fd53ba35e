#include "readers/apetag.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::apeFooter;
using test::apeItem;
using test::bytesOf;
using test::emptyId3v1Tag;
using test::le32;

// Audio, then the items and a footer whose size and count describe them.
std::string apeFile(std::uint32_t version, const std::vector<std::string>& items) {
  std::string body;
  for (const auto& i : items) body += i;
  return std::string(300, '\x11') + body +
         apeFooter(version, static_cast<std::uint32_t>(body.size() + 32), static_cast<std::uint32_t>(items.size()));
}

ApeTag loaded(const std::string& bytes, bool* result = nullptr) {
  ApeTag t;
  MemorySource source(bytes);
  const bool ok = t.load(source);
  if (result) *result = ok;
  return t;
}

TEST(ApeTag, AllFieldsOfAVersion2Tag) {
  const std::string file =
      apeFile(2000, {apeItem("Title", "T"), apeItem("Artist", "Ar"), apeItem("Album", "Al"), apeItem("Track", "5/9"),
                     apeItem("Year", "1997"), apeItem("Genre", "Pop"), apeItem("Comment", "Co"),
                     apeItem("Copyright", "(c)"), apeItem("Other", "x")});
  bool ok = false;
  const ApeTag t = loaded(file, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(t.tagPresent);
  EXPECT_EQ(t.tagVersion, 2000);
  EXPECT_EQ(t.tagSize, static_cast<std::int32_t>(file.size() - 300));
  EXPECT_EQ(t.title, "T");
  EXPECT_EQ(t.artist, "Ar");
  EXPECT_EQ(t.album, "Al");
  EXPECT_EQ(t.trackNumber, 5);
  EXPECT_EQ(t.year, "1997");
  EXPECT_EQ(t.genre, "Pop");
  EXPECT_EQ(t.comment, "Co");
  EXPECT_EQ(t.rightsNotice, "(c)");
}

TEST(ApeTag, FooterBeforeAnId3v1Tag) {
  const std::string file = apeFile(2000, {apeItem("Title", "Behind")});
  EXPECT_EQ(loaded(file + emptyId3v1Tag()).title, "Behind");
  // Without the ID3v1 tag the footer is the last 32 bytes; with other bytes after it the
  // tag is not found.
  const ApeTag t = loaded(file + std::string(128, '\0'));
  EXPECT_FALSE(t.tagPresent);
}

TEST(ApeTag, ValueEncodings) {
  struct Case {
    const char* what;
    std::uint32_t version;
    std::string value, text;
  } const cases[] = {
      {"version 2, UTF-8", 2000, "\xC3\xA9", "\xC3\xA9"},
      {"version 2, four-byte sequence", 2000, "\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"},
      {"version 2, bytes that are not UTF-8 are Windows-1252", 2000, "Caf\xE9!", "Caf\xC3\xA9!"},
      {"version 1, UTF-8 bytes", 1000, "\xC3\xA9", "\xC3\xA9"},
      {"version 1, Windows-1252 bytes", 1000, "Caf\xE9", "Caf\xC3\xA9"},
      {"several values separated by zero bytes", 2000, bytesOf("One\0Two"), "One"},
      {"blanks and control characters around", 2000, " \x01Title\t ", "Title"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(loaded(apeFile(c.version, {apeItem("Title", c.value)})).title, c.text) << c.what;
}

TEST(ApeTag, KeysMatchWithoutRegardToCase) {
  const ApeTag t =
      loaded(apeFile(2000, {apeItem("TITLE", "Upper"), apeItem(" artist ", "Lower"), apeItem("ALBUMS", "No")}));
  EXPECT_EQ(t.title, "Upper");
  EXPECT_EQ(t.artist, "Lower");
  EXPECT_EQ(t.album, "");
}

TEST(ApeTag, LongValuesAreReadWhole) {
  const ApeTag t = loaded(apeFile(2000, {apeItem("Title", std::string(3000, 'v')), apeItem("Artist", "Next")}));
  EXPECT_EQ(t.title, std::string(3000, 'v'));
  EXPECT_EQ(t.artist, "Next");
}

TEST(ApeTag, TrackNumber) {
  struct Case {
    std::string text;
    std::uint8_t number;
  } const cases[] = {{"5/9", 5}, {"12", 12}, {"300", 44}, {"x", 0}, {"", 0}, {"4 / 10", 4}};
  for (const auto& c : cases)
    EXPECT_EQ(loaded(apeFile(2000, {apeItem("Track", c.text)})).trackNumber, c.number) << c.text;
}

TEST(ApeTag, FirstItemOfAKeyCounts) {
  EXPECT_EQ(loaded(apeFile(2000, {apeItem("Title", "First"), apeItem("title", "Second")})).title, "First");
  EXPECT_EQ(loaded(apeFile(2000, {apeItem("Title", " "), apeItem("title", "Second")})).title, "Second");
  EXPECT_EQ(loaded(apeFile(2000, {apeItem("Track", "3"), apeItem("Track", "4")})).trackNumber, 3);
  // Several values in one item, separated by zero bytes: the first.
  EXPECT_EQ(loaded(apeFile(2000, {apeItem("Artist", std::string("One\0Two", 7))})).artist, "One");
}

TEST(ApeTag, NoTagOrTooShort) {
  bool ok = false;
  ApeTag t = loaded(std::string(400, 'x'), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(t.tagPresent);

  t = loaded(std::string(127, 'x'), &ok);
  EXPECT_FALSE(ok);
  // 150 bytes that end with an ID3v1 tag leave no room for a footer before it.
  t = loaded(std::string(22, 'x') + emptyId3v1Tag(), &ok);
  EXPECT_FALSE(ok);

  EXPECT_FALSE(t.load("/nonexistent/file.ape"));
  EXPECT_FALSE(t.tagPresent);
}

TEST(ApeTag, DamagedItemListsKeepWhatWasRead) {
  // The item count claims more items than there are: reading stops at the footer.
  std::string more = apeFile(2000, {apeItem("Title", "T"), apeItem("Artist", "A")});
  more[more.size() - 16] = 50;
  ApeTag t = loaded(more);
  EXPECT_EQ(t.title, "T");
  EXPECT_EQ(t.artist, "A");

  // A value size far beyond the tag ends the list; earlier items stay.
  t = loaded(apeFile(2000, {apeItem("Title", "T"), apeItem("Artist", "A", 0xFFFFFFF0u), apeItem("Album", "B")}));
  EXPECT_EQ(t.title, "T");
  EXPECT_EQ(t.artist, "");
  EXPECT_EQ(t.album, "");

  // A key without its terminating zero byte.
  std::string noZero;
  le32(noZero, 1);
  le32(noZero, 0);
  noZero += "Titleeeeeeeeeeeeeeeeeeeeeeeeee";
  t = loaded(apeFile(2000, {apeItem("Artist", "A"), noZero}));
  EXPECT_EQ(t.artist, "A");
  EXPECT_EQ(t.title, "");
}

TEST(ApeTag, ImpossibleTagSizes) {
  for (const std::uint32_t size : {0u, 31u, 100000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    std::string file = apeFile(2000, {apeItem("Title", "T")});
    std::string field;
    le32(field, size);
    file.replace(file.size() - 20, 4, field);
    bool ok = false;
    const ApeTag t = loaded(file, &ok);
    EXPECT_TRUE(ok) << size;
    EXPECT_TRUE(t.tagPresent) << size;
    EXPECT_EQ(t.tagSize, static_cast<std::int32_t>(size)) << size;
    EXPECT_EQ(t.title, "") << size;
  }
}

TEST(ApeTag, ReloadForgetsThePreviousTag) {
  test::ScratchDir dir;
  test::writeFile(dir.file("a.wv"), apeFile(2000, {apeItem("Title", "T"), apeItem("Track", "3")}));
  test::writeFile(dir.file("b.wv"), std::string(300, '\0'));
  ApeTag t;
  ASSERT_TRUE(t.load(dir.file("a.wv")));
  EXPECT_EQ(t.trackNumber, 3);
  ASSERT_TRUE(t.load(dir.file("b.wv")));
  EXPECT_FALSE(t.tagPresent);
  EXPECT_EQ(t.tagVersion, 0);
  EXPECT_EQ(t.tagSize, 0);
  EXPECT_EQ(t.title, "");
  EXPECT_EQ(t.trackNumber, 0);
}

TEST(ApeTag, TagWrittenByWavPack) {
  const std::string bytes = test::readFile(test::fixture("apetag/wavpack_v2.wv"));
  for (const bool withId3v1 : {false, true}) {
    test::ScratchDir dir;
    const std::string path = dir.file("tagged.wv");
    test::writeFile(path, withId3v1 ? bytes + emptyId3v1Tag() : bytes);
    ApeTag t;
    ASSERT_TRUE(t.load(path));
    EXPECT_TRUE(t.tagPresent) << withId3v1;
    EXPECT_EQ(t.tagVersion, 2000);
    EXPECT_EQ(t.tagSize, 210);
    EXPECT_EQ(t.title, "Caf\xC3\xA9 \xF0\x9D\x84\x9E") << withId3v1;
    EXPECT_EQ(t.artist, "Bj\xC3\xB6rk");
    EXPECT_EQ(t.album, "Homogenic");
    EXPECT_EQ(t.trackNumber, 5);
    EXPECT_EQ(t.year, "1997");
    EXPECT_EQ(t.genre, "Pop");
    EXPECT_EQ(t.comment, "Made with wavpack");
    EXPECT_EQ(t.rightsNotice, "(c) 1997");
  }
}

}  // namespace
}  // namespace scorch
