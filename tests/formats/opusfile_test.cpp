#include "readers/opusfile.h"

#include <gtest/gtest.h>

#include "readers/oggpages.h"
#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le32;
using test::le64;
using test::oggPage;

std::string opusHead(std::uint8_t version, std::uint8_t channels, std::uint16_t preSkip, std::uint32_t inputRate) {
  std::string h = "OpusHead";
  h += static_cast<char>(version);
  h += static_cast<char>(channels);
  test::le16(h, preSkip);
  le32(h, inputRate);
  test::le16(h, 0);  // output gain
  h += '\0';         // mapping family 0: mono or stereo
  return h;
}

std::string opusTags(const std::vector<std::string>& entries) {
  return "OpusTags" + test::vorbisComments("test vendor", entries);
}

// A stream: the two header pages, an audio page, and a last page of granule `granule`.
std::string stream(std::uint64_t granule, std::uint16_t preSkip = 312, const std::vector<std::string>& tags = {},
                   std::uint8_t channels = 2) {
  return oggPage(0, opusHead(1, channels, preSkip, 44100), 2) + oggPage(0, opusTags(tags), 0, 0x1234, 1) +
         oggPage(granule / 2, std::string(300, 'a'), 0, 0x1234, 2) +
         oggPage(granule, std::string(200, 'b'), 4, 0x1234, 3);
}

OpusFile loaded(const std::string& bytes, bool* result = nullptr) {
  OpusFile opus;
  MemorySource src(bytes);
  const bool ok = opus.load(src);
  if (result) *result = ok;
  return opus;
}

