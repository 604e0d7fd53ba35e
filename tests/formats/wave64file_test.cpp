#include "readers/wave64file.h"

#include <gtest/gtest.h>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le16;
using test::le32;
using test::le64;

const std::string kRiff("riff\x2E\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00", 16);
const std::string kWave("wave\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 16);
const std::string kGuidTail("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12);

// A chunk: its GUID, its size counting the 24-byte header, its body, padded to 8 bytes
// (`declared` replaces the size when given).
std::string w64Chunk(const std::string& name, const std::string& body, std::uint64_t declared = 0) {
  std::string c = name + kGuidTail;
  le64(c, declared ? declared : 24 + body.size());
  c += body;
  c += std::string((8 - c.size() % 8) % 8, '\0');
  return c;
}

std::string fmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  std::string b;
  le16(b, tag);
  le16(b, channels);
  le32(b, rate);
  le32(b, rate * channels * bits / 8);
  le16(b, static_cast<std::uint16_t>(channels * bits / 8));
  le16(b, bits);
  return b;
}

std::string w64(const std::string& chunks) {
  std::string f = kRiff;
  le64(f, 40 + chunks.size());
  return f + kWave + chunks;
}

Wave64File loaded(const std::string& bytes, bool* result = nullptr) {
  Wave64File file;
  MemorySource src(bytes);
  const bool ok = file.load(src);
  if (result) *result = ok;
  return file;
}

TEST(Wave64File, FixturesMadeBySox) {
  struct Case {
    const char* file;
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint16_t code;
    std::uint64_t frames;
  };
  const Case cases[] = {
      {"wave64/sox.w64", 44100, 16, kWaveFormatPcm, 2205},
      {"wave64/sox-96k24.w64", 96000, 24, kWaveFormatPcm, 1920},
      {"wave64/sox-float.w64", 44100, 32, kWaveFormatFloat, 2205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::fixture(c.file);
    const auto source = FileSource::openOrThrow(path);
    Wave64File file;
    ASSERT_TRUE(file.load(*source));
    EXPECT_TRUE(file.isValid());
    EXPECT_EQ(file.format.channels, 2);
    EXPECT_EQ(file.format.sampleRate, c.rate);
    EXPECT_EQ(file.format.bitsPerSample, c.bits);
    EXPECT_EQ(file.format.sampleCode(), c.code);
    EXPECT_EQ(file.frameCount(), c.frames);
    EXPECT_EQ(static_cast<std::int64_t>(file.frameCount()), test::ffmpegFrames(path));
    EXPECT_DOUBLE_EQ(file.lengthSeconds(), static_cast<double>(c.frames) / c.rate);
  }
}

TEST(Wave64File, ChunksAndWhatTheFileHolds) {
  // A chunk of an odd size before fmt is padded to 8 bytes; data after it.
  const std::string f = w64(w64Chunk("junk", "odd") + w64Chunk("fmt ", fmtBody(1, 2, 48000, 16)) +
                            w64Chunk("data", std::string(4 * 480, '\0')));
  const Wave64File file = loaded(f);
  EXPECT_TRUE(file.isValid());
  EXPECT_EQ(file.frameCount(), 480u);
  EXPECT_DOUBLE_EQ(file.lengthSeconds(), 0.01);
  // A data chunk that claims more than the file holds counts what is there.
  const Wave64File cut =
      loaded(w64(w64Chunk("fmt ", fmtBody(1, 2, 48000, 16)) + w64Chunk("data", std::string(400, '\0'), 24 + 4000000)));
  EXPECT_TRUE(cut.isValid());
  EXPECT_EQ(cut.declaredDataSize, 4000000u);
  EXPECT_EQ(cut.frameCount(), 100u);

  bool ok = true;
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"no fmt", w64(w64Chunk("data", std::string(40, '\0'))), true},
      {"no data", w64(w64Chunk("fmt ", fmtBody(1, 2, 48000, 16))), true},
      {"a chunk smaller than its header", w64(w64Chunk("junk", "", 8) + w64Chunk("fmt ", fmtBody(1, 2, 48000, 16))),
       true},
      // A size whose padding to 8 bytes would wrap around to 0 (the walk would stand still).
      {"a chunk of 2^64 - 1 bytes",
       w64(w64Chunk("junk", "", ~std::uint64_t{0}) + w64Chunk("fmt ", fmtBody(1, 2, 48000, 16))), true},
      {"µ-law", w64(w64Chunk("fmt ", fmtBody(7, 2, 8000, 8)) + w64Chunk("data", std::string(40, '\0'))), true},
      {"no audio", w64(w64Chunk("fmt ", fmtBody(1, 2, 48000, 16)) + w64Chunk("data", "")), true},
      {"a RIFF file", "RIFF" + std::string(60, '\0'), false},
      {"cut in the header", w64("").substr(0, 30), false},
  };
  for (const auto& c : cases) {
    MemorySource src(c.bytes);
    Wave64File bad;
    ok = bad.load(src);
    EXPECT_EQ(ok, c.loads) << c.what;
    EXPECT_FALSE(bad.isValid()) << c.what;
    EXPECT_LE(src.bytesRead(), 200u) << c.what;  // a few chunk headers, not a walk in place
  }
  EXPECT_FALSE(loaded(cases[3].bytes).plainSamples());
}

}  // namespace
}  // namespace scorch
