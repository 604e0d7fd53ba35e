#include "readers/wavfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le16;
using test::le32;
using test::wavHeader;

WavFile loaded(const std::string& bytes, bool* result = nullptr) {
  WavFile wav;
  MemorySource src(bytes);
  const bool ok = wav.load(src);
  if (result) *result = ok;
  return wav;
}

TEST(WavFile, CanonicalStereoHeader) {
  bool ok = false;
  const WavFile wav = loaded(wavHeader(2, 44100, 16, 1764000) + std::string(1764000, '\0'), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(wav.isValid());
  EXPECT_EQ(wav.sampleFrameCount, 441000u);
  EXPECT_EQ(wav.headerSize, 44);
  EXPECT_EQ(wav.fileSize, 1764044u);
  EXPECT_EQ(wav.sampleRate, 44100u);
  EXPECT_EQ(wav.bytesPerSecond, 176400u);
  EXPECT_EQ(wav.blockAlign, 4);
  EXPECT_EQ(wav.bitsPerSample, 16);
  EXPECT_EQ(wav.formatTag, 1);
  EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 10.0);
  EXPECT_EQ(wav.channelModeText(), "Stereo");
}

// Frames are as long as the header's block align says: 2 bytes of 16-bit mono, 2 of
// 8-bit stereo, 6 of 24-bit stereo.
TEST(WavFile, FramesAreCountedInTheBlockAlign) {
  const struct {
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t frames;
  } cases[] = {{1, 16, 441000}, {2, 8, 441000}, {2, 24, 441000}, {2, 16, 441000}};
  for (const auto& c : cases) {
    const std::uint32_t bytes = c.frames * c.channels * c.bits / 8;
    const WavFile wav = loaded(wavHeader(c.channels, 44100, c.bits, bytes) + std::string(bytes, '\0'));
    EXPECT_TRUE(wav.isValid());
    EXPECT_EQ(wav.sampleFrameCount, c.frames) << c.channels << " " << c.bits;
    EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 10.0) << c.channels << " " << c.bits;
  }
  // Without a block align the bytes per second give the length.
  std::string noAlign = wavHeader(2, 44100, 16, 176400) + std::string(176400, '\0');
  noAlign[32] = noAlign[33] = '\0';
  const WavFile wav = loaded(noAlign);
  EXPECT_EQ(wav.sampleFrameCount, 0u);
  EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 1.0);
}

// Mono files are taken in, so they count their own two-byte frames and show the time
// they play.
TEST(WavFile, MonoCountsFramesOfItsBlockSize) {
  const WavFile wav = loaded(wavHeader(1, 44100, 16, 1764000) + std::string(1764000, '\0'));
  EXPECT_TRUE(wav.isValid());
  EXPECT_EQ(wav.channelModeText(), "Mono");
  EXPECT_EQ(wav.sampleFrameCount, 882000u);
  EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 20.0);
}

TEST(WavFile, HeaderTestFailuresLoadButAreNotValid) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string lowerRiff = wavHeader(2, 44100, 16, 400);
  lowerRiff.replace(0, 4, "riff");
  std::string notWave = wavHeader(2, 44100, 16, 400);
  notWave.replace(8, 4, "AVI ");
  std::string noFmt = wavHeader(2, 44100, 16, 400);
  noFmt.replace(12, 4, "FMT ");
  const Case cases[] = {{"six channels", wavHeader(6, 44100, 16, 400)},
                        {"no channels", wavHeader(0, 44100, 16, 400)},
                        {"lower-case riff", lowerRiff},
                        {"not WAVE", notWave},
                        {"fmt in capitals", noFmt}};
  for (const auto& c : cases) {
    bool ok = false;
    const WavFile wav = loaded(c.bytes, &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_FALSE(wav.isValid()) << c.what;
    EXPECT_EQ(wav.sampleRate, 0u) << c.what;
    EXPECT_EQ(wav.lengthSeconds(), 0.0) << c.what;
    EXPECT_EQ(wav.channelModeText(), "Unknown") << c.what;
  }
}

TEST(WavFile, FloatFormatIsAcceptedLikePcm) {
  const WavFile wav = loaded(wavHeader(2, 48000, 32, 384000, 3));
  EXPECT_TRUE(wav.isValid());
  EXPECT_EQ(wav.formatTag, 3);
}

