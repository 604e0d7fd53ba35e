#include "readers/id3v2tag.h"

#include <gtest/gtest.h>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::bigEndian;
using test::bytesOf;
using test::synchsafe;

// One frame of a tag of the given major version, its size written as that version does.
std::string frame(int version, const std::string& id, const std::string& body, std::uint8_t flags2 = 0) {
  if (version == 2) return id + bigEndian(static_cast<std::uint32_t>(body.size()), 3) + body;
  const std::string size = version == 4 ? synchsafe(static_cast<std::uint32_t>(body.size()))
                                        : bigEndian(static_cast<std::uint32_t>(body.size()), 4);
  return id + size + std::string(1, '\0') + static_cast<char>(flags2) + body;
}

// A whole tag: header with a synchsafe size over frames and padding, then some audio.
std::string tag(int version, const std::string& frames, std::uint8_t flags = 0, std::size_t padding = 16) {
  const std::string body = frames + std::string(padding, '\0');
  return "ID3" + std::string(1, static_cast<char>(version)) + std::string(1, '\0') + static_cast<char>(flags) +
         synchsafe(static_cast<std::uint32_t>(body.size())) + body + std::string(200, '\xFF');
}

std::string latin1(const std::string& text) { return std::string(1, '\0') + text; }
std::string utf8(const std::string& text) { return "\x03" + text; }
// Encoding 1, little-endian with byte-order mark, from ASCII text.
std::string utf16le(const std::string& text) {
  std::string out = "\x01\xFF\xFE";
  for (char c : text) out += std::string(1, c) + '\0';
  return out;
}

Id3v2Tag loaded(const std::string& bytes, bool* result = nullptr) {
  Id3v2Tag t;
  MemorySource source(bytes);
  const bool ok = t.load(source);
  if (result) *result = ok;
  return t;
}

TEST(Id3v2, TagSizeFromTheHeader) {
  std::string file = bytesOf("ID3\x03\x00\x00\x00\x00\x02\x01") + std::string(400, '\0');
  file[5] = 0;
  EXPECT_EQ(loaded(file).tagSize, 267);
  file[5] = 0x10;  // footer present
  EXPECT_EQ(loaded(file).tagSize, 277);

  // The size bytes are added whole: 0x81 counts as 129, not as 1.
  std::string odd = bytesOf("ID3\x03\x00\x00\x00\x00\x00\x81") + std::string(400, '\0');
  EXPECT_EQ(loaded(odd).tagSize, 139);
}

