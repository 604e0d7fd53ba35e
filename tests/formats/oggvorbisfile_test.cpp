#include "readers/oggvorbisfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "readers/oggpages.h"
#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le32;
using test::le64;
using test::vorbisComments;

std::string page(std::uint64_t granule, const std::string& payload, std::uint8_t headerType = 0) {
  return test::oggPage(granule, payload, headerType);
}

std::string identHeader(std::uint8_t channels, std::uint32_t rate, std::uint32_t nominal) {
  std::string h = "\x01vorbis";
  le32(h, 0);
  h += static_cast<char>(channels);
  le32(h, rate);
  le32(h, 0);
  le32(h, nominal);
  le32(h, 0);
  h += '\xB8';
  h += '\x01';
  return h;  // 30 bytes
}

std::string commentHeader(const std::string& vendor, const std::vector<std::string>& entries) {
  std::string h = "\x03vorbis" + vorbisComments(vendor, entries);
  return h + '\x01';
}

struct Stream {
  std::uint8_t channels = 2;
  std::uint32_t rate = 44100;
  std::uint32_t nominal = 128000;
  std::string vendor = "test vendor";
  std::vector<std::string> comments;
};

// The two header pages of a stream.
std::string start(const Stream& s) {
  return page(0, identHeader(s.channels, s.rate, s.nominal), 2) + page(0, commentHeader(s.vendor, s.comments));
}

// A whole file: the header pages, zero bytes, and a last page whose "OggS" lies
// `fromEnd` bytes before the end of the file of `total` bytes.
std::string file(const Stream& s, std::uint64_t granule, std::size_t total, std::size_t fromEnd) {
  const std::string head = start(s);
  const std::string last = page(granule, "x", 4);  // 29 bytes
  std::string f = head + std::string(total - head.size() - fromEnd, '\0') + last;
  f += std::string(fromEnd - last.size(), '\0');
  return f;
}

OggVorbisFile loaded(const std::string& bytes, bool* result = nullptr) {
  OggVorbisFile ogg;
  MemorySource src(bytes);
  const bool ok = ogg.load(src);
  if (result) *result = ok;
  return ogg;
}

TEST(OggVorbis, FixturesMadeByOggenc) {
  struct Case {
    const char* file;
    std::uint32_t rate;
    std::uint8_t channels;
    std::int32_t samples;
    const char* mode;
    const char* artist;
  };
  const Case cases[] = {
      {"oggvorbis/stereo-tagged.ogg", 44100, 2, 22050, "Stereo", "Test Artist"},
      {"oggvorbis/hires-96k.ogg", 96000, 2, 48000, "Stereo", ""},  // no nominal bit rate set
      {"oggvorbis/mono.ogg", 22050, 1, 6615, "Mono", "Only Performer"},
  };
  for (const auto& c : cases) {
    OggVorbisFile ogg;
    ASSERT_TRUE(ogg.load(test::fixture(c.file))) << c.file;
    EXPECT_TRUE(ogg.isValid()) << c.file;
    EXPECT_EQ(ogg.sampleRate, c.rate) << c.file;
    EXPECT_EQ(ogg.channelCount, c.channels) << c.file;
    EXPECT_EQ(ogg.sampleCount, c.samples) << c.file;
    EXPECT_DOUBLE_EQ(ogg.lengthSeconds(), static_cast<double>(c.samples) / c.rate) << c.file;
    EXPECT_EQ(ogg.channelModeText(), c.mode) << c.file;
    EXPECT_EQ(ogg.artist, c.artist) << c.file;
    EXPECT_EQ(ogg.id3v2Size, 0) << c.file;
    EXPECT_EQ(ogg.vendor, "Xiph.Org libVorbis I 20200704 (Reducing Environment)") << c.file;
    EXPECT_EQ(ogg.bitRateKbps(), static_cast<std::int32_t>(std::nearbyint(ogg.fileSize / ogg.lengthSeconds() / 125)))
        << c.file;
  }
  OggVorbisFile ogg;
  ASSERT_TRUE(ogg.load(test::fixture("oggvorbis/stereo-tagged.ogg")));
  EXPECT_EQ(ogg.fileSize,
            static_cast<std::int64_t>(std::filesystem::file_size(test::fixture("oggvorbis/stereo-tagged.ogg"))));
  EXPECT_EQ(ogg.nominalBitRateKbps, 112);
  EXPECT_EQ(ogg.title, "Caf\xC3\xA9 au lait");  // lower-case field names from oggenc
  EXPECT_EQ(ogg.album, "Test Album");
  EXPECT_EQ(ogg.trackNumber, 3);
  EXPECT_EQ(ogg.genre, "Jazz");
  EXPECT_EQ(ogg.date, "2001");
  EXPECT_EQ(ogg.comment, "made for tests");
}

