#include "readers/flacfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le32;
using test::vorbisComments;

std::string blockHeader(std::uint8_t type, std::uint32_t length, bool last) {
  std::string h;
  h += static_cast<char>(type | (last ? 0x80 : 0));
  h += static_cast<char>((length >> 16) & 0xFF);
  h += static_cast<char>((length >> 8) & 0xFF);
  h += static_cast<char>(length & 0xFF);
  return h;
}

// "fLaC" and a STREAMINFO block: 42 bytes.
std::string streamInfo(std::uint32_t rate, unsigned channels, unsigned bits, std::uint64_t samples, bool last) {
  std::string s = "fLaC" + blockHeader(0, 34, last) + std::string(10, '\x10');
  const std::uint64_t packed = (std::uint64_t{rate} << 44) | (std::uint64_t{channels - 1} << 41) |
                               (std::uint64_t{bits - 1} << 36) | (samples & 0xFFFFFFFFFULL);
  for (int i = 7; i >= 0; --i) s += static_cast<char>((packed >> (8 * i)) & 0xFF);
  return s + std::string(16, '\xAA');  // MD5
}

std::string block(std::uint8_t type, const std::string& body, bool last) {
  return blockHeader(type, static_cast<std::uint32_t>(body.size()), last) + body;
}

FlacFile loaded(const std::string& bytes, bool* result = nullptr) {
  FlacFile flac;
  MemorySource src(bytes);
  const bool ok = flac.load(src);
  if (result) *result = ok;
  return flac;
}

TEST(FlacFile, FixturesMadeByFlac) {
  struct Case {
    const char* file;
    std::int32_t rate;
    int channels;
    int bits;
    std::int64_t samples;
    const char* title;
  };
  const Case cases[] = {
      {"flacfile/stereo-tagged.flac", 44100, 2, 16, 22050, "Caf\xC3\xA9 au lait"},
      {"flacfile/hires-96k-24bit.flac", 96000, 2, 24, 24000, ""},
      {"flacfile/mono.flac", 22050, 1, 16, 6615, "Mono"},
  };
  for (const auto& c : cases) {
    const std::string path = test::fixture(c.file);
    FlacFile flac;
    ASSERT_TRUE(flac.load(path)) << c.file;
    EXPECT_TRUE(flac.isValid()) << c.file;
    EXPECT_EQ(flac.sampleRate, c.rate) << c.file;
    EXPECT_EQ(flac.channelCount, c.channels) << c.file;
    EXPECT_EQ(flac.bitsPerSample, c.bits) << c.file;
    EXPECT_EQ(flac.sampleCount, c.samples) << c.file;
    EXPECT_DOUBLE_EQ(flac.lengthSeconds(), static_cast<double>(c.samples) / c.rate) << c.file;
    EXPECT_EQ(flac.fileSize, static_cast<std::int64_t>(std::filesystem::file_size(path))) << c.file;
    EXPECT_EQ(flac.vorbisComments.vendor, "reference libFLAC 1.4.2 20221022") << c.file;
    EXPECT_EQ(flac.vorbisComments.valueOf("Title"), c.title) << c.file;
  }
  FlacFile flac;
  ASSERT_TRUE(flac.load(test::fixture("flacfile/stereo-tagged.flac")));
  EXPECT_EQ(flac.vorbisComments.commentCount, 4u);
  EXPECT_EQ(flac.vorbisComments.valueOf("artist"), "Test Artist");
  EXPECT_EQ(flac.vorbisComments.valueOf("ALBUM"), "Test Album");
  EXPECT_EQ(flac.vorbisComments.valueOf("TrackNumber"), "3/12");
}

