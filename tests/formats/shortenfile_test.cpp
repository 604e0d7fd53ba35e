// The Shorten reader against Shorten files written from the format's description
// (tests/support/shortenstream.h), which ffmpeg's decoder decodes to the very samples they
// hold: the length comes to the sample from the verbatim header, and anything that is not
// such a stream is refused.
#include "readers/shortenfile.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/bytebuilders.h"
#include "tests/support/shortenstream.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

ShortenFile read(const std::string& bytes) {
  MemorySource source(bytes);
  ShortenFile file;
  file.load(source);
  return file;
}

// The samples ffmpeg decodes from a file, 16-bit interleaved.
std::vector<std::int16_t> ffmpegSamples(const std::string& path) {
  std::string out, err;
  EXPECT_EQ(test::runSplit({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-"}, &out, &err), 0)
      << err;
  std::vector<std::int16_t> samples(out.size() / 2);
  std::memcpy(samples.data(), out.data(), samples.size() * 2);
  return samples;
}

TEST(ShortenFile, LengthToTheSampleAsFfmpegDecodesIt) {
  test::ScratchDir dir;
  const struct {
    const char* what;
    int channels;
    std::uint32_t rate;
    std::int64_t frames;
    test::ShortenHeader header;
    int blockSize;
  } cases[] = {
      {"stereo, a short last block", 2, 44100, 44100 * 2 + 77, test::ShortenHeader::Wave, 256},
      {"mono at 48 kHz, whole blocks", 1, 48000, 4096 * 5, test::ShortenHeader::Wave, 4096},
      {"an AIFF header", 2, 44100, 30001, test::ShortenHeader::Aiff, 1152},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::int16_t> samples = test::noiseSamples(c.frames, c.channels, 7);
    const std::string bytes = test::shortenFile(samples, c.channels, c.rate, c.header, -1, c.blockSize);
    const std::string path = dir.file("noise.shn");
    test::writeFile(path, bytes);
    EXPECT_EQ(ffmpegSamples(path), samples);  // a real decoder reads the stream as written

    const ShortenFile file = read(bytes);
    ASSERT_TRUE(file.isValid());
    EXPECT_EQ(file.version, 2);
    EXPECT_EQ(file.channelCount, c.channels);
    EXPECT_EQ(file.blockSize, c.blockSize);
    EXPECT_EQ(file.sampleRate, c.rate);
    EXPECT_EQ(file.bitsPerSample, 16);
    EXPECT_EQ(file.sampleCount, static_cast<std::uint64_t>(c.frames));
    EXPECT_EQ(file.aiffHeader, c.header == test::ShortenHeader::Aiff);
    EXPECT_DOUBLE_EQ(file.lengthSeconds(), static_cast<double>(c.frames) / c.rate);
  }
}

TEST(ShortenFile, BehindAnId3v2TagWithAnApeTagAtTheEnd) {
  const std::string stream = test::shortenFile(test::noiseSamples(1000, 2, 3), 2, 44100);
  const ShortenFile file =
      read(test::emptyId3v2Tag(300) + stream + test::apeTagV2({{"Title", "Shn Title"}, {"Artist", "Shn Artist"}}));
  ASSERT_TRUE(file.isValid());
  EXPECT_EQ(file.sampleCount, 1000u);
  EXPECT_TRUE(file.apeTag.tagPresent);
  EXPECT_EQ(file.apeTag.title, "Shn Title");
}

TEST(ShortenFile, WhatIsNoShortenStreamIsRefused) {
  const std::string good = test::shortenFile(test::noiseSamples(2000, 2, 5), 2, 44100);
  std::string wrongVersion = good;
  wrongVersion[4] = 9;
  // The verbatim header of a WAV written to a pipe (a data size of 0) holds no length.
  const std::string pipe = test::shortenFile(test::noiseSamples(500, 2, 5), 2, 44100, test::ShortenHeader::Wave, 0);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"ten random bytes", std::string("\x13\x9a\x00\xff\x42\x17\x88\x01\x5c\xe0", 10)},
      {"the magic alone", "ajkg"},
      {"another version", wrongVersion},
      {"the header cut short", good.substr(0, 40)},
      {"the magic before zeros", "ajkg\x02" + std::string(400, '\0')},
      {"the magic before ones", "ajkg\x02" + std::string(400, '\xff')},
      {"a header naming a stream", pipe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShortenFile file = read(c.bytes);
    EXPECT_FALSE(file.isValid());
    EXPECT_EQ(file.lengthSeconds(), 0.0);
  }
  EXPECT_TRUE(read(good).isValid());
}

}  // namespace
}  // namespace scorch