TEST(OggVorbis, LengthFromTheLastGranule) {
  Stream s;
  const OggVorbisFile ogg = loaded(file(s, 4410000, 20000, 29));
  EXPECT_TRUE(ogg.isValid());
  EXPECT_EQ(ogg.sampleCount, 4410000);
  EXPECT_DOUBLE_EQ(ogg.lengthSeconds(), 100.0);
  EXPECT_EQ(ogg.bitRateKbps(), 2);  // 20000 bytes / 100 s / 125

  // Only the low 32 bits of the granule position are taken.
  EXPECT_EQ(loaded(file(s, 0x100000005ULL, 20000, 29)).sampleCount, 5);
}

TEST(OggVorbis, KeepsSampleRatesAbove16Bits) {
  Stream s;
  s.rate = 96000;
  const OggVorbisFile ogg = loaded(file(s, 9600000, 20000, 29));
  EXPECT_EQ(ogg.sampleRate, 96000u);
  EXPECT_DOUBLE_EQ(ogg.lengthSeconds(), 100.0);
}

TEST(OggVorbis, LastPageIsFoundHoweverFarItBeginsFromTheEnd) {
  Stream s;
  // Where the last page's "OggS" lies before the end of the file (bytes after the page are
  // zeros, as a tagger's appended bytes would be): at the end, far back as ffmpeg's pages
  // of 12 to 25 KB put it, and beyond what the old search of the last 12 KB reached.
  for (const std::size_t fromEnd : {29u, 4000u, 12060u, 12061u, 25000u, 40000u}) {
    const OggVorbisFile ogg = loaded(file(s, 44100, 90000, fromEnd));
    EXPECT_EQ(ogg.sampleCount, 44100) << fromEnd;
  }
  // "OggS" bytes after the page that begin no page (the header would run past the end, or
  // the checksum does not hold) are passed over.
  std::string tail = start(s) + std::string(20000, '\0') + page(44100, "x", 4);
  tail += std::string(9, '\0') + "OggS" + std::string(5, '\0');
  EXPECT_EQ(loaded(tail).sampleCount, 44100);
  std::string fake = page(88200, "y", 4);
  fake[fake.size() - 1] = 'z';  // its checksum no longer holds
  EXPECT_EQ(loaded(start(s) + std::string(20000, '\0') + page(44100, "x", 4) + fake).sampleCount, 44100);
  // A page of another stream after the last one of this stream is passed over.
  EXPECT_EQ(loaded(start(s) + std::string(20000, '\0') + page(44100, "x", 4) + test::oggPage(99999, "v", 4, 0x9999))
                .sampleCount,
            44100);
}

// ffmpeg's Ogg muxer writes pages of a second of audio: at a high quality setting more than
// 12 KB each, so the last page begins further from the end than the old search looked.
TEST(OggVorbis, LengthOfFilesFfmpegWrites) {
  test::ScratchDir dir;
  const std::string wav = dir.file("noise.wav");
  const std::string ogg = dir.file("ffmpeg.ogg");
  std::string out;
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "3.98", "whitenoise",
                       "vol", "0.3"},
                      &out),
            0)
      << out;
  ASSERT_EQ(
      test::run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", wav, "-c:a", "libvorbis", "-q:a", "8", ogg}, &out), 0)
      << out;
  // The fixture shows the fault: its last page begins more than 12 KB before the end.
  const std::string bytes = test::readFile(ogg);
  ASSERT_GT(bytes.size() - bytes.rfind("OggS"), 12060u);
  // What ffmpeg decodes, in sample frames.
  ASSERT_EQ(test::run({"ffmpeg", "-nostdin", "-v", "error", "-i", ogg, "-f", "s16le", "-"}, &out), 0);
  const auto decoded = static_cast<std::int32_t>(out.size() / 4);
  EXPECT_EQ(decoded, 175518);  // 3.98 s
  OggVorbisFile vorbis;
  ASSERT_TRUE(vorbis.load(ogg));
  EXPECT_EQ(vorbis.sampleCount, decoded);
  EXPECT_TRUE(vorbis.isValid());
}