TEST(FlacFile, StreamInfoValues) {
  struct Case {
    const char* what;
    std::uint32_t rate;
    unsigned channels;
    unsigned bits;
    std::uint64_t samples;
    bool valid;
    double seconds;
  };
  const Case cases[] = {
      {"four minutes of CD audio", 44100, 2, 16, 10584000, true, 240.0},
      {"8 bits per sample", 44100, 2, 8, 441000, true, 10.0},
      {"32 bits, 8 channels", 48000, 8, 32, 48000, true, 1.0},
      {"largest rate", 0xFFFFF, 2, 16, 0xFFFFF, true, 1.0},
      // The whole 36-bit count: 2^32 + 44100 samples.
      {"more than 2^32 samples", 44100, 2, 16, 0x100000000ULL + 44100, true, (4294967296.0 + 44100) / 44100},
      {"no samples", 44100, 2, 16, 0, false, 0.0},
      {"no sample rate", 0, 2, 16, 44100, false, 0.0},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const FlacFile flac = loaded(streamInfo(c.rate, c.channels, c.bits, c.samples, true), &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(flac.sampleRate, static_cast<std::int32_t>(c.rate)) << c.what;
    EXPECT_EQ(flac.channelCount, c.channels) << c.what;
    EXPECT_EQ(flac.bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(flac.sampleCount, static_cast<std::int64_t>(c.samples)) << c.what;
    EXPECT_EQ(flac.fileSize, 42) << c.what;
    EXPECT_EQ(flac.isValid(), c.valid) << c.what;
    EXPECT_DOUBLE_EQ(flac.lengthSeconds(), c.seconds) << c.what;
  }
}

TEST(FlacFile, NotFlac) {
  const std::string good = streamInfo(44100, 2, 16, 441000, true);
  bool ok = true;
  // An ID3v2 tag in front of "fLaC" is stepped over, as decoders step over it; bytes of no
  // tag in front are not.
  FlacFile flac = loaded(std::string("ID3\x03\0\0\0\0\0\x0A", 10) + std::string(10, '\0') + good, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(flac.isValid());
  EXPECT_EQ(flac.lengthSeconds(), 10.0);
  EXPECT_TRUE(flac.id3v2Tag.tagPresent);
  flac = loaded(std::string(20, '\0') + good, &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(flac.isValid());
  EXPECT_EQ(flac.lengthSeconds(), 0.0);

  flac = loaded(good.substr(0, 41), &ok);  // too short
  EXPECT_FALSE(ok);
  EXPECT_FALSE(flac.isValid());
  std::string lower = good;
  lower.replace(0, 4, "flac");
  loaded(lower, &ok);
  EXPECT_FALSE(ok);
  loaded("", &ok);
  EXPECT_FALSE(ok);
}

TEST(FlacFile, WalksTheBlocksToTheComments) {
  const std::string comments = vorbisComments("vendor", {"TITLE=Song", "ARTIST=Band"});
  // STREAMINFO, a seek table, 200 000 bytes of padding, an application block, the comments.
  const std::string f = streamInfo(44100, 2, 16, 441000, false) + block(3, std::string(18, '\0'), false) +
                        block(1, std::string(200000, '\0'), false) + block(2, "APPLxxxx", false) +
                        block(4, comments, true) + std::string(1000, '\xFF');
  MemorySource src(f);
  FlacFile flac;
  EXPECT_TRUE(flac.load(src));
  EXPECT_EQ(flac.vorbisComments.valueOf("title"), "Song");
  EXPECT_EQ(flac.vorbisComments.valueOf("artist"), "Band");
  // Blocks are skipped without reading them.
  EXPECT_EQ(src.bytesRead(), 42u + 4 * 4 + comments.size());

  // With STREAMINFO flagged as the last block no comment block is looked for.
  const FlacFile last = loaded(streamInfo(44100, 2, 16, 441000, true) + block(4, comments, true));
  EXPECT_EQ(last.vorbisComments.commentCount, 0u);
  EXPECT_EQ(last.vorbisComments.valueOf("title"), "");

  // No comment block before the last block: still loads.
  bool ok = false;
  const FlacFile none = loaded(streamInfo(44100, 2, 16, 441000, false) + block(1, std::string(10, '\0'), true), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(none.isValid());
}

TEST(FlacFile, DamagedChainFailsButKeepsTheStreamInfo) {
  struct Case {
    const char* what;
    std::string tail;
  };
  std::string countTooLarge;
  le32(countTooLarge, 1);
  countTooLarge += "v";
  le32(countTooLarge, 1000000);
  const Case cases[] = {
      {"chain runs past the end", block(1, std::string(100, '\0'), false)},  // no further header
      {"header cut short", std::string("\x01\x00", 2)},
      {"nothing after a non-last STREAMINFO", ""},
      {"comment entry count cannot fit", blockHeader(4, 9, true) + countTooLarge},
      {"comment entry longer than the file", block(4, vorbisComments("v", {"A=1"}), true).substr(0, 17)},
  };
  for (const auto& c : cases) {
    bool ok = true;
    const FlacFile flac = loaded(streamInfo(44100, 2, 16, 441000, false) + c.tail, &ok);
    EXPECT_FALSE(ok) << c.what;
    EXPECT_TRUE(flac.isValid()) << c.what;
    EXPECT_DOUBLE_EQ(flac.lengthSeconds(), 10.0) << c.what;
  }
  const FlacFile flac = loaded(streamInfo(44100, 2, 16, 441000, false) + blockHeader(4, 9, true) + countTooLarge);
  EXPECT_EQ(flac.vorbisComments.vendor, "v");
}

TEST(FlacFile, HostileChainsStayBounded) {
  // 100 000 empty blocks, none flagged last: the walk stops after a bounded read and the
  // file still loads on its STREAMINFO.
  std::string f = streamInfo(44100, 2, 16, 441000, false);
  for (int i = 0; i < 100000; ++i) f += blockHeader(1, 0, false);
  MemorySource src(f);
  FlacFile flac;
  EXPECT_TRUE(flac.load(src));
  EXPECT_TRUE(flac.isValid());
  EXPECT_LE(src.bytesRead(), FlacFile::kMaxHeadBytes);

  // A comment block of 1 MB: only its first entries are read.
  std::vector<std::string> entries;
  for (int i = 0; i < 5000; ++i) entries.push_back("NAME" + std::to_string(i) + "=" + std::string(200, 'v'));
  const std::string big = streamInfo(44100, 2, 16, 441000, false) + block(4, vorbisComments("v", entries), true);
  MemorySource bigSrc(big);
  EXPECT_TRUE(flac.load(bigSrc));
  EXPECT_LE(bigSrc.bytesRead(), FlacFile::kMaxHeadBytes);
  EXPECT_EQ(flac.vorbisComments.commentCount, 5000u);
  EXPECT_EQ(flac.vorbisComments.valueOf("NAME0"), std::string(200, 'v'));
  EXPECT_EQ(flac.vorbisComments.indexOf("NAME4999"), -1);
}

TEST(FlacFile, EveryLoadStartsEmpty) {
  FlacFile flac;
  ASSERT_TRUE(flac.load(*std::make_unique<MemorySource>(streamInfo(44100, 2, 16, 441000, false) +
                                                        block(4, vorbisComments("v", {"TITLE=x"}), true))));
  ASSERT_EQ(flac.vorbisComments.valueOf("TITLE"), "x");
  flac.id3v1Tag.tagPresent = true;
  flac.id3v1Tag.title = "old";
  flac.id3v2Tag.tagPresent = true;
  flac.id3v2Tag.tagSize = 100;
  const std::string plain = streamInfo(48000, 1, 16, 48000, true);
  MemorySource src(plain);
  ASSERT_TRUE(flac.load(src));
  EXPECT_EQ(flac.vorbisComments.valueOf("TITLE"), "");
  EXPECT_EQ(flac.vorbisComments.vendor, "");
  EXPECT_FALSE(flac.id3v1Tag.tagPresent);
  EXPECT_EQ(flac.id3v1Tag.title, "");
  EXPECT_FALSE(flac.id3v2Tag.tagPresent);
  EXPECT_EQ(flac.id3v2Tag.tagSize, 0);
  EXPECT_EQ(flac.channelCount, 1);

  test::ScratchDir dir;
  EXPECT_FALSE(flac.load(dir.file("missing.flac")));
  EXPECT_FALSE(flac.isValid());
  EXPECT_EQ(flac.sampleRate, 0);
  EXPECT_FALSE(flac.load(dir.path()));
}

}  // namespace
}  // namespace scorch
