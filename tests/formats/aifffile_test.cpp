#include "readers/aifffile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::be32;
using test::bigEndian;

// An IFF chunk: id, big-endian size, body, and a pad byte after an odd body.
std::string aiffChunk(const std::string& id, const std::string& body) {
  std::string c = id;
  be32(c, static_cast<std::uint32_t>(body.size()));
  c += body;
  if (body.size() % 2 != 0) c += '\0';
  return c;
}

// 44100 and 48000 as 80-bit extended numbers.
const std::string kRate44100("\x40\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10);
const std::string kRate48000("\x40\x0E\xBB\x80\x00\x00\x00\x00\x00\x00", 10);

std::string comm(std::uint16_t channels, std::uint32_t frames, std::uint16_t bits, const std::string& rate,
                 const std::string& compression = "") {
  std::string body = bigEndian(channels, 2) + bigEndian(frames, 4) + bigEndian(bits, 2) + rate;
  if (!compression.empty()) body += compression + std::string("\x00\x00", 2);  // an empty name, padded
  return aiffChunk("COMM", body);
}

std::string ssnd(const std::string& samples, std::uint32_t offset = 0) {
  return aiffChunk("SSND", bigEndian(offset, 4) + bigEndian(0, 4) + std::string(offset, '\0') + samples);
}

std::string form(const std::string& type, const std::string& chunks) {
  std::string f = "FORM";
  be32(f, static_cast<std::uint32_t>(4 + chunks.size()));
  return f + type + chunks;
}

AiffFile loaded(const std::string& bytes, bool* result = nullptr) {
  AiffFile aiff;
  MemorySource src(bytes);
  const bool ok = aiff.load(src);
  if (result) *result = ok;
  return aiff;
}

// Files sox and ffmpeg write, held against what ffmpeg decodes.
TEST(AiffFile, FixturesMadeBySoxAndFfmpeg) {
  struct Case {
    const char* file;
    AiffFile::Form form;
    const char* compression;
    AiffSamples samples;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    std::uint64_t frames;
  };
  using F = AiffFile::Form;
  using S = AiffSamples;
  const Case cases[] = {
      {"aiff/sox.aiff", F::Aiff, "NONE", S::BigEndian, 2, 44100, 16, 2205},
      {"aiff/sox.aifc", F::Aifc, "NONE", S::BigEndian, 2, 44100, 16, 2205},
      {"aiff/sox-float.aifc", F::Aifc, "fl32", S::Float, 2, 44100, 32, 2205},
      {"aiff/sox-mono24.aif", F::Aiff, "NONE", S::BigEndian, 1, 48000, 24, 1920},
      {"aiff/sox-8bit.aiff", F::Aiff, "NONE", S::BigEndian, 2, 44100, 8, 2205},
      {"aiff/ffmpeg-sowt-id3.aifc", F::Aifc, "sowt", S::LittleEndian, 2, 44100, 16, 2205},
      {"aiff/ffmpeg-chunks.aif", F::Aiff, "NONE", S::BigEndian, 2, 44100, 16, 2205},
      {"aiff/ffmpeg-float64.aifc", F::Aifc, "fl64", S::Float, 2, 44100, 64, 2205},
      {"aiff/ffmpeg-ulaw.aifc", F::Aifc, "ulaw", S::Compressed, 2, 44100, 8, 2205},
      // ffmpeg counts whole packets of 64 samples.
      {"aiff/ffmpeg-ima4.aifc", F::Aifc, "ima4", S::Compressed, 2, 44100, 4, 2240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::fixture(c.file);
    const auto source = FileSource::openOrThrow(path);
    AiffFile aiff;
    ASSERT_TRUE(aiff.load(*source));
    EXPECT_TRUE(aiff.isValid());
    EXPECT_EQ(aiff.form, c.form);
    EXPECT_EQ(aiff.compression, c.compression);
    EXPECT_EQ(aiff.samples(), c.samples);
    EXPECT_EQ(aiff.channelCount, c.channels);
    EXPECT_EQ(aiff.sampleRateHz(), c.rate);
    EXPECT_EQ(aiff.sampleSize, c.bits);
    EXPECT_EQ(aiff.frameCount(), c.frames);
    EXPECT_EQ(static_cast<std::int64_t>(aiff.frameCount()), test::ffmpegFrames(path));
    EXPECT_DOUBLE_EQ(aiff.lengthSeconds(), static_cast<double>(c.frames) / c.rate);
  }
}

TEST(AiffFile, TextChunksAndTheId3Chunk) {
  {
    const auto source = FileSource::openOrThrow(test::fixture("aiff/ffmpeg-sowt-id3.aifc"));
    AiffFile aiff;
    ASSERT_TRUE(aiff.load(*source));
    EXPECT_EQ(aiff.name, "Aiff Title");
    EXPECT_EQ(aiff.author, "Aiff Author");
    EXPECT_EQ(aiff.annotation, "Aiff Note");
    EXPECT_EQ(aiff.copyright, "Aiff Rights");
    ASSERT_TRUE(aiff.id3Found);  // after the sample data, at the end of the file
    EXPECT_EQ(aiff.id3v2Tag.title, "Aiff Title");
    EXPECT_EQ(aiff.id3v2Tag.artist, "Aiff Artist");
    EXPECT_EQ(aiff.id3v2Tag.album, "Aiff Album");
  }
  {
    const auto source = FileSource::openOrThrow(test::fixture("aiff/ffmpeg-chunks.aif"));
    AiffFile aiff;
    ASSERT_TRUE(aiff.load(*source));
    EXPECT_EQ(aiff.name, "Chunk Title");
    EXPECT_EQ(aiff.author, "Chunk Author");
    EXPECT_FALSE(aiff.id3Found);
  }
  // Odd-sized text chunks are padded; a Latin-1 byte is read as Windows-1252; the first
  // chunk of a kind counts.
  const std::string f =
      form("AIFF", aiffChunk("NAME", "Caf\xE9") + aiffChunk("NAME", "second") + aiffChunk("AUTH", "Band") +
                       comm(2, 1, 16, kRate44100) + ssnd(std::string(4, '\0')));
  const AiffFile aiff = loaded(f);
  EXPECT_TRUE(aiff.isValid());
  EXPECT_EQ(aiff.name, "Caf\xC3\xA9");
  EXPECT_EQ(aiff.author, "Band");
}

TEST(AiffFile, ExtendedSampleRates) {
  const struct {
    std::string bytes;
    double value;
  } cases[] = {
      {kRate44100, 44100.0},
      {kRate48000, 48000.0},
      {std::string("\x40\x0F\xBB\x80\x00\x00\x00\x00\x00\x00", 10), 96000.0},
      {std::string("\x40\x0D\xAD\xDD\x17\x45\xD1\x74\x58\x00", 10), 22254.545454545454},  // the classic Mac rate
      {std::string(10, '\0'), 0.0},
      {std::string("\x7F\xFF\x80\x00\x00\x00\x00\x00\x00\x00", 10), 0.0},  // infinity
      {std::string("\xC0\x0E\xAC\x44\x00\x00\x00\x00\x00\x00", 10), -44100.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(extendedToDouble(Bytes(c.bytes.data(), 10), 0), c.value, 1e-6) << c.value;
  // Rates are taken to the nearest whole Hz; negative ones are none.
  EXPECT_EQ(loaded(form("AIFF", comm(2, 10, 16, cases[3].bytes) + ssnd(std::string(40, '\0')))).sampleRateHz(), 22255u);
  EXPECT_FALSE(loaded(form("AIFF", comm(2, 10, 16, cases[6].bytes) + ssnd(std::string(40, '\0')))).isValid());
}

TEST(AiffFile, LayoutsAndWhatTheFileHolds) {
  // COMM claims 100 frames; the SSND chunk (after its offset bytes) holds 10: 10 count.
  const AiffFile cut = loaded(form("AIFF", comm(2, 100, 16, kRate44100) + ssnd(std::string(40, '\0'), 8)));
  EXPECT_TRUE(cut.isValid());
  EXPECT_EQ(cut.frameCount(), 10u);
  EXPECT_EQ(cut.dataOffset, 12u + 26u + 16u + 8u);
  // 12-bit samples take two bytes each; 20-bit samples three.
  EXPECT_EQ(loaded(form("AIFF", comm(1, 5, 12, kRate44100) + ssnd(std::string(10, '\0')))).frameCount(), 5u);
  EXPECT_EQ(loaded(form("AIFF", comm(2, 5, 20, kRate44100) + ssnd(std::string(30, '\0')))).frameCount(), 5u);
  // A file cut inside the SSND chunk counts what is there.
  std::string whole = form("AIFF", comm(2, 100, 16, kRate44100) + ssnd(std::string(400, '\0')));
  EXPECT_EQ(loaded(whole.substr(0, whole.size() - 41)).frameCount(), 89u);

  // What is not usable.
  bool ok = true;
  const struct {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"no COMM", form("AIFF", ssnd(std::string(40, '\0'))), true},
      {"no SSND", form("AIFF", comm(2, 10, 16, kRate44100)), true},
      {"COMM cut short", form("AIFF", aiffChunk("COMM", std::string(10, '\0')) + ssnd(std::string(40, '\0'))), true},
      {"AIFF-C without its compression type", form("AIFC", comm(2, 10, 16, kRate44100) + ssnd(std::string(40, '\0'))),
       true},
      {"no channels", form("AIFF", comm(0, 10, 16, kRate44100) + ssnd(std::string(40, '\0'))), true},
      {"no frames", form("AIFF", comm(2, 0, 16, kRate44100) + ssnd(std::string(40, '\0'))), true},
      {"33-bit samples", form("AIFF", comm(2, 1, 33, kRate44100) + ssnd(std::string(40, '\0'))), true},
      {"unknown compression", form("AIFC", comm(2, 10, 16, kRate44100, "QDM2") + ssnd(std::string(40, '\0'))), true},
      {"not a FORM", "RIFF" + std::string(40, '\0'), false},
      {"another FORM", form("8SVX", ""), false},
  };
  for (const auto& c : cases) {
    const AiffFile aiff = loaded(c.bytes, &ok);
    EXPECT_EQ(ok, c.loads) << c.what;
    EXPECT_FALSE(aiff.isValid()) << c.what;
    EXPECT_EQ(aiff.lengthSeconds(), 0.0) << c.what;
  }
  EXPECT_EQ(loaded(form("AIFC", comm(2, 10, 16, kRate44100, "QDM2") + ssnd(std::string(40, '\0')))).samples(),
            AiffSamples::Unknown);
  // Compressed kinds count whole packets the SSND chunk holds: IMA ADPCM packs 64 samples
  // into 34 bytes a channel.
  const AiffFile ima = loaded(form("AIFC", comm(2, 3, 16, kRate44100, "ima4") + ssnd(std::string(34 * 2 * 2, '\0'))));
  EXPECT_TRUE(ima.isValid());
  EXPECT_EQ(ima.frameCount(), 128u);
}

}  // namespace
}  // namespace scorch
