#include "readers/oggflacfile.h"

#include <gtest/gtest.h>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::oggPage;

std::string blockHeader(std::uint8_t type, std::uint32_t length, bool last) {
  return std::string(1, static_cast<char>(type | (last ? 0x80 : 0))) + test::bigEndian(length, 3);
}

// The mapping's first packet: 0x7F "FLAC", version, header count, "fLaC" and STREAMINFO.
std::string firstPacket(std::uint32_t rate, unsigned channels, unsigned bits, std::uint64_t samples,
                        bool lastBlock = false, std::uint8_t major = 1, std::uint32_t infoLength = 34) {
  std::string p = "\177FLAC";
  p += static_cast<char>(major);
  p += '\0';
  p += test::bigEndian(1, 2);
  p += "fLaC" + blockHeader(0, infoLength, lastBlock) + std::string(10, '\x10');
  const std::uint64_t packed = (std::uint64_t{rate} << 44) | (std::uint64_t{channels - 1} << 41) |
                               (std::uint64_t{bits - 1} << 36) | (samples & 0xFFFFFFFFFULL);
  for (int i = 7; i >= 0; --i) p += static_cast<char>((packed >> (8 * i)) & 0xFF);
  return p + std::string(16, '\0');
}

std::string commentBlock(const std::vector<std::string>& entries, bool last = true) {
  const std::string body = test::vorbisComments("test vendor", entries);
  return blockHeader(4, static_cast<std::uint32_t>(body.size()), last) + body;
}

OggFlacFile loaded(const std::string& bytes, bool* result = nullptr) {
  OggFlacFile flac;
  MemorySource src(bytes);
  const bool ok = flac.load(src);
  if (result) *result = ok;
  return flac;
}

// `flac --ogg` and ffmpeg; ffmpeg leaves STREAMINFO's total 0, so the last granule position
// gives the length. Each is held against what ffmpeg decodes.
TEST(OggFlacFile, FixturesMadeByFlacAndFfmpeg) {
  struct Case {
    const char* file;
    std::uint32_t rate;
    int bits;
    std::uint64_t streamInfoSamples;
    std::int64_t samples;
    const char* title;
  };
  const Case cases[] = {
      {"oggflac/flac-tagged.oga", 44100, 16, 22050, 22050, "Ogg Flac Title"},
      {"oggflac/flac-hires.ogg", 96000, 24, 24000, 24000, ""},
      {"oggflac/ffmpeg.oga", 44100, 16, 0, 22050, "Ffmpeg Flac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::fixture(c.file);
    const auto source = FileSource::openOrThrow(path);
    OggFlacFile flac;
    ASSERT_TRUE(flac.load(*source));
    EXPECT_TRUE(flac.isValid());
    EXPECT_EQ(flac.mappingMajor, 1);
    EXPECT_EQ(flac.channelCount, 2);
    EXPECT_EQ(flac.sampleRate, c.rate);
    EXPECT_EQ(flac.bitsPerSample, c.bits);
    EXPECT_EQ(flac.streamInfoSamples, c.streamInfoSamples);
    EXPECT_EQ(flac.sampleCount, c.samples);
    EXPECT_EQ(flac.sampleCount, test::ffmpegFrames(path));
    EXPECT_TRUE(flac.commentsFound);
    EXPECT_EQ(flac.comments.valueOf("TITLE"), c.title);
  }
  const auto source = FileSource::openOrThrow(test::fixture("oggflac/flac-tagged.oga"));
  OggFlacFile flac;
  ASSERT_TRUE(flac.load(*source));
  EXPECT_EQ(flac.comments.valueOf("ARTIST"), "Ogg Flac Artist");
  EXPECT_EQ(flac.comments.valueOf("TRACKNUMBER"), "7");
}

TEST(OggFlacFile, MetadataPacketsAndTheLength) {
  // Two metadata packets on one page (a padding block, then the comments), audio pages after.
  const std::string padding = blockHeader(1, 10, false) + std::string(10, '\0');
  std::string f = oggPage(0, firstPacket(48000, 2, 16, 96000), 2);
  f += test::oggPageOfPackets(0, {padding, commentBlock({"TITLE=Second Packet"})}, 0, 0x1234, 1);
  f += oggPage(48000, std::string(400, 'a'), 0, 0x1234, 2) + oggPage(96000, std::string(400, 'b'), 4, 0x1234, 3);
  const OggFlacFile flac = loaded(f);
  EXPECT_TRUE(flac.isValid());
  EXPECT_EQ(flac.comments.valueOf("TITLE"), "Second Packet");
  EXPECT_EQ(flac.sampleCount, 96000);
  EXPECT_DOUBLE_EQ(flac.lengthSeconds(), 2.0);

  // The last page's granule position decides over STREAMINFO's total (a file cut short);
  // without a last page the total stands in.
  std::string cut = oggPage(0, firstPacket(48000, 2, 16, 96000), 2) + oggPage(0, commentBlock({}), 0, 0x1234, 1) +
                    oggPage(48000, std::string(400, 'a'), 0, 0x1234, 2);
  EXPECT_EQ(loaded(cut).sampleCount, 48000);
  const std::string headersOnly =
      oggPage(0, firstPacket(48000, 2, 16, 96000), 2) + oggPage(0, commentBlock({}), 0, 0x1234, 1);
  EXPECT_EQ(loaded(headersOnly).sampleCount, 96000);
  // STREAMINFO flagged as the last block: no comment packet is looked for.
  const OggFlacFile alone = loaded(oggPage(0, firstPacket(48000, 2, 16, 96000, true), 2) +
                                   oggPage(0, commentBlock({"TITLE=x"}), 0, 0x1234, 1));
  EXPECT_FALSE(alone.commentsFound);
  EXPECT_EQ(alone.comments.valueOf("TITLE"), "");
}

TEST(OggFlacFile, FirstPacketsItRefuses) {
  bool ok = true;
  const std::string audio = oggPage(48000, std::string(10, 'a'), 4, 0x1234, 2);
  // Another major version of the mapping; a STREAMINFO of another length; native FLAC
  // bytes inside Ogg without the mapping's header; a first packet cut short.
  for (const std::string& bad :
       {firstPacket(48000, 2, 16, 0, false, 2), firstPacket(48000, 2, 16, 0, false, 1, 36),
        std::string("fLaC") + std::string(60, '\0'), firstPacket(48000, 2, 16, 0).substr(0, 40)}) {
    const OggFlacFile flac = loaded(oggPage(0, bad, 2) + audio, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(flac.isValid());
  }
  EXPECT_FALSE(loaded("OggS", &ok).isValid());
  EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace scorch