// A header with an 18-byte fmt chunk: bytes 36-39 are not "data", so the data size is not
// read and the length comes from the RIFF size, which claims `audioBytes`.
std::string extendedFmtHeader(std::uint32_t audioBytes) {
  std::string h = "RIFF";
  le32(h, 58 - 8 + audioBytes);
  h += "WAVEfmt ";
  le32(h, 18);
  le16(h, 1);
  le16(h, 2);
  le32(h, 44100);
  le32(h, 176400);
  le16(h, 4);
  le16(h, 16);
  le16(h, 0);  // cbSize
  h += "data";
  le32(h, audioBytes);
  return h;
}

TEST(WavFile, ExtendedFmtChunkUsesRiffSize) {
  const std::string h = extendedFmtHeader(176400);
  const WavFile wav = loaded(h + std::string(12 + 176400, '\0'));  // 12: the "fact" chunk taken to be there
  EXPECT_TRUE(wav.isValid());
  EXPECT_EQ(wav.sampleFrameCount, 0u);
  EXPECT_EQ(wav.headerSize, 58);
  EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 1.0);
}

TEST(WavFile, DataSizeFollowsTheFmtChunkSize) {
  // "data" at 36 but a fmt size of 20 puts the size field at byte 44.
  std::string h = wavHeader(2, 44100, 16, 0);
  h.replace(16, 4, std::string("\x14\0\0\0", 4));
  h += std::string("\x10\xB1\x02\0", 4);  // 176400 at byte 44
  const WavFile wav = loaded(h + std::string(176400, '\0'));
  EXPECT_EQ(wav.sampleFrameCount, 44100u);
  // The same header cut before byte 48 cannot be read.
  bool ok = true;
  loaded(h.substr(0, 46), &ok);
  EXPECT_FALSE(ok);
}

// A header may claim more than the file holds: the length counts the data that is there,
// whole 4-byte frames, by the data size and by the RIFF size alike.
TEST(WavFile, LengthIsCutToTheDataThatIsThere) {
  const struct {
    const char* what;
    std::string bytes;
    std::uint32_t frames;
    double seconds;
  } cases[] = {
      {"ten minutes claimed, one second there", wavHeader(2, 44100, 16, 600 * 176400) + std::string(176400, '\0'),
       44100, 1.0},
      {"a part frame is no frame", wavHeader(2, 44100, 16, 4000) + std::string(7, '\0'), 1, 1 / 44100.0},
      {"header alone", wavHeader(2, 44100, 16, 4000), 0, 0.0},
      {"less claimed than there", wavHeader(2, 44100, 16, 400) + std::string(800, '\0'), 100, 100 / 44100.0},
  };
  for (const auto& c : cases) {
    const WavFile wav = loaded(c.bytes);
    EXPECT_TRUE(wav.isValid()) << c.what;
    EXPECT_EQ(wav.sampleFrameCount, c.frames) << c.what;
    EXPECT_DOUBLE_EQ(wav.lengthSeconds(), c.seconds) << c.what;
  }
  // Without a data size, the RIFF size is cut to the file.
  EXPECT_DOUBLE_EQ(loaded(extendedFmtHeader(600 * 176400) + std::string(12 + 2 * 176400, '\0')).lengthSeconds(), 2.0);
}

