#include "readers/vorbiscomment.h"

#include <gtest/gtest.h>

#include "readers/tagtext.h"
#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le32;
using test::vorbisComments;

VorbisComment read(const std::string& bytes, bool* result = nullptr,
                   std::size_t maxBytes = VorbisComment::kMaxBlockBytes) {
  VorbisComment vc;
  MemorySource src(bytes);
  const bool ok = vc.read(src, 0, maxBytes);
  if (result) *result = ok;
  return vc;
}

TEST(VorbisComment, ReadsVendorAndEntriesWhole) {
  const std::string longValue(1000, 'x');
  bool ok = false;
  const VorbisComment vc =
      read(vorbisComments("reference libFLAC 1.4.2", {"TITLE=  Padded  ", "ARTIST=A", "COMMENT=" + longValue}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(vc.vendor, "reference libFLAC 1.4.2");
  EXPECT_EQ(vc.commentCount, 3u);
  ASSERT_EQ(vc.entries.size(), 3u);
  EXPECT_EQ(vc.entries[0], "TITLE=  Padded  ");  // kept as stored, not trimmed
  EXPECT_EQ(vc.valueOf("TITLE"), "Padded");      // the value's text is
  EXPECT_EQ(vc.valueOf("Comment"), longValue);   // no length limit
}

TEST(VorbisComment, LooksUpNamesWithoutRegardToCase) {
  const VorbisComment vc = read(
      vorbisComments("v", {"NOEQUALS", "title=first", "TITLE=second", "Album=x=y", "=empty name", "ÄRTIST=umlaut"}));
  EXPECT_EQ(vc.indexOf("Title"), 1);
  EXPECT_EQ(vc.valueOf("TiTlE"), "first");  // the first match wins
  EXPECT_EQ(vc.valueOf("ALBUM"), "x=y");    // split at the first "="
  EXPECT_EQ(vc.indexOf("NOEQUALS"), -1);    // an entry without "=" has no name
  EXPECT_EQ(vc.valueOf("NOEQUALS"), "");
  EXPECT_EQ(vc.valueAt(0), "NOEQUALS");  // ...but its value is the whole entry
  EXPECT_EQ(vc.indexOf("MISSING"), -1);
  EXPECT_EQ(vc.valueOf("MISSING"), "");
  EXPECT_EQ(vc.indexOf("ärtist"), -1);  // only a-z are folded
  EXPECT_EQ(vc.indexOf("ÄRTIST"), 5);
  EXPECT_EQ(vc.valueAt(-1), "");
  EXPECT_EQ(vc.valueAt(6), "");
}

// UTF-8 when the value is valid UTF-8; otherwise the whole value is Windows-1252, as every
// other 8-bit text.
TEST(VorbisComment, ValuesAreDecodedFromUtf8OrWindows1252) {
  struct Case {
    const char* what;
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"plain UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"four-byte sequence", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
      {"stray continuation byte", "a\x80z", "a\xE2\x82\xACz"},
      {"Latin-1 byte", "Caf\xE9", "Caf\xC3\xA9"},
      {"cut short at the end", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
      {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"UTF-8 and Latin-1 in one value", "\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
      {"blanks around it", "  x  ", "x"},
  };
  for (const auto& c : cases) {
    const VorbisComment vc = read(vorbisComments("v", {"TITLE=" + c.value}));
    EXPECT_EQ(vc.valueOf("title"), c.expected) << c.what;
  }
}

TEST(VorbisComment, DamagedBlocksFailButKeepWhatWasRead) {
  bool ok = true;
  // Cut inside the vendor string.
  read(vorbisComments("vendor", {}).substr(0, 7), &ok);
  EXPECT_FALSE(ok);
  read("", &ok);
  EXPECT_FALSE(ok);

  // An entry count that cannot fit in the rest of the source: vendor stays, no entries.
  std::string huge;
  le32(huge, 1);
  huge += "v";
  le32(huge, 0xFFFFFFFFu);
  le32(huge, 1);
  huge += "A";
  VorbisComment vc = read(huge, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(vc.vendor, "v");
  EXPECT_TRUE(vc.entries.empty());

  // An entry length past the end: the entries before it stay.
  std::string cut = vorbisComments("v", {"A=1", "B=2"});
  cut.replace(cut.size() - 7, 4, std::string("\xFF\xFF\xFF\x7F", 4));
  vc = read(cut, &ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(vc.entries.size(), 1u);
  EXPECT_EQ(vc.valueOf("A"), "1");

  // Fewer entries than counted.
  std::string few = vorbisComments("v", {"A=1"});
  few[5] = 2;
  read(few, &ok);
  EXPECT_FALSE(ok);
}

TEST(VorbisComment, ReadsOnlyUpToItsLimit) {
  // Entries that lie past the bytes the reader may read are left out without an error.
  std::vector<std::string> entries;
  for (int i = 0; i < 100; ++i) entries.push_back("NAME" + std::to_string(i) + "=" + std::string(200, 'v'));
  const std::string b = vorbisComments("v", entries);
  MemorySource src(b);
  VorbisComment vc;
  EXPECT_TRUE(vc.read(src, 0, 4096));
  EXPECT_LE(src.bytesRead(), 4096u);
  EXPECT_EQ(vc.commentCount, 100u);
  EXPECT_GT(vc.entries.size(), 10u);
  EXPECT_LT(vc.entries.size(), 100u);
  EXPECT_EQ(vc.valueOf("name0"), std::string(200, 'v'));
  EXPECT_EQ(vc.indexOf("NAME99"), -1);

  // A block at an offset inside a larger source.
  const std::string shifted = "junk" + vorbisComments("vend", {"X=y"});
  MemorySource s2(shifted);
  EXPECT_TRUE(vc.read(s2, 4));
  EXPECT_EQ(vc.vendor, "vend");
  EXPECT_EQ(vc.valueOf("x"), "y");
  EXPECT_FALSE(vc.read(s2, shifted.size() + 1));
  EXPECT_TRUE(vc.entries.empty());  // every read starts empty
}

// The one rule for the texts of tags that declare UTF-8 (Vorbis comments, APE version 2,
// ID3v2 encoding 3, MP4 items): valid UTF-8 as it is, anything else as Windows-1252.
TEST(DeclaredUtf8Text, Utf8OrWindows1252) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ASCII", "Hello", "Hello"},
      {"two-byte", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"three-byte", "\xE2\x82\xAC 5", "\xE2\x82\xAC 5"},
      {"four-byte gives its code point", "\xF0\x9F\x8E\xB5!", "\xF0\x9F\x8E\xB5!"},
      {"cut short: Windows-1252", "ab\xC3", "ab\xC3\x83"},
      {"bad follower: Windows-1252", "ab\xC3(cd", "ab\xC3\x83(cd"},
      {"Latin-1 text keeps its accents", "Caf\xE9 noir", "Caf\xC3\xA9 noir"},
      {"the 0x80-0x9F block", "\x80\x93", "\xE2\x82\xAC\xE2\x80\x9C"},
      {"encoded surrogate is no UTF-8", "\xED\xA0\xBD", "\xC3\xAD\xC2\xA0\xC2\xBD"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(declaredUtf8Text(c.in), c.out) << c.what;
  // Comment values are trimmed as well.
  EXPECT_EQ(commentText(" \tCaf\xE9\x01 "), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace scorch
