#include "readers/mpegaudiofile.h"

#include <gtest/gtest.h>

#include <cmath>

#include "readers/lametag.h"
#include "tests/support/bytebuilders.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::emptyId3v1Tag;
using test::emptyId3v2Tag;

// A 4-byte MPEG audio frame header without CRC. version: 0 = 2.5, 2 = MPEG-2, 3 = MPEG-1;
// layer: 1 = III, 2 = II, 3 = I; mode: 0 stereo .. 3 mono.
std::string frameHeader(int version, int layer, int bitRateIndex, int sampleRateIndex, bool padded, int mode,
                        int emphasis = 0) {
  std::string h(4, '\0');
  h[0] = '\xFF';
  h[1] = static_cast<char>(0xE0 | (version << 3) | (layer << 1) | 1);
  h[2] = static_cast<char>((bitRateIndex << 4) | (sampleRateIndex << 2) | (padded ? 2 : 0));
  h[3] = static_cast<char>((mode << 6) | emphasis);
  return h;
}

// MPEG-1 layer III, 128 kbit/s, 44100 Hz: 417 bytes unpadded, 418 padded.
std::string l3Header(bool padded = false, int mode = 1) { return frameHeader(3, 1, 9, 0, padded, mode); }

// `count` frames of `length` bytes, each a header followed by zero bytes.
std::string frames(const std::string& header, std::size_t length, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += header;
    out += std::string(length - header.size(), '\0');
  }
  return out;
}

void putBe32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

struct Loaded {
  bool ok = false;
  MpegAudioFile mpeg;
};

Loaded load(const std::string& bytes) {
  Loaded l;
  MemorySource src(bytes);
  l.ok = l.mpeg.load(src);
  return l;
}

void expectEmpty(const MpegAudioFile& m) {
  EXPECT_FALSE(m.firstFrame.found);
  EXPECT_EQ(m.firstFrame.position, 0);
  EXPECT_EQ(m.firstFrame.frameLength, 0);
  EXPECT_EQ(m.firstFrame.versionCode, 1);
  EXPECT_EQ(m.firstFrame.sampleRateIndex, 3);
  EXPECT_EQ(m.firstFrame.emphasis, 2);
  EXPECT_EQ(m.firstFrame.channelMode, 4);
  EXPECT_FALSE(m.vbrHeader.found);
  EXPECT_EQ(m.vbrHeader.frameTotal, 0);
  EXPECT_EQ(m.fileSize, 0);
  EXPECT_EQ(m.encoderText, "");
  EXPECT_FALSE(m.id3v1Tag.tagPresent);
  EXPECT_FALSE(m.id3v2Tag.tagPresent);
  EXPECT_FALSE(m.apeTag.tagPresent);
  EXPECT_FALSE(m.isValid());
  EXPECT_EQ(m.lengthSeconds(), 0.0);
  EXPECT_EQ(m.sampleCount(), 0);
  EXPECT_EQ(m.frameCount(), 0);
  EXPECT_EQ(m.channelModeText(), "Unknown");
}

TEST(MpegAudio, ClearedReaderIsUnknown) {
  MpegAudioFile m;
  expectEmpty(m);
}