// Files written by opusenc and ffmpeg: the length is what ffmpeg decodes, to the sample.
TEST(OpusFile, FixturesMadeByOpusencAndFfmpeg) {
  struct Case {
    const char* file;
    std::uint8_t channels;
    std::uint16_t preSkip;
    std::uint32_t inputRate;
    std::int64_t samples;
    const char* title;
    const char* artist;
  };
  const Case cases[] = {
      {"opus/opusenc-tagged.opus", 2, 312, 44100, 24000, "Opus Title", "Opus Artist"},
      {"opus/opusenc-mono.opus", 1, 312, 48000, 14400, "", ""},
      {"opus/ffmpeg.opus", 2, 312, 48000, 24000, "Ffmpeg Title", "Ffmpeg Artist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::fixture(c.file);
    const auto source = FileSource::openOrThrow(path);
    OpusFile opus;
    ASSERT_TRUE(opus.load(*source));
    EXPECT_TRUE(opus.isValid());
    EXPECT_EQ(opus.channelCount, c.channels);
    EXPECT_EQ(opus.preSkip, c.preSkip);
    EXPECT_EQ(opus.inputSampleRate, c.inputRate);
    EXPECT_EQ(opus.sampleCount, c.samples);
    EXPECT_EQ(opus.sampleCount, test::ffmpegFrames(path));
    EXPECT_EQ(opus.lastGranule, static_cast<std::uint64_t>(c.samples) + c.preSkip);
    EXPECT_DOUBLE_EQ(opus.lengthSeconds(), static_cast<double>(c.samples) / 48000);
    EXPECT_TRUE(opus.tagsFound);
    EXPECT_EQ(opus.comments.valueOf("TITLE"), c.title);
    EXPECT_EQ(opus.comments.valueOf("ARTIST"), c.artist);
  }
  const auto source = FileSource::openOrThrow(test::fixture("opus/opusenc-tagged.opus"));
  OpusFile opus;
  ASSERT_TRUE(opus.load(*source));
  EXPECT_EQ(opus.comments.valueOf("ALBUM"), "Opus Album");
  EXPECT_EQ(opus.comments.valueOf("TRACKNUMBER"), "4/9");
  EXPECT_EQ(opus.comments.vendor.substr(0, 6), "libopu");
}

TEST(OpusFile, LengthIsTheLastGranuleLessThePreSkip) {
  struct Case {
    std::uint64_t granule;
    std::uint16_t preSkip;
    std::int64_t samples;
  };
  const Case cases[] = {{480312, 312, 480000}, {480000, 0, 480000}, {3840, 3840, 0}, {100, 312, 0}};
  for (const Case& c : cases) {
    const OpusFile opus = loaded(stream(c.granule, c.preSkip));
    EXPECT_EQ(opus.sampleCount, c.samples) << c.granule;
    EXPECT_EQ(opus.isValid(), c.samples > 0) << c.granule;
  }
  EXPECT_DOUBLE_EQ(loaded(stream(480312)).lengthSeconds(), 10.0);
}

TEST(OpusFile, HeadersItKnowsAndRefuses) {
  bool ok = false;
  // Version 1 of the header is read; another major version (the high four bits) is not.
  EXPECT_TRUE(loaded(stream(48312), &ok).isValid());
  EXPECT_TRUE(ok);
  std::string newer = oggPage(0, opusHead(0x10, 2, 312, 48000), 2) + oggPage(48312, "x", 4);
  EXPECT_FALSE(loaded(newer, &ok).isValid());
  EXPECT_FALSE(ok);
  // Not Opus at all, a head cut short, nothing.
  EXPECT_FALSE(loaded(oggPage(0, "\x01vorbis" + std::string(23, '\0'), 2), &ok).isValid());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(loaded(oggPage(0, "OpusHead\x01\x02", 2), &ok).isValid());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(loaded("", &ok).isValid());
  EXPECT_FALSE(ok);
  // Headers without audio pages: loaded, not usable.
  const OpusFile headersOnly =
      loaded(oggPage(0, opusHead(1, 2, 312, 48000), 2) + oggPage(0, opusTags({"TITLE=t"}), 0, 0x1234, 1), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(headersOnly.isValid());
  EXPECT_EQ(headersOnly.comments.valueOf("TITLE"), "t");
  // An ID3v2 tag in front of the stream is stepped over.
  const OpusFile tagged = loaded(test::emptyId3v2Tag(300) + stream(48312), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(tagged.sampleCount, 48000);
}

TEST(OpusFile, TagsAcrossPagesAndStreamsInterleaved) {
  // OpusTags with a picture of 900 bytes before the title: the packet spans three pages.
  std::string tags = opusTags({"METADATA_BLOCK_PICTURE=" + std::string(900, 'P'), "TITLE=After The Picture"});
  const std::size_t first = 255 * 2;
  const std::size_t second = 255;
  std::string f = oggPage(0, opusHead(1, 2, 312, 48000), 2);
  f += test::oggPageOfPackets(0, {}, 0, 0x1234, 1);  // a page of no segment at all
  f += oggPage(0, tags.substr(0, first), 0, 0x1234, 1, false);
  // A page of another stream multiplexed in between is stepped over.
  f += oggPage(0, "other stream", 2, 0x9999);
  f += oggPage(0, tags.substr(first, second), 1, 0x1234, 2, false);
  f += oggPage(0, tags.substr(first + second), 1, 0x1234, 3);
  f += oggPage(96312, std::string(100, 'a'), 4, 0x1234, 4);
  f += oggPage(555555, "other stream ends", 4, 0x9999);  // after this stream's last page
  const OpusFile opus = loaded(f);
  EXPECT_EQ(opus.comments.valueOf("TITLE"), "After The Picture");
  EXPECT_EQ(opus.sampleCount, 96000);
}

TEST(OpusFile, DamagedTailsAndFilesCutShort) {
  const std::string whole = stream(96312);
  // The last page cut short: the page before it counts.
  const OpusFile cut = loaded(whole.substr(0, whole.size() - 50));
  EXPECT_EQ(cut.sampleCount, 96312 / 2 - 312);
  // The last page's bytes damaged: its checksum fails, the page before it counts.
  std::string damaged = whole;
  damaged[damaged.size() - 10] ^= 0x55;
  EXPECT_EQ(loaded(damaged).sampleCount, 96312 / 2 - 312);
  // A last page that ends no packet (granule -1) is passed over.
  const std::string open = whole + oggPage(kNoGranule, std::string(255, 'c'), 0, 0x1234, 4, false);
  EXPECT_EQ(loaded(open).sampleCount, 96000);
}

}  // namespace
}  // namespace scorch