TEST(OggVorbis, NoLastPageFallsBackToTheNominalBitRate) {
  Stream s;
  const std::string head = start(s);
  const std::string f = head + std::string(1600000 - head.size(), '\0');
  const OggVorbisFile ogg = loaded(f);
  EXPECT_EQ(ogg.sampleCount, 0);
  EXPECT_EQ(ogg.nominalBitRateKbps, 128);
  EXPECT_DOUBLE_EQ(ogg.lengthSeconds(), 100.0);
  EXPECT_TRUE(ogg.isValid());

  s.channels = 1;
  const std::string monoHead = start(s);
  // The fallback divides by the channel count: a mono file counts twice as long.
  EXPECT_DOUBLE_EQ(loaded(monoHead + std::string(1600000 - monoHead.size(), '\0')).lengthSeconds(), 200.0);
}

TEST(OggVorbis, NominalBitRateRoundsToNearestEven) {
  struct Case {
    std::uint32_t nominal;
    std::uint16_t kbps;
  };
  const Case cases[] = {{128000, 128}, {128500, 128},    {129500, 130},       {127499, 127}, {1500, 2},
                        {500, 0},      {0xFFFFFFFFu, 0}, {0x7FFFFFFFu, 50332}};  // 2147484 wraps to 16 bits
  for (const auto& c : cases) {
    Stream s;
    s.nominal = c.nominal;
    EXPECT_EQ(loaded(file(s, 44100, 20000, 29)).nominalBitRateKbps, c.kbps) << c.nominal;
  }
}

TEST(OggVorbis, CommentFields) {
  Stream s;
  s.vendor = "TITLE=from the vendor entry";
  s.comments = {"ARTIST=",
                "performer=The Performer",
                "Album=  Spaced  ",
                "TITLE=first",
                "TITLE=second",
                "DESCRIPTION=described",
                "no equals sign",
                "second without",
                "\x01\x02GENRE=Rock\x01",
                "DATE=Caf\xE9 1999",
                "TRACKNUMBER=3/12"};
  const OggVorbisFile ogg = loaded(file(s, 44100, 20000, 29));
  EXPECT_EQ(ogg.artist, "The Performer");   // ARTIST empty: PERFORMER
  EXPECT_EQ(ogg.album, "Spaced");           // value trimmed
  EXPECT_EQ(ogg.title, "first");            // the first entry of a name counts
  EXPECT_EQ(ogg.comment, "described");      // COMMENT empty: DESCRIPTION
  EXPECT_EQ(ogg.vendor, "no equals sign");  // the first entry without "="
  EXPECT_EQ(ogg.genre, "Rock");             // control characters trimmed
  EXPECT_EQ(ogg.date, "Café 1999");         // bytes that are not UTF-8 are Windows-1252
  EXPECT_EQ(ogg.trackNumber, 3);

  s.comments = {"ARTIST=Artist", "PERFORMER=Performer", "COMMENT=c", "DESCRIPTION=d", "TITLE=\xF0\x9F\x8E\xB5"};
  const OggVorbisFile both = loaded(file(s, 44100, 20000, 29));
  EXPECT_EQ(both.artist, "Artist");
  EXPECT_EQ(both.comment, "c");
  EXPECT_EQ(both.title, "\xF0\x9F\x8E\xB5");  // a four-byte sequence gives its character
  EXPECT_EQ(both.vendor, "");                 // the vendor entry held "="
}

TEST(OggVorbis, LongEntriesAreReadWhole) {
  Stream s;
  const std::string value(3000, 'v');
  // A long entry of another name (a picture) is stepped over; the fields are read whole.
  s.comments = {"METADATA_BLOCK_PICTURE=" + std::string(20000, 'p'), "TITLE=" + value, "ALBUM=after"};
  const std::string bytes = file(s, 44100, 60000, 29);
  MemorySource source(bytes);
  OggVorbisFile ogg;
  ASSERT_TRUE(ogg.load(source));
  EXPECT_EQ(ogg.title, value);
  EXPECT_EQ(ogg.album, "after");  // the next entry is found after the whole long one
  EXPECT_LT(source.bytesRead(), 12000u);
}