// Files made by lame and ffmpeg (tests/fixtures/mpegaudio/README.md).
TEST(MpegAudio, RealFiles) {
  struct Case {
    const char* file;
    int version, layer, rate;
    const char* mode;
    int position;  // inside the searched block
    int frameLength;
    const char* vbrKind;  // "" when none
    std::int32_t frameTotal;
    double length;
    std::int32_t samples;
    std::int32_t kbps;
    const char* encoder;
    bool id3v1;
    std::int32_t id3v2Size;
  };
  const Case cases[] = {
      // Constant bit rate with an Info header: its frame count, like a Xing header's.
      {"cbr128_joint.mp3", 3, 1, 44100, "Joint Stereo", 0, 417, "Info", 40, 46080.0 / 44100.0, 46080, 131, "", false,
       0},
      {"cbr64_stereo_tagged.mp3", 3, 1, 44100, "Stereo", 0, 208, "Info", 40, 46080.0 / 44100.0, 46080, 66, "", true,
       157},
      {"vbr_v4_joint.mp3", 3, 1, 44100, "Joint Stereo", 0, 417, "Xing", 40, 46080.0 / 44100.0, 46080, 44, "", false, 0},
      {"vbr_v6_mono.mp3", 3, 1, 44100, "Mono", 0, 417, "Xing", 40, 46080.0 / 44100.0, 46080, 40, "", false, 0},
      {"mpeg2_24k_joint_vbr.mp3", 2, 1, 24000, "Joint Stereo", 0, 192, "Xing", 44, 25344.0 / 24000.0, 25344, 21, "",
       false, 0},
      {"mpeg25_8k_mono_vbr.mp3", 0, 1, 8000, "Mono", 0, 288, "Xing", 16, 9216.0 / 8000.0, 9216, 14, "", false, 0},
      {"mpeg2_22k_mono_cbr32.mp3", 2, 1, 22050, "Mono", 0, 104, "", 0, 4284.0 / 4000.0, (4284 / 104) * 576, 32,
       "LAME3.10", false, 0},
      {"layer2_48k_192.mp2", 3, 2, 48000, "Stereo", 0, 576, "", 0, 12096.0 / 24000.0, 21 * 1152, 192, "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    MpegAudioFile m;
    ASSERT_TRUE(m.load(test::fixture(std::string("mpegaudio/") + c.file)));
    EXPECT_TRUE(m.isValid());
    EXPECT_EQ(m.firstFrame.versionCode, c.version);
    EXPECT_EQ(m.firstFrame.layerCode, c.layer);
    EXPECT_EQ(MpegAudioFile::sampleRateHz(m.firstFrame), c.rate);
    EXPECT_EQ(m.channelModeText(), c.mode);
    EXPECT_EQ(m.firstFrame.position, c.position);
    EXPECT_EQ(m.firstFrame.frameLength, c.frameLength);
    EXPECT_EQ(m.vbrHeader.found, std::string(c.vbrKind) != "");
    EXPECT_EQ(m.vbrHeader.kind, c.vbrKind);
    EXPECT_EQ(m.vbrHeader.frameTotal, c.frameTotal);
    EXPECT_NEAR(m.lengthSeconds(), c.length, 1e-9);
    EXPECT_EQ(m.sampleCount(), c.samples);
    EXPECT_EQ(m.bitRateKbps(), c.kbps);
    EXPECT_EQ(m.encoderText, c.encoder);
    EXPECT_EQ(m.id3v1Tag.tagPresent, c.id3v1);
    EXPECT_EQ(m.id3v2Tag.tagSize, c.id3v2Size);
  }
}

// The lengths against the true sample counts of the encoded tones: exact for files with
// a Xing or Info frame count once the LAME delay and padding are taken off; for constant
// bit rate without an Info header the length counts every byte of audio, so it is longer
// by the delay and the padding, together less than three frames.
TEST(MpegAudio, LengthsMatchTheEncodedSamples) {
  struct Case {
    const char* file;
    double trueSeconds;
    bool exact;
  };
  const Case cases[] = {
      {"vbr_v4_joint.mp3", 1.0, true},          {"vbr_v6_mono.mp3", 1.0, true},
      {"mpeg2_24k_joint_vbr.mp3", 1.0, true},   {"mpeg25_8k_mono_vbr.mp3", 1.0, true},
      {"cbr128_joint.mp3", 1.0, true},          {"cbr64_stereo_tagged.mp3", 1.0, true},
      {"mpeg2_22k_mono_cbr32.mp3", 1.0, false}, {"layer2_48k_192.mp2", 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = test::fixture(std::string("mpegaudio/") + c.file);
    MpegAudioFile m;
    ASSERT_TRUE(m.load(path));
    const int rate = MpegAudioFile::sampleRateHz(m.firstFrame);
    const int frameSamples = MpegAudioFile::coefficient(m.firstFrame) * 8;
    const auto trueSamples = static_cast<std::int32_t>(std::lround(c.trueSeconds * rate));
    const LameTag lame(path);
    if (c.exact) {
      EXPECT_EQ(m.sampleCount() - lame.encoderDelay() - lame.encoderPadding(), trueSamples);
    } else {
      const double samples = m.lengthSeconds() * rate;
      EXPECT_GE(samples, trueSamples);
      EXPECT_LE(samples, trueSamples + 3 * frameSamples);
    }
  }
}

TEST(MpegAudio, ConstantBitRateFromFileSize) {
  for (const bool padded : {false, true}) {
    SCOPED_TRACE(padded);
    const std::size_t length = padded ? 418 : 417;
    std::string file = frames(l3Header(padded), length, 2);
    file.resize(4000000, '\0');
    const Loaded l = load(file);
    EXPECT_TRUE(l.ok);
    EXPECT_TRUE(l.mpeg.isValid());
    EXPECT_EQ(l.mpeg.fileSize, 4000000);
    EXPECT_EQ(l.mpeg.firstFrame.frameLength, length);
    EXPECT_DOUBLE_EQ(l.mpeg.lengthSeconds(), 250.0);
    EXPECT_EQ(l.mpeg.channelModeText(), "Joint Stereo");
    EXPECT_EQ(l.mpeg.bitRateKbps(), 128);
    EXPECT_EQ(l.mpeg.frameCount(), static_cast<std::int32_t>(4000000 / length));
    EXPECT_EQ(l.mpeg.sampleCount(), padded ? 4000000 / 418 * 1152 : 11049984);
  }
}

TEST(MpegAudio, TagsAreLeftOutOfTheLength) {
  std::string file = emptyId3v2Tag(2048) + frames(l3Header(), 417, 2);
  file.resize(4000000 - 128, '\0');
  file += emptyId3v1Tag();
  const Loaded l = load(file);
  ASSERT_TRUE(l.ok);
  EXPECT_TRUE(l.mpeg.id3v1Tag.tagPresent);
  EXPECT_EQ(l.mpeg.id3v2Tag.tagSize, 2048);
  EXPECT_EQ(l.mpeg.firstFrame.position, 0);  // counted from the end of the ID3v2 tag
  EXPECT_DOUBLE_EQ(l.mpeg.lengthSeconds(), (4000000.0 - 128 - 2048) / 128 / 1000 * 8);
  EXPECT_EQ(l.mpeg.frameCount(), (4000000 - 128 - 2048) / 417);

  // An APE tag is read but its bytes count as audio.
  std::string ape = frames(l3Header(), 417, 2);
  ape.resize(100000 - 32, '\0');
  std::string footer = "APETAGEX";
  test::le32(footer, 2000);
  test::le32(footer, 32);
  test::le32(footer, 0);
  footer += std::string(12, '\0');
  ape += footer;
  const Loaded a = load(ape);
  ASSERT_TRUE(a.ok);
  EXPECT_TRUE(a.mpeg.apeTag.tagPresent);
  EXPECT_DOUBLE_EQ(a.mpeg.lengthSeconds(), 100000.0 / 16000.0);
}

TEST(MpegAudio, FramesOfChangingBitRateAreCountedOneByOne) {
  // No VBR header; 128 kbit/s frames with 160 kbit/s frames among them (522 bytes), a run
  // of bytes that are no frame in the middle, and an ID3v1 tag at the end.
  const std::string fast = frameHeader(3, 1, 10, 0, false, 1);
  std::string file = frames(l3Header(), 417, 10) + frames(fast, 522, 5);
  for (int i = 0; i < 300; ++i) file += frames(i % 3 ? l3Header() : fast, i % 3 ? 417 : 522, 1);
  file += std::string(1000, 'U');
  for (int i = 0; i < 300; ++i) file += frames(i % 2 ? l3Header() : fast, i % 2 ? 417 : 522, 1);
  file += test::emptyId3v1Tag();
  const Loaded l = load(file);
  ASSERT_TRUE(l.ok);
  // The file is read about once: the windows of the walk overlap by a frame's length.
  MemorySource source(file);
  MpegAudioFile counted;
  ASSERT_TRUE(counted.load(source));
  EXPECT_LE(source.bytesRead(), file.size() * 11 / 10 + 4 * MpegAudioFile::kBlockSize);
  EXPECT_FALSE(l.mpeg.vbrHeader.found);
  ASSERT_TRUE(l.mpeg.walk.done);
  EXPECT_EQ(l.mpeg.walk.frames, 615);
  EXPECT_EQ(l.mpeg.frameCount(), 615);
  EXPECT_EQ(l.mpeg.sampleCount(), 615 * 1152);
  EXPECT_DOUBLE_EQ(l.mpeg.lengthSeconds(), 615 * 1152 / 44100.0);
  EXPECT_TRUE(l.mpeg.isValid());
  // An APE tag before the ID3v1 tag is no audio, whatever its bytes look like.
  std::string tagged = file.substr(0, file.size() - 128) +
                       test::apeTagV2({{"Title", std::string("\xFF\xFB\x90\x64") + std::string(413, '\0') +
                                                     "\xFF\xFB\x90\x64" + std::string(500, '\0')}}) +
                       test::emptyId3v1Tag();
  const Loaded withApe = load(tagged);
  ASSERT_TRUE(withApe.mpeg.apeTag.tagPresent);
  EXPECT_EQ(withApe.mpeg.walk.frames, 615);
  // Frames of one bit rate throughout are not walked: the file size tells their count.
  const Loaded cbr = load(frames(l3Header(), 417, 1000));
  EXPECT_FALSE(cbr.mpeg.walk.done);
  EXPECT_EQ(cbr.mpeg.frameCount(), 1000);
}

TEST(MpegAudio, XingFrameCountGivesTheLength) {
  std::string file = frames(l3Header(), 417, 3);
  file.replace(36, 4, "Xing");
  putBe32(file, 36 + 8, 10000);
  putBe32(file, 36 + 12, 10000 * 417);
  const Loaded l = load(file);
  EXPECT_TRUE(l.ok);  // short, but with a VBR header the end of the file is not read
  EXPECT_TRUE(l.mpeg.vbrHeader.found);
  EXPECT_EQ(l.mpeg.vbrHeader.kind, "Xing");
  EXPECT_EQ(l.mpeg.vbrHeader.frameTotal, 10000);
  EXPECT_NEAR(l.mpeg.lengthSeconds(), 144.0 * 10000 * 8 / 44100, 1e-9);
  EXPECT_NEAR(l.mpeg.lengthSeconds(), 261.22, 0.005);
  EXPECT_EQ(l.mpeg.sampleCount(), 11520000);
  EXPECT_EQ(l.mpeg.frameCount(), 10000);
  EXPECT_EQ(l.mpeg.bitRateKbps(), 128);  // 417 bytes * 44100 / 144 / 1000 = 127.7
  EXPECT_TRUE(l.mpeg.isValid());
}

TEST(MpegAudio, XingByteTotalZeroIsNotValid) {
  struct Case {
    std::string header;
    std::size_t length;
    std::size_t label;
  };
  // A padded layer I frame makes the average negative: -4 bytes -> -3.675 kbit/s -> -4,
  // 65532 on the low 16 bits.
  const Case cases[] = {{l3Header(false), 417, 36}, {frameHeader(3, 3, 12, 0, true, 0), 420, 36}};
  for (const auto& c : cases) {
    std::string file = frames(c.header, c.length, 3);
    file.replace(c.label, 4, "Xing");
    putBe32(file, c.label + 8, 10000);
    putBe32(file, c.label + 12, 0);
    const Loaded l = load(file);
    ASSERT_TRUE(l.mpeg.firstFrame.found);
    EXPECT_LE(l.mpeg.bitRateKbps(), 0);
    EXPECT_GT(l.mpeg.lengthSeconds(), 0.1);
    EXPECT_FALSE(l.mpeg.isValid());
  }
}

TEST(MpegAudio, XingTotalsAtTheEdgesOfTheirWidth) {
  struct Case {
    std::uint32_t frames;
    std::uint32_t bytes;
  };
  const Case cases[] = {
      {0x7FFFFFFF, 0x7FFFFFFF}, {0x80000000u, 5}, {1, 0x80000000u}, {0xFFFFFFFF, 0xFFFFFFFF}, {0, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    std::string file = frames(l3Header(), 417, 3);
    file.replace(36, 4, "Xing");
    putBe32(file, 44, c.frames);
    putBe32(file, 48, c.bytes);
    const Loaded l = load(file);
    ASSERT_TRUE(l.mpeg.firstFrame.found);
    // Every getter copes: the 32-bit products wrap, the rounding stays in range.
    (void)l.mpeg.lengthSeconds();
    (void)l.mpeg.bitRateKbps();
    (void)l.mpeg.sampleCount();
    EXPECT_EQ(l.mpeg.frameCount(), static_cast<std::int32_t>(c.frames));
  }
  // 0x7FFFFFFF frames * 1152 wraps to -1152 in 32 bits: a negative length, not valid.
  std::string file = frames(l3Header(), 417, 3);
  file.replace(36, 4, "Xing");
  putBe32(file, 44, 0x7FFFFFFF);
  putBe32(file, 48, 0x7FFFFFFF);
  const Loaded l = load(file);
  EXPECT_DOUBLE_EQ(l.mpeg.lengthSeconds(), -1152.0 / 44100);
  EXPECT_EQ(l.mpeg.sampleCount(), -1152);
  EXPECT_FALSE(l.mpeg.isValid());
}

TEST(MpegAudio, XingLabelDependsOnVersionAndMode) {
  struct Case {
    std::string header;
    std::size_t length;
    std::size_t label;
  };
  const Case cases[] = {
      {frameHeader(3, 1, 9, 0, false, 0), 417, 36},  // MPEG-1 stereo
      {frameHeader(3, 1, 9, 0, false, 3), 417, 21},  // MPEG-1 mono
      {frameHeader(2, 1, 8, 0, false, 1), 208, 21},  // MPEG-2 joint stereo (64 kbit/s, 22050)
      {frameHeader(2, 1, 8, 0, false, 3), 208, 13},  // MPEG-2 mono
      {frameHeader(0, 1, 8, 0, false, 3), 417, 13},  // MPEG 2.5 mono (64 kbit/s, 11025)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string file = frames(c.header, c.length, 3);
    file.replace(c.label, 4, "Xing");
    putBe32(file, c.label + 8, 100);
    putBe32(file, c.label + 12, static_cast<std::uint32_t>(100 * c.length));
    EXPECT_TRUE(load(file).mpeg.vbrHeader.found);
    // The label one place off is not a VBR header.
    std::string off = frames(c.header, c.length, 3);
    off.replace(c.label + 1, 4, "Xing");
    EXPECT_FALSE(load(off).mpeg.vbrHeader.found);
  }
}

TEST(MpegAudio, VbriHeader) {
  struct Case {
    std::string header;
    std::size_t length;
    std::size_t label;
  };
  // VBRI sits 32 bytes after the header in every frame; it is found there and at the
  // place of a Xing label.
  const Case cases[] = {
      {frameHeader(3, 1, 9, 0, false, 1), 417, 36},
      {frameHeader(3, 1, 9, 0, false, 3), 417, 36},
      {frameHeader(3, 1, 9, 0, false, 3), 417, 21},
      {frameHeader(2, 1, 8, 0, false, 3), 208, 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string file = frames(c.header, c.length, 3);
    file.replace(c.label, 4, "VBRI");
    putBe32(file, c.label + 10, 123456);
    putBe32(file, c.label + 14, 500);
    const Loaded l = load(file);
    ASSERT_TRUE(l.mpeg.vbrHeader.found);
    EXPECT_EQ(l.mpeg.vbrHeader.kind, "VBRI");
    EXPECT_EQ(l.mpeg.vbrHeader.byteTotal, 123456);
    EXPECT_EQ(l.mpeg.vbrHeader.frameTotal, 500);
    EXPECT_EQ(l.mpeg.sampleCount(), 500 * MpegAudioFile::coefficient(l.mpeg.firstFrame) * 8);
  }
}

TEST(MpegAudio, HeaderTest) {
  struct Case {
    const char* what;
    std::string header;
    bool found;
  };
  std::string noSync = l3Header();
  noSync[0] = '\xFE';
  std::string shortSync = l3Header();
  shortSync[1] = static_cast<char>(shortSync[1] & 0xDF);
  const Case cases[] = {
      {"good", l3Header(), true},
      {"emphasis 1", frameHeader(3, 1, 9, 0, false, 1, 1), true},
      {"emphasis 3", frameHeader(3, 1, 9, 0, false, 1, 3), true},
      {"first byte", noSync, false},
      {"sync bits of the second byte", shortSync, false},
      {"reserved version", frameHeader(1, 1, 9, 0, false, 1), false},
      {"reserved layer", frameHeader(3, 0, 9, 0, false, 1), false},
      {"bit-rate index 15", frameHeader(3, 1, 15, 0, false, 1), false},
      {"free format", frameHeader(3, 1, 0, 0, false, 1), false},
      {"sample-rate index 3", frameHeader(3, 1, 9, 3, false, 1), false},
      {"emphasis 2", frameHeader(3, 1, 9, 0, false, 1, 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Long enough for every search, frames all the way.
    const std::string file = frames(c.header, 417, 30);
    const Loaded l = load(file);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.mpeg.firstFrame.found, c.found);
    if (!c.found) expectEmpty(l.mpeg);
  }
}

TEST(MpegAudio, NeedsASecondHeaderOneFrameLater) {
  // A lone header, or a second one in the wrong place, is not a frame.
  std::string lone = l3Header() + std::string(8000, '\0');
  EXPECT_FALSE(load(lone).mpeg.firstFrame.found);
  std::string wrong = frames(l3Header(), 416, 20);
  EXPECT_FALSE(load(wrong).mpeg.firstFrame.found);
  // Garbage before the first frame moves it.
  std::string later = std::string(1000, '\x11') + frames(l3Header(), 417, 20);
  const Loaded l = load(later);
  EXPECT_TRUE(l.mpeg.firstFrame.found);
  EXPECT_EQ(l.mpeg.firstFrame.position, 1000);
  EXPECT_DOUBLE_EQ(l.mpeg.lengthSeconds(), (later.size() - 1000.0) / 16000.0);
}

TEST(MpegAudio, SearchStopsAtTheLastStartPositionAndTheEndOfTheBlock) {
  // First frame at 1729 (the last position tried); a 417-byte frame then fits the block.
  std::string at1729 = std::string(1729, '\0') + frames(l3Header(), 417, 20);
  EXPECT_EQ(load(at1729).mpeg.firstFrame.position, 1729);
  // First frame at 1730: not found at the start; the middle search takes over.
  std::string at1730 = std::string(1730, '\0') + frames(l3Header(), 417, 20);
  const Loaded l = load(at1730);
  ASSERT_TRUE(l.mpeg.firstFrame.found);
  const std::size_t middle = at1730.size() / 2;
  EXPECT_EQ(static_cast<std::size_t>(l.mpeg.firstFrame.position), (1730 + 417 * 20 - middle) % 417);
  // A 1728-byte layer II frame (384 kbit/s, 32000 Hz) at 1729 has its follower at 3457,
  // past the 3458 bytes of the block; from the middle (2592) the same happens one frame on.
  const std::string big = frameHeader(3, 2, 14, 2, false, 0);
  const std::string cut = std::string(1729, '\0') + frames(big, 1728, 2);
  const Loaded c = load(cut);
  EXPECT_TRUE(c.ok);
  EXPECT_FALSE(c.mpeg.firstFrame.found);
  // One more frame and the middle block holds a frame and its follower.
  EXPECT_TRUE(load(cut + frames(big, 1728, 1)).mpeg.firstFrame.found);
}

TEST(MpegAudio, GarbageAfterTheTagIsSkippedFromTheMiddle) {
  const std::string tag = emptyId3v2Tag(1024);
  std::string file = tag + std::string(3458, '\0');
  const std::size_t audioStart = file.size();
  file += frames(l3Header(), 417, 200);
  const Loaded l = load(file);
  ASSERT_TRUE(l.ok);
  ASSERT_TRUE(l.mpeg.firstFrame.found);
  // The middle block starts at (file size - tag size) / 2 from the start of the file.
  const std::size_t middle = (file.size() - tag.size()) / 2;
  EXPECT_EQ(static_cast<std::size_t>(l.mpeg.firstFrame.position), (417 - (middle - audioStart) % 417) % 417);
  EXPECT_TRUE(l.mpeg.isValid());
  // The length still counts from the end of the tag, less the position in the middle block.
  EXPECT_DOUBLE_EQ(l.mpeg.lengthSeconds(),
                   static_cast<double>(file.size() - tag.size() - l.mpeg.firstFrame.position) / 16000.0);

  // A first block shorter than 3458 bytes is not searched again.
  std::string shortFile = tag + std::string(3000, '\0');
  const Loaded s = load(shortFile);
  EXPECT_TRUE(s.ok);
  expectEmpty(s.mpeg);
}

TEST(MpegAudio, LayerOneFramesAreWholeSlots) {
  // Layer I at 44100 Hz, 384 kbit/s: 104 slots of 4 bytes, 416 bytes (108 padded), not
  // 48 * 384000 / 44100 = 417.
  const std::string header = frameHeader(3, 3, 12, 0, false, 0);
  const std::string file = frames(header, 416, 40);
  const Loaded l = load(file);
  ASSERT_TRUE(l.ok);
  ASSERT_TRUE(l.mpeg.firstFrame.found);
  EXPECT_EQ(l.mpeg.firstFrame.frameLength, 416);
  EXPECT_EQ(l.mpeg.frameCount(), 40);
  EXPECT_EQ(l.mpeg.sampleCount(), 40 * 384);
  EXPECT_TRUE(l.mpeg.isValid());

  MpegAudioFile::FrameData padded;
  padded.versionCode = 3;
  padded.layerCode = 3;
  padded.bitRateIndex = 12;
  padded.sampleRateIndex = 0;
  padded.padded = true;
  EXPECT_EQ(MpegAudioFile::computeFrameLength(padded), 420);
  // At 48000 and 32000 Hz the slots come out whole anyway.
  padded.sampleRateIndex = 1;
  padded.padded = false;
  EXPECT_EQ(MpegAudioFile::computeFrameLength(padded), 384);
}

TEST(MpegAudio, FrameLengths) {
  struct Case {
    int version, layer, bitRateIndex, sampleRateIndex;
    bool padded;
    int length, bitRate, rate;
  };
  const Case cases[] = {
      {3, 1, 9, 0, false, 417, 128, 44100},  {3, 1, 9, 0, true, 418, 128, 44100},
      {3, 1, 14, 2, true, 1441, 320, 32000}, {3, 2, 14, 2, false, 1728, 384, 32000},
      {2, 1, 1, 1, false, 24, 8, 24000},     {0, 1, 1, 2, false, 72, 8, 8000},
      {0, 2, 14, 2, true, 2881, 160, 8000},  {2, 3, 14, 2, false, 768, 256, 16000},
  };
  for (const auto& c : cases) {
    MpegAudioFile::FrameData f;
    f.versionCode = static_cast<std::uint8_t>(c.version);
    f.layerCode = static_cast<std::uint8_t>(c.layer);
    f.bitRateIndex = static_cast<std::uint8_t>(c.bitRateIndex);
    f.sampleRateIndex = static_cast<std::uint8_t>(c.sampleRateIndex);
    f.padded = c.padded;
    SCOPED_TRACE(c.length);
    EXPECT_EQ(MpegAudioFile::computeFrameLength(f), c.length);
    EXPECT_EQ(MpegAudioFile::tableBitRate(f), c.bitRate);
    EXPECT_EQ(MpegAudioFile::sampleRateHz(f), c.rate);
  }
}

TEST(MpegAudio, ShortConstantBitRateFileFailsAtTheEnd) {
  // Under 3458 bytes without a VBR header the tail block cannot be read: the load fails,
  // but the first frame's values stay.
  const std::string file = frames(l3Header(), 417, 8);
  const Loaded l = load(file);
  EXPECT_FALSE(l.ok);
  EXPECT_TRUE(l.mpeg.firstFrame.found);
  EXPECT_EQ(l.mpeg.fileSize, 417 * 8);
  // 3458 bytes exactly reads fine; with an ID3v1 tag 3586 are needed.
  std::string audio = frames(l3Header(), 417, 9);
  EXPECT_TRUE(load(audio.substr(0, 3458)).ok);
  EXPECT_FALSE(load(audio.substr(0, 3457)).ok);
  EXPECT_TRUE(load(audio.substr(0, 3458) + emptyId3v1Tag()).ok);
  EXPECT_FALSE(load(audio.substr(0, 3457) + emptyId3v1Tag()).ok);
}

TEST(MpegAudio, TinyAndEmptyFiles) {
  for (const std::size_t size : {0, 4, 127}) {
    SCOPED_TRACE(size);
    std::string file = frames(l3Header(), 417, 1).substr(0, size);
    const Loaded l = load(file);
    EXPECT_FALSE(l.ok);  // too short for the ID3v1 reader
    expectEmpty(l.mpeg);
  }
  MpegAudioFile m;
  EXPECT_FALSE(m.load(test::fixture("mpegaudio/missing.mp3")));
  expectEmpty(m);
}

TEST(MpegAudio, EncoderSignatureNearTheEnd) {
  struct Case {
    const char* what;
    std::size_t fromEnd;  // bytes from the end of the audio to the signature
    const char* signature;
    const char* expected;
  };
  // The last place looked at starts 8 bytes before the end; the first 5 frames (2085
  // bytes) further back.
  const Case cases[] = {
      {"LAME at the last place", 8, "LAME3.99r", "LAME3.99"},
      {"LAME five frames back", 8 + 2085, "LAME3.98", "LAME3.98"},
      {"LAME too far back", 8 + 2086, "LAME3.98", ""},
      {"LAME too close to the end", 7, "LAME", ""},
      {"GOGO", 100, "GOGO-no-coda", "GOGO"},
  };
  for (const bool withId3v1 : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      std::string file = frames(l3Header(), 417, 2);
      file.resize(20000, '\0');
      const std::string sig = c.signature;
      file.replace(file.size() - c.fromEnd, std::min(sig.size(), c.fromEnd), sig.substr(0, c.fromEnd));
      if (withId3v1) file += emptyId3v1Tag();
      const Loaded l = load(file);
      EXPECT_TRUE(l.ok);
      EXPECT_EQ(l.mpeg.encoderText, c.expected);
    }
  }
  // The latest signature wins.
  std::string file = frames(l3Header(), 417, 2);
  file.resize(20000, '\0');
  file.replace(20000 - 500, 8, "LAME3.90");
  file.replace(20000 - 100, 4, "GOGO");
  EXPECT_EQ(load(file).mpeg.encoderText, "GOGO");
}

TEST(MpegAudio, ReloadStartsEmpty) {
  MpegAudioFile m;
  ASSERT_TRUE(m.load(test::fixture("mpegaudio/cbr64_stereo_tagged.mp3")));
  ASSERT_TRUE(m.isValid());
  ASSERT_TRUE(m.id3v1Tag.tagPresent);
  // A file with tags but no frame: everything, tags included, is empty again.
  std::string noAudio = emptyId3v2Tag(100) + std::string(5000, '\x01') + emptyId3v1Tag();
  MemorySource src(noAudio);
  EXPECT_TRUE(m.load(src));
  expectEmpty(m);
  // A VBR load followed by a CBR one leaves no VBR header behind.
  ASSERT_TRUE(m.load(test::fixture("mpegaudio/vbr_v4_joint.mp3")));
  ASSERT_TRUE(m.vbrHeader.found);
  ASSERT_TRUE(m.load(test::fixture("mpegaudio/layer2_48k_192.mp2")));
  EXPECT_FALSE(m.vbrHeader.found);
  EXPECT_EQ(m.vbrHeader.kind, "");
}

TEST(MpegAudio, ReadsOnlyThreeBlocksBesideTheTags) {
  // Garbage at the start and no VBR header: start, middle and end blocks are all read.
  const std::string file = std::string(3458, '\0') + frames(l3Header(), 417, 3000) + emptyId3v1Tag();
  MemorySource tagsOnly(file);
  Id3v1Tag v1;
  Id3v2Tag v2;
  ApeTag ape;
  v2.load(tagsOnly);
  v1.load(tagsOnly);
  ape.load(tagsOnly);
  MemorySource src(file);
  MpegAudioFile m;
  ASSERT_TRUE(m.load(src));
  ASSERT_TRUE(m.firstFrame.found);
  EXPECT_EQ(src.bytesRead() - tagsOnly.bytesRead(), 3u * 3458u);
}

}  // namespace
}  // namespace scorch