TEST(WavFile, ShortAndHostileInput) {
  bool ok = true;
  const WavFile wav = loaded(std::string(39, 'R'), &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(wav.isValid());
  EXPECT_EQ(wav.channelModeText(), "Unknown");
  loaded("", &ok);
  EXPECT_FALSE(ok);

  // A huge fmt size points the data size read far beyond the file.
  std::string huge = wavHeader(2, 44100, 16, 100);
  huge.replace(16, 4, std::string("\xF0\xFF\xFF\xFF", 4));
  loaded(huge, &ok);
  EXPECT_FALSE(ok);

  // A RIFF size smaller than the header: HeaderSize shrinks to the claimed file size.
  std::string small = wavHeader(2, 44100, 16, 0);
  small.replace(4, 4, std::string("\x10\0\0\0", 4));
  const WavFile s = loaded(small);
  EXPECT_TRUE(s.isValid());
  EXPECT_EQ(s.fileSize, 24u);
  EXPECT_EQ(s.headerSize, 24);
  EXPECT_EQ(s.lengthSeconds(), 0.0);

  // A RIFF size of 0xFFFFFFFF wraps the file size to 7; no overflow trap.
  std::string wrap = wavHeader(2, 44100, 16, 0);
  wrap.replace(4, 4, std::string("\xFF\xFF\xFF\xFF", 4));
  const WavFile w = loaded(wrap);
  EXPECT_EQ(w.fileSize, 7u);
  EXPECT_EQ(w.headerSize, 7);

  // Zero sample rate and zero byte rate give no length instead of a division by zero.
  const WavFile z = loaded(wavHeader(2, 0, 16, 4000));
  EXPECT_TRUE(z.isValid());
  EXPECT_EQ(z.lengthSeconds(), 0.0);
}

TEST(WavFile, LoadFileFromDisk) {
  test::ScratchDir dir;
  WavFile wav;
  EXPECT_FALSE(wav.load(dir.file("missing.wav")));
  EXPECT_FALSE(wav.load(dir.path()));  // a folder
  test::writeFile(dir.file("a.wav"), wavHeader(2, 44100, 16, 176400) + std::string(176400, '\0'));
  EXPECT_TRUE(wav.load(dir.file("a.wav")));
  EXPECT_TRUE(wav.isValid());
  EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 1.0);
  // A reload starts from empty values.
  test::writeFile(dir.file("b.wav"), "garbage that is longer than forty bytes for sure....");
  EXPECT_TRUE(wav.load(dir.file("b.wav")));
  EXPECT_FALSE(wav.isValid());
  EXPECT_EQ(wav.sampleRate, 0u);
}

TEST(WavFile, SoxMadeFilesMeasureTrueLength) {
  test::ScratchDir dir;
  const std::string path = dir.file("tone.wav");
  test::makeWavWithSox(path, 2.5);
  WavFile wav;
  ASSERT_TRUE(wav.load(path));
  EXPECT_TRUE(wav.isValid());
  EXPECT_EQ(wav.channelModeText(), "Stereo");
  EXPECT_DOUBLE_EQ(wav.lengthSeconds(), 2.5);
}

TEST(WavFile, PatchDataSizeRewritesOnlyTheTwoSizeFields) {
  test::ScratchDir dir;
  const std::string path = dir.file("p.wav");
  std::string original = wavHeader(2, 44100, 16, 12345);
  original += std::string(100, '\x5A');
  test::writeFile(path, original);
  WavFile::patchDataSize(path, 441000);
  const std::string patched = test::readFile(path);
  ASSERT_EQ(patched.size(), original.size());
  std::string expected = original;
  expected.replace(4, 4, std::string("\xC4\xEA\x1A\x00", 4));   // 1 764 036
  expected.replace(40, 4, std::string("\xA0\xEA\x1A\x00", 4));  // 1 764 000
  EXPECT_EQ(patched, expected);

  // The arithmetic wraps in 32 bits.
  WavFile::patchDataSize(path, 0x40000000u);
  const std::string wrapped = test::readFile(path);
  EXPECT_EQ(wrapped.substr(4, 4), std::string("\x24\0\0\0", 4));
  EXPECT_EQ(wrapped.substr(40, 4), std::string("\0\0\0\0", 4));
}

TEST(WavFile, PatchDataSizeIgnoresMissingAndReadOnlyFiles) {
  test::ScratchDir dir;
  const std::string missing = dir.file("none.wav");
  EXPECT_NO_THROW(WavFile::patchDataSize(missing, 10));
  EXPECT_FALSE(std::filesystem::exists(missing));
  const std::string ro = dir.file("ro.wav");
  const std::string original = wavHeader(2, 44100, 16, 4);
  test::writeFile(ro, original);
  std::filesystem::permissions(ro, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  EXPECT_NO_THROW(WavFile::patchDataSize(ro, 10));
  if (::geteuid() != 0) {
    EXPECT_EQ(test::readFile(ro), original);
  }
}

}  // namespace
}  // namespace scorch