TEST(OggVorbis, TrackNumberKeepsItsLowEightBits) {
  const std::pair<const char*, int> cases[] = {{"3/12", 3}, {"300", 44}, {"12", 12},    {"x", 0},
                                               {"", 0},     {"7x", 0},   {"256/300", 0}};
  for (const auto& [text, number] : cases) {
    Stream s;
    s.comments = {std::string("TRACKNUMBER=") + text};
    EXPECT_EQ(loaded(file(s, 44100, 20000, 29)).trackNumber, number) << text;
  }
}

TEST(OggVorbis, Id3v2TagInFront) {
  Stream s;
  s.comments = {"TITLE=t"};
  const std::string stream = file(s, 441000, 20000, 29);
  std::string tag = std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + std::string(257, '\0');
  OggVorbisFile ogg = loaded(tag + stream);
  EXPECT_EQ(ogg.id3v2Size, 267);
  EXPECT_EQ(ogg.title, "t");
  EXPECT_DOUBLE_EQ(ogg.lengthSeconds(), 10.0);
  EXPECT_EQ(ogg.bitRateKbps(), 16);  // (20267 - 267) bytes / 10 s / 125

  tag[5] = 0x10;  // footer flag: 10 bytes more
  ogg = loaded(tag + std::string(10, '\0') + stream);
  EXPECT_EQ(ogg.id3v2Size, 277);
  EXPECT_EQ(ogg.title, "t");

  // A tag size past the end of the file counts as no tag, and then no Ogg page is found.
  bool ok = true;
  std::string big = std::string("ID3\x03\x00\x00\x7F\x7F\x7F\x7F", 10) + stream;
  ogg = loaded(big, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ogg.id3v2Size, 0);
}