TEST(Id3v2, TagLargerThanTheFile) {
  std::string file = tag(3, frame(3, "TIT2", latin1("Lost")));
  file[6] = 0x7F;  // about 266 MB
  bool ok = false;
  const Id3v2Tag t = loaded(file, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(t.tagPresent);
  EXPECT_EQ(t.tagVersion, 3);
  EXPECT_EQ(t.tagSize, 0);
  EXPECT_EQ(t.title, "");
}

TEST(Id3v2, NoTagShortFileAndUnknownVersion) {
  bool ok = false;
  Id3v2Tag t = loaded(bytesOf("ID3\x03\x00\x00\x00\x00\x00"), &ok);  // 9 bytes
  EXPECT_FALSE(ok);
  EXPECT_FALSE(t.tagPresent);

  t = loaded(std::string(64, '\xFF'), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(t.tagPresent);
  EXPECT_EQ(t.tagSize, 0);

  // Version 5 is not read, but the size is known so the tag can still be skipped.
  std::string v5 = tag(3, frame(3, "TIT2", latin1("Title")));
  v5[3] = 5;
  t = loaded(v5, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(t.tagPresent);
  EXPECT_EQ(t.tagVersion, 5);
  EXPECT_GT(t.tagSize, 10);
  EXPECT_EQ(t.title, "");

  EXPECT_FALSE(t.load("/nonexistent/file.mp3"));
  EXPECT_FALSE(t.tagPresent);
}

TEST(Id3v2, TextEncodings) {
  struct Case {
    const char* what;
    std::string body;
    std::string title;
  } const cases[] = {
      {"latin-1", latin1("Caf\xE9"), "Caf\xC3\xA9"},
      {"8-bit text that is UTF-8", latin1("Caf\xC3\xA9"), "Caf\xC3\xA9"},
      {"UTF-16 little-endian", utf16le("Hi"), "Hi"},
      {"UTF-16 with the big-endian mark", bytesOf("\x01\xFE\xFF\x00H\x00i"), "Hi"},
      {"UTF-16 without a mark", bytesOf("\x01H\x00i\x00"), "Hi"},
      {"UTF-16 code units whose low byte is FF", bytesOf("\x01\xFF\xFE\xFF\x00\xFF\x30"), "\xC3\xBF\xE3\x83\xBF"},
      {"UTF-16 surrogate pair", bytesOf("\x01\xFF\xFE\x34\xD8\x1E\xDD"), "\xF0\x9D\x84\x9E"},
      {"UTF-16 lone surrogate",
       bytesOf("\x01\xFF\xFE\x34\xD8"
               "A\x00"),
       "\xEF\xBF\xBD"
       "A"},
      {"UTF-16 stops at the first zero unit", bytesOf("\x01\xFF\xFEO\x00\x00\x00X\x00"), "O"},
      {"UTF-16 big-endian (encoding 2)", bytesOf("\x02\x00\xE9\x00t\x00\xE9"), "\xC3\xA9t\xC3\xA9"},
      {"UTF-8 (encoding 3)", utf8("Caf\xC3\xA9 \xF0\x9D\x84\x9E"), "Caf\xC3\xA9 \xF0\x9D\x84\x9E"},
      {"several texts separated by zero bytes", latin1(bytesOf("One\0Two")), "One"},
      {"blanks and control characters around", latin1(" \t Title \x01"), "Title"},
  };
  for (const auto& c : cases) {
    for (const int version : {3, 4}) {
      const Id3v2Tag t = loaded(tag(version, frame(version, "TIT2", c.body)));
      EXPECT_EQ(t.title, c.title) << c.what << ", version " << version;
    }
  }
}

TEST(Id3v2, TitleArtistAlbumFallBackToTheSecondFrame) {
  const std::string frames = frame(3, "TIT2", utf16le("")) + frame(3, "TIT1", latin1("Group")) +
                             frame(3, "TOPE", latin1("Original Artist")) + frame(3, "TALB", latin1("Album")) +
                             frame(3, "TOAL", latin1("Original Album"));
  const Id3v2Tag t = loaded(tag(3, frames));
  EXPECT_EQ(t.title, "Group");
  EXPECT_EQ(t.artist, "Original Artist");
  EXPECT_EQ(t.album, "Album");

  // An unknown encoding byte leaves the frame out, so the second frame is used.
  const Id3v2Tag u = loaded(tag(3, frame(3, "TIT2", "\x04Title") + frame(3, "TIT1", latin1("Group"))));
  EXPECT_EQ(u.title, "Group");
}

TEST(Id3v2, FirstFrameOfAKindCounts) {
  const Id3v2Tag t = loaded(tag(3, frame(3, "TPE1", latin1("First")) + frame(3, "TPE1", latin1("Second"))));
  EXPECT_EQ(t.artist, "First");
  // An empty frame gives way to a later one that holds a text.
  EXPECT_EQ(loaded(tag(3, frame(3, "TIT2", latin1("")) + frame(3, "TIT2", latin1("Later")))).title, "Later");
  // Version 2.4 separates several values of one frame by zero bytes: the first counts.
  EXPECT_EQ(loaded(tag(4, frame(4, "TPE1", utf8(std::string("One\0Two", 7))))).artist, "One");
  EXPECT_EQ(loaded(tag(4, frame(4, "TPE1", utf16le("One") + std::string(2, '\0') + utf16le("Two").substr(1)))).artist,
            "One");
}

TEST(Id3v2, TrackNumber) {
  struct Case {
    std::string text;
    std::uint16_t number;
  } const cases[] = {{"3/12", 3}, {"12", 12}, {"A1", 0},       {"", 0},
                     {"7 /9", 7}, {"3x", 0},  {"70000", 4464}, {"99999999999", 0}};
  for (const auto& c : cases) {
    const Id3v2Tag t = loaded(tag(3, frame(3, "TRCK", latin1(c.text))));
    EXPECT_EQ(t.trackNumber, c.number) << c.text;
    EXPECT_EQ(t.trackText, c.text);
  }
}

TEST(Id3v2, AlbumArtistAndDiscInEveryVersion) {
  for (const int version : {2, 3, 4}) {
    const bool v22 = version == 2;
    const Id3v2Tag t = loaded(tag(version, frame(version, v22 ? "TP2" : "TPE2", latin1("Band")) +
                                               frame(version, v22 ? "TPA" : "TPOS", latin1("2/3"))));
    EXPECT_EQ(t.albumArtist, "Band") << version;
    EXPECT_EQ(t.discNumber, 2) << version;
    EXPECT_EQ(t.discText, "2/3") << version;
  }
}

TEST(Id3v2, YearFallsBackToTheRecordingDate) {
  EXPECT_EQ(loaded(tag(4, frame(4, "TDRC", utf8("1997-09-22")))).year, "1997");
  EXPECT_EQ(loaded(tag(3, frame(3, "TYER", latin1("2001")) + frame(3, "TDRC", latin1("1997")))).year, "2001");
  EXPECT_EQ(loaded(tag(2, frame(2, "TOR", latin1("1968")))).year, "1968");
}

TEST(Id3v2, GenreDropsTheNumberInParentheses) {
  struct Case {
    std::string text, genre;
  } const cases[] = {{"(17)Rock", "Rock"}, {"(17)", ""}, {"Jazz", "Jazz"}, {"(4)(17)Rock", "Rock"}};
  for (const auto& c : cases) EXPECT_EQ(loaded(tag(3, frame(3, "TCON", latin1(c.text)))).genre, c.genre) << c.text;
}

TEST(Id3v2, CommentAndUserUrlSkipTheirDescription) {
  struct Case {
    const char* what;
    std::string body;
    std::string comment;
  } const cases[] = {
      {"latin-1", bytesOf("\0engdesc\0The text"), "The text"},
      {"latin-1, empty description", bytesOf("\0eng\0Plain"), "Plain"},
      {"UTF-16, empty description without mark",
       bytesOf("\x01"
               "eng\0\0\xFF\xFEH\0i\0"),
       "Hi"},
      // Description "A" then text "\u0100b": the zero byte of "A" and the zero high byte
      // of U+0100 must not be taken for the terminator.
      {"UTF-16 terminator on a unit boundary",
       bytesOf("\x01"
               "eng\xFF\xFE"
               "A\0\0\0\xFF\xFE\0\x01"
               "b\0"),
       "\xC4\x80"
       "b"},
      {"UTF-8",
       bytesOf("\x03"
               "engd\xC3\xA9sc\0T\xC3\xA9xt"),
       "T\xC3\xA9xt"},
      {"no terminator", bytesOf("\0engdescription only"), ""},
      {"too short", bytesOf("\0en"), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(loaded(tag(3, frame(3, "COMM", c.body))).comment, c.comment) << c.what;

  // The URL itself is always 8-bit text, whatever encoding the description uses.
  const std::string url = "http://example.org/a";
  EXPECT_EQ(loaded(tag(3, frame(3, "WXXX", bytesOf("\0home\0") + url))).userUrl, url);
  EXPECT_EQ(loaded(tag(3, frame(3, "WXXX", bytesOf("\x01\xFF\xFEh\0\0\0") + url))).userUrl, url);
  EXPECT_EQ(loaded(tag(2, frame(2, "WXX", bytesOf("\0\0") + url))).userUrl, url);
}

TEST(Id3v2, OtherTextFrames) {
  const std::string frames = frame(3, "TCOM", latin1("Composer")) + frame(3, "TENC", latin1("Encoder")) +
                             frame(3, "TCOP", latin1("(c) 2001")) + frame(3, "TLAN", latin1("eng"));
  const Id3v2Tag t = loaded(tag(3, frames));
  EXPECT_EQ(t.composer, "Composer");
  EXPECT_EQ(t.encodedBy, "Encoder");
  EXPECT_EQ(t.rightsNotice, "(c) 2001");
  EXPECT_EQ(t.language, "eng");
}

TEST(Id3v2, Version22Frames) {
  const std::string frames =
      frame(2, "TT2", latin1("Title")) + frame(2, "TP1", utf16le("Artist")) + frame(2, "TAL", latin1("Album")) +
      frame(2, "TRK", latin1("4/9")) + frame(2, "TYE", latin1("1999")) + frame(2, "TCO", latin1("(8)Jazz")) +
      frame(2, "COM", bytesOf("\0eng\0Note")) + frame(2, "TCM", latin1("Comp")) + frame(2, "TEN", latin1("Enc")) +
      frame(2, "TCR", latin1("Copy")) + frame(2, "TLA", latin1("ger"));
  const Id3v2Tag t = loaded(tag(2, frames));
  EXPECT_EQ(t.tagVersion, 2);
  EXPECT_EQ(t.title, "Title");
  EXPECT_EQ(t.artist, "Artist");
  EXPECT_EQ(t.album, "Album");
  EXPECT_EQ(t.trackNumber, 4);
  EXPECT_EQ(t.year, "1999");
  EXPECT_EQ(t.genre, "Jazz");
  EXPECT_EQ(t.comment, "Note");
  EXPECT_EQ(t.composer, "Comp");
  EXPECT_EQ(t.encodedBy, "Enc");
  EXPECT_EQ(t.rightsNotice, "Copy");
  EXPECT_EQ(t.language, "ger");
}

TEST(Id3v2, Version24FrameSizesAreSynchsafe) {
  // A 200-byte frame has the size bytes 00 00 01 48; read as a plain number that would be
  // 328 and the title behind it would be missed.
  const std::string big = frame(4, "TXXX", latin1(std::string(199, 'x')));
  ASSERT_EQ(big.substr(4, 4), bytesOf("\x00\x00\x01\x48"));
  EXPECT_EQ(loaded(tag(4, big + frame(4, "TIT2", utf8("After")))).title, "After");

  // Some writers put plain 32-bit sizes into version 2.4 tags; a size byte with its high
  // bit set cannot be synchsafe and is read as a plain number.
  const std::string plain = "TXXX" + bigEndian(200, 4) + std::string(2, '\0') + latin1(std::string(199, 'x'));
  EXPECT_EQ(loaded(tag(4, plain + frame(4, "TIT2", utf8("After")))).title, "After");

  // Version 2.3 sizes are plain numbers.
  EXPECT_EQ(loaded(tag(3, frame(3, "TXXX", latin1(std::string(199, 'x'))) + frame(3, "TIT2", latin1("After")))).title,
            "After");
}

TEST(Id3v2, LongFramesAreReadWhole) {
  const std::string longTitle(700, 'L');
  const Id3v2Tag t = loaded(tag(3, frame(3, "TIT2", latin1(longTitle)) + frame(3, "TPE1", latin1("Next"))));
  EXPECT_EQ(t.title, longTitle);
  EXPECT_EQ(t.artist, "Next");
}

TEST(Id3v2, UnsynchronisedTagOfVersion23Or22) {
  // The whole tag, frame headers included, was unsynchronised: FF FE became FF 00 FE, and a
  // frame size byte of FF followed by E0 or more would have been split too.
  for (const int version : {2, 3}) {
    SCOPED_TRACE(version);
    const std::string title = std::string(1, '\x01') + "\xFF\xFE" + std::string("H\0i\0\xFF\0", 6);
    const std::string frames = frame(version, version == 2 ? "TT2" : "TIT2", title) +
                               frame(version, version == 2 ? "TP1" : "TPE1", latin1("Band"));
    std::string unsynced;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      unsynced += frames[i];
      if (static_cast<unsigned char>(frames[i]) == 0xFF &&
          (i + 1 == frames.size() || static_cast<unsigned char>(frames[i + 1]) >= 0xE0 || frames[i + 1] == '\0'))
        unsynced += '\0';
    }
    ASSERT_NE(unsynced.size(), frames.size());
    const Id3v2Tag t = loaded(tag(version, unsynced, 0x80));
    EXPECT_EQ(t.title, "Hi\xC3\xBF");
    EXPECT_EQ(t.artist, "Band");
  }
}

TEST(Id3v2, PaddingEndsTheFrames) {
  std::string frames = frame(3, "TIT2", latin1("Title")) + std::string(20, '\0') + frame(3, "TPE1", latin1("Hidden"));
  const Id3v2Tag t = loaded(tag(3, frames));
  EXPECT_EQ(t.title, "Title");
  EXPECT_EQ(t.artist, "");
}

TEST(Id3v2, FrameRunningPastTheEndOfTheFileKeepsEarlierFrames) {
  // Header claims a tag that reaches the end of the file exactly; the last frame's
  // declared size goes beyond it.
  std::string body =
      frame(3, "TIT2", latin1("Kept")) + "TPE1" + bigEndian(100, 4) + std::string(2, '\0') + latin1("Cut");
  std::string file = "ID3\x03" + std::string(2, '\0') + synchsafe(static_cast<std::uint32_t>(body.size())) + body;
  bool ok = false;
  const Id3v2Tag t = loaded(file, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(t.tagSize, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(t.title, "Kept");
  EXPECT_EQ(t.artist, "");
}

TEST(Id3v2, CompressedAndEncryptedFramesAreSkipped) {
  const std::string fallback = frame(3, "TIT1", latin1("Group"));
  EXPECT_EQ(loaded(tag(3, frame(3, "TIT2", latin1("zlib"), 0x80) + fallback)).title, "Group");
  EXPECT_EQ(loaded(tag(3, frame(3, "TIT2", latin1("enc"), 0x40) + fallback)).title, "Group");
  const std::string fallback4 = frame(4, "TIT1", latin1("Group"));
  EXPECT_EQ(loaded(tag(4, frame(4, "TIT2", latin1("zlib"), 0x08 | 0x01) + fallback4)).title, "Group");
  EXPECT_EQ(loaded(tag(4, frame(4, "TIT2", latin1("enc"), 0x04) + fallback4)).title, "Group");
}

TEST(Id3v2, Version24FrameFlagsThatChangeTheContent) {
  // Data length indicator: four bytes before the content.
  EXPECT_EQ(loaded(tag(4, frame(4, "TIT2", synchsafe(6) + latin1("Title"), 0x01))).title, "Title");
  // Unsynchronised frame: FF FE became FF 00 FE.
  const std::string unsynced("\x01\xFF\x00\xFEH\x00i\x00", 8);
  EXPECT_EQ(loaded(tag(4, frame(4, "TIT2", unsynced, 0x02))).title, "Hi");
  // The tag header's unsynchronisation flag applies to every frame.
  EXPECT_EQ(loaded(tag(4, frame(4, "TIT2", unsynced), 0x80)).title, "Hi");
  // Grouping identity: one byte before the content.
  EXPECT_EQ(loaded(tag(4, frame(4, "TIT2", "\x07" + latin1("Grouped"), 0x40))).title, "Grouped");
  EXPECT_EQ(loaded(tag(3, frame(3, "TIT2", "\x07" + latin1("Grouped"), 0x20))).title, "Grouped");
}

TEST(Id3v2, ExtendedHeaderIsSkipped) {
  // Version 2.4: synchsafe size counting itself, here 6 bytes.
  const std::string ext4 = synchsafe(6) + "\x01" + std::string(1, '\0');
  EXPECT_EQ(loaded(tag(4, ext4 + frame(4, "TIT2", utf8("Title")), 0x40)).title, "Title");
  // Version 2.3: size without itself, 6 bytes (flags and padding size) follow.
  const std::string ext3 = bigEndian(6, 4) + std::string(6, '\0');
  EXPECT_EQ(loaded(tag(3, ext3 + frame(3, "TIT2", latin1("Title")), 0x40)).title, "Title");
}

TEST(Id3v2, ManyTinyFramesAreCapped) {
  // 70 000 empty frames before the title: the reader gives up long before the title and
  // the tag size stays known.
  std::string frames;
  const std::string empty = frame(3, "TXXX", "");
  frames.reserve(empty.size() * 70000 + 32);
  for (int i = 0; i < 70000; ++i) frames += empty;
  frames += frame(3, "TIT2", latin1("Far away"));
  const Id3v2Tag t = loaded(tag(3, frames));
  EXPECT_TRUE(t.tagPresent);
  EXPECT_GT(t.tagSize, 700000);
  EXPECT_EQ(t.title, "");
}

TEST(Id3v2, ReloadForgetsThePreviousTag) {
  test::ScratchDir dir;
  test::writeFile(dir.file("a.mp3"), tag(3, frame(3, "TIT2", latin1("A")) + frame(3, "TRCK", latin1("5"))));
  test::writeFile(dir.file("b.mp3"), std::string(100, '\xFF'));
  Id3v2Tag t;
  ASSERT_TRUE(t.load(dir.file("a.mp3")));
  EXPECT_EQ(t.trackNumber, 5);
  ASSERT_TRUE(t.load(dir.file("b.mp3")));
  EXPECT_FALSE(t.tagPresent);
  EXPECT_EQ(t.tagVersion, 0);
  EXPECT_EQ(t.tagSize, 0);
  EXPECT_EQ(t.title, "");
  EXPECT_EQ(t.trackText, "");
  EXPECT_EQ(t.trackNumber, 0);
}

TEST(Id3v2, TagsWrittenByLame) {
  Id3v2Tag t;
  ASSERT_TRUE(t.load(test::fixture("id3v2/lame_v23_ascii.mp3")));
  EXPECT_TRUE(t.tagPresent);
  EXPECT_EQ(t.tagVersion, 3);
  EXPECT_EQ(t.tagSize, 285);
  EXPECT_EQ(t.title, "Morning Song");
  EXPECT_EQ(t.artist, "The Band");
  EXPECT_EQ(t.album, "First Album");
  EXPECT_EQ(t.year, "2001");
  EXPECT_EQ(t.comment, "Made with care");
  EXPECT_EQ(t.trackText, "7/12");
  EXPECT_EQ(t.trackNumber, 7);
  EXPECT_EQ(t.genre, "Rock");
  // The audio starts right after the tag.
  const std::string bytes = test::readFile(test::fixture("id3v2/lame_v23_ascii.mp3"));
  EXPECT_EQ(static_cast<unsigned char>(bytes[static_cast<std::size_t>(t.tagSize)]), 0xFF);

  ASSERT_TRUE(t.load(test::fixture("id3v2/lame_v23_utf16.mp3")));
  EXPECT_EQ(t.title, "Caf\xC3\xA9 \xC3\xBF \xF0\x9D\x84\x9E");
  EXPECT_EQ(t.artist, "Bj\xC3\xB6rk");
  EXPECT_EQ(t.comment,
            "\xC3\x9Cn\xC3\xAF"
            "code comment");
  EXPECT_EQ(t.trackNumber, 3);

  ASSERT_TRUE(t.load(test::fixture("id3v2/lame_v23_latin1.mp3")));
  EXPECT_EQ(t.title, "Caf\xC3\xA9");
  EXPECT_EQ(t.artist, "Bj\xC3\xB6rk");

  ASSERT_TRUE(t.load(test::fixture("id3v2/lame_v1_and_v2.mp3")));
  EXPECT_EQ(t.title, "Both Tags");
  EXPECT_EQ(t.trackNumber, 9);

  ASSERT_TRUE(t.load(test::fixture("id3v1/lame_v11.mp3")));
  EXPECT_FALSE(t.tagPresent);
}

TEST(Id3v2, Version24TagWrittenByFfmpeg) {
  Id3v2Tag t;
  ASSERT_TRUE(t.load(test::fixture("id3v2/ffmpeg_v24_utf8.mp3")));
  EXPECT_EQ(t.tagVersion, 4);
  EXPECT_EQ(t.tagSize, 417);
  EXPECT_EQ(t.title, "Caf\xC3\xA9 \xF0\x9D\x84\x9E");
  EXPECT_EQ(t.artist, "Bj\xC3\xB6rk");
  EXPECT_EQ(t.album, "Homogenic");
  EXPECT_EQ(t.composer, "J\xC3\xBCrgen Kompo");
  EXPECT_EQ(t.trackNumber, 4);
  EXPECT_EQ(t.year, "1997");
  EXPECT_EQ(t.genre, "Rock");
  EXPECT_EQ(t.comment, "");  // the comment went into a user text frame
}

}  // namespace
}  // namespace scorch