TEST(OggVorbis, NotOggOrNotVorbis) {
  Stream s;
  const std::string good = file(s, 44100, 20000, 29);
  bool ok = true;
  std::string notOgg = good;
  notOgg[0] = 'o';
  OggVorbisFile ogg = loaded(notOgg, &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(ogg.isValid());
  EXPECT_EQ(ogg.fileSize, 0);  // values stay empty
  EXPECT_EQ(ogg.channelModeText(), "Unknown");

  std::string notVorbis = good;
  notVorbis.replace(28, 7,
                    "\x01"
                    "theora");
  ogg = loaded(notVorbis, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ogg.sampleRate, 0u);

  loaded("", &ok);
  EXPECT_FALSE(ok);
  loaded("OggS", &ok);
  EXPECT_FALSE(ok);
}

TEST(OggVorbis, NoCommentHeaderStillLoads) {
  Stream s;
  const std::string f = page(0, identHeader(2, 44100, 128000), 2) + page(0, "\x05vorbis setup") +
                        std::string(20000, '\0') + page(44100, "x", 4);
  bool ok = false;
  const OggVorbisFile ogg = loaded(f, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ogg.isValid());
  EXPECT_EQ(ogg.title, "");
  EXPECT_EQ(ogg.vendor, "");

  // A file that ends right after the identification header.
  const OggVorbisFile cut = loaded(page(0, identHeader(2, 44100, 128000), 2), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(cut.sampleCount, 0);
  EXPECT_FALSE(cut.isValid());  // 58 bytes at 128 kbit/s last far less than 0.1 s
}

TEST(OggVorbis, Validity) {
  struct Case {
    const char* what;
    std::uint8_t channels;
    std::uint32_t rate;
    std::uint64_t granule;
    bool valid;
    const char* mode;
  };
  const Case cases[] = {
      {"stereo", 2, 44100, 44100, true, "Stereo"},         {"mono", 1, 44100, 44100, true, "Mono"},
      {"six channels", 6, 44100, 44100, false, "Unknown"}, {"no channels", 0, 44100, 44100, false, "Unknown"},
      {"no sample rate", 2, 0, 44100, false, "Stereo"},    {"exactly 0.1 s", 2, 44100, 4410, false, "Stereo"},
      {"just over 0.1 s", 2, 44100, 4411, true, "Stereo"},
  };
  for (const auto& c : cases) {
    Stream s;
    s.channels = c.channels;
    s.rate = c.rate;
    const OggVorbisFile ogg = loaded(file(s, c.granule, 20000, 29));
    EXPECT_EQ(ogg.isValid(), c.valid) << c.what;
    EXPECT_EQ(ogg.channelModeText(), c.mode) << c.what;
  }
}

TEST(OggVorbis, HostileCommentCountsStayBounded) {
  // A comment header that claims 2^32-1 empty entries, in a large file: the walk stops
  // after reading a bounded amount, and the last-page search reads only the tail.
  std::string head = page(0, identHeader(2, 44100, 128000), 2);
  std::string comment = "\x03vorbis";
  le32(comment, 0);
  le32(comment, 0xFFFFFFFFu);
  head += page(0, comment);
  const std::string f = head + std::string(4 * 1024 * 1024, '\0') + page(441000, "x", 4);
  MemorySource src(f);
  OggVorbisFile ogg;
  EXPECT_TRUE(ogg.load(src));
  EXPECT_DOUBLE_EQ(ogg.lengthSeconds(), 10.0);
  EXPECT_LE(src.bytesRead(), OggVorbisFile::kMaxHeadBytes + kOggFirstTailBytes);

  // Entry lengths that jump past the end stop the walk.
  std::string jump = "\x03vorbis";
  le32(jump, 0xFFFFFFF0u);
  const std::string g =
      page(0, identHeader(2, 44100, 128000), 2) + page(0, jump) + std::string(1000, '\0') + page(44100, "x", 4);
  EXPECT_TRUE(loaded(g).isValid());
}

TEST(OggVorbis, CommentPacketAcrossPages) {
  // A comment packet of two pages: the first page's lacing values are all 255, so the
  // packet goes on in the next page (flagged as a continuation). The TITLE entry is split
  // by the page boundary, and a long entry before it is stepped over by its length.
  std::string packet = "\x03vorbis";
  le32(packet, 6);
  packet += "vendor";
  le32(packet, 2);
  le32(packet, 475);
  packet += "METADATA_BLOCK_PICTURE=" + std::string(475 - 23, 'A');
  le32(packet, 18);
  packet += "TITLE=Across Pages";
  ASSERT_GT(packet.size(), 510u);
  std::string open = "OggS";
  open += '\0';
  open += '\0';
  le64(open, 0);
  le32(open, 0x1234);
  le32(open, 1);
  le32(open, 0);
  open += '\x02';
  open += "\xFF\xFF";
  open += packet.substr(0, 510);
  const std::string head = page(0, identHeader(2, 44100, 128000), 2) + open + page(0, packet.substr(510), 1);
  const std::string f = head + page(0, "\x05vorbis setup") + std::string(20000, '\0') + page(44100, "x", 4);
  MemorySource src(f);
  OggVorbisFile ogg;
  ASSERT_TRUE(ogg.load(src));
  EXPECT_EQ(ogg.vendor, "vendor");
  EXPECT_EQ(ogg.title, "Across Pages");
  // Without the continuation flag the second page starts a new packet: the first one ends
  // with the first page, inside the TITLE entry.
  std::string cut = f;
  cut[head.size() - page(0, packet.substr(510), 1).size() + 5] = '\0';  // its header type
  const OggVorbisFile ended = loaded(cut);
  EXPECT_EQ(ended.title, "");
  EXPECT_EQ(ended.vendor, "vendor");
}

TEST(OggVorbis, LoadFileReportsFilesThatCannotBeOpened) {
  test::ScratchDir dir;
  OggVorbisFile ogg;
  EXPECT_THROW(ogg.load(dir.file("missing.ogg")), FileError);
  EXPECT_THROW(ogg.load(dir.path()), FileError);
  try {
    ogg.load(dir.file("missing.ogg"));
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.ogg"), std::string::npos);
  }
  // A failed open leaves no values of an earlier file behind.
  ASSERT_TRUE(ogg.load(test::fixture("oggvorbis/stereo-tagged.ogg")));
  EXPECT_THROW(ogg.load(dir.file("missing.ogg")), FileError);
  EXPECT_EQ(ogg.title, "");
  EXPECT_EQ(ogg.sampleCount, 0);
}

}  // namespace
}  // namespace scorch
