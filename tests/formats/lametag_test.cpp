#include "readers/lametag.h"

#include <gtest/gtest.h>

#include <regex>

#include "readers/mpegaudiofile.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

// A first frame (MPEG-1 layer III, 128 kbit/s, stereo, 417 bytes) with an info label at
// `label` and a LAME block 120 bytes after it.
std::string infoFrame(std::size_t label, const std::string& labelText, const std::string& version, std::uint16_t delay,
                      std::uint16_t padding) {
  std::string f(417, '\0');
  f.replace(0, 4, std::string("\xFF\xFB\x90\x44", 4));
  f.replace(label, 4, labelText);
  const std::size_t l = label + 120;
  f.replace(l, 4, "LAME");
  f.replace(l + 4, version.size(), version);
  f[l + 21] = static_cast<char>(delay >> 4);
  f[l + 22] = static_cast<char>(((delay & 0x0F) << 4) | (padding >> 8));
  f[l + 23] = static_cast<char>(padding & 0xFF);
  return f;
}

LameTag fromBytes(const std::string& bytes) {
  MemorySource src(bytes);
  return LameTag(src);
}

TEST(LameTag, BlockAfterInfoLabel) {
  // No tag, "Info" at 36 and "LAME" at 156: version from bytes 160-164, delay from 177-178,
  // padding from 178-179.
  std::string f = infoFrame(36, "Info", "3.99r", 0, 0);
  ASSERT_EQ(f.substr(156, 4), "LAME");
  f[177] = '\x24';
  f[178] = '\x05';
  f[179] = '\x7C';
  const auto r = fromBytes(f);
  EXPECT_EQ(r.encoderVersion(), "3.99r");
  EXPECT_EQ(r.encoderDelay(), 0x24 * 16 + 0x05 / 16);       // 576
  EXPECT_EQ(r.encoderPadding(), (0x05 % 16) * 256 + 0x7C);  // 1404
  EXPECT_EQ(r.encoderDelay(), 576);
  EXPECT_EQ(r.encoderPadding(), 1404);
}

TEST(LameTag, LabelPlaces) {
  struct Case {
    std::size_t label;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {13, "Xing", true},  {21, "Info", true},
      {36, "Xing", true},  {0, "\xFF\xFB\x90\x44", true},  // no label: the block is looked for 120 bytes in
      {20, "Xing", false},                                 // not one of the three places: looked for at 120
      {36, "xing", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto r = fromBytes(infoFrame(c.label, c.text, "3.100", 0xABC, 0x123));
    EXPECT_EQ(r.encoderVersion(), c.found ? "3.100" : "");
    EXPECT_EQ(r.encoderDelay(), c.found ? 0xABC : 0);
    EXPECT_EQ(r.encoderPadding(), c.found ? 0x123 : 0);
  }
  // Without any label the LAME block is looked for 120 bytes after the frame start.
  std::string bare(417, '\0');
  bare.replace(120, 4, "LAME");
  bare.replace(124, 4, "3.97");
  EXPECT_EQ(fromBytes(bare).encoderVersion(), "3.97");
}

TEST(LameTag, FieldWidths) {
  const auto r = fromBytes(infoFrame(36, "Xing", "3.98.4", 0xFFF, 0xFFF));
  EXPECT_EQ(r.encoderVersion(), "3.98.");  // five characters at most
  EXPECT_EQ(r.encoderDelay(), 0xFFF);
  EXPECT_EQ(r.encoderPadding(), 0xFFF);
  // The version stops at a zero byte.
  std::string shortVersion = infoFrame(36, "Xing", "3.9", 1, 2);
  EXPECT_EQ(fromBytes(shortVersion).encoderVersion(), "3.9");
}

TEST(LameTag, AfterAnId3v2Tag) {
  struct Case {
    const char* what;
    std::string header;
    std::size_t first;
  };
  // The size bytes are taken whole: 0x80 in the last byte counts 128.
  const Case cases[] = {
      {"plain", std::string("ID3\x03\x00\x00\x00\x00\x01\x00", 10), 10 + 128},
      {"footer flag", std::string("ID3\x04\x00\x10\x00\x00\x01\x00", 10), 10 + 128 + 10},
      {"unmasked size byte", std::string("ID3\x03\x00\x00\x00\x00\x00\x80", 10), 10 + 128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = c.header;
    file.resize(c.first, '\0');
    file += infoFrame(36, "Info", "3.100", 576, 1000);
    const auto r = fromBytes(file);
    EXPECT_EQ(r.encoderVersion(), "3.100");
    EXPECT_EQ(r.encoderPadding(), 1000);
  }
}

TEST(LameTag, ShortOrForeignInput) {
  for (const std::size_t size : {0, 9, 40, 156, 179}) {
    SCOPED_TRACE(size);
    // Cut just before the padding's last byte: it reads as zero.
    const auto r = fromBytes(infoFrame(36, "Info", "3.100", 576, 0x57C).substr(0, size));
    if (size >= 160) {
      EXPECT_EQ(r.encoderVersion(), "3.100");
      EXPECT_EQ(r.encoderPadding(), 0x500);
    } else {
      EXPECT_EQ(r.encoderVersion(), "");
      EXPECT_EQ(r.encoderDelay(), 0);
    }
  }
  // An ID3v2 size pointing far past the end.
  const auto far = fromBytes(std::string("ID3\x03\x00\x10\xFF\xFF\xFF\xFF", 10));
  EXPECT_EQ(far.encoderVersion(), "");
}

TEST(LameTag, MissingFileThrows) {
  test::ScratchDir dir;
  EXPECT_THROW(LameTag(dir.file("missing.mp3")), FileError);
  EXPECT_THROW(LameTag(dir.path()), FileError);
  try {
    LameTag r(dir.file("missing.mp3"));
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.mp3"), std::string::npos);
  }
}

// Values lame wrote, as ffmpeg's mp3 demuxer reports them (tests/fixtures/mpegaudio).
TEST(LameTag, RealFiles) {
  struct Case {
    const char* file;
    const char* version;
    int delay, padding;
  };
  const Case cases[] = {
      {"cbr128_joint.mp3", "3.100", 576, 1404},       {"vbr_v4_joint.mp3", "3.100", 576, 1404},
      {"vbr_v6_mono.mp3", "3.100", 576, 1404},        {"cbr64_stereo_tagged.mp3", "3.100", 576, 1404},
      {"mpeg2_24k_joint_vbr.mp3", "3.100", 576, 768}, {"mpeg25_8k_mono_vbr.mp3", "3.100", 576, 640},
      {"mpeg2_22k_mono_cbr32.mp3", "", 0, 0},         {"layer2_48k_192.mp2", "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const LameTag r(test::fixture(std::string("mpegaudio/") + c.file));
    EXPECT_EQ(r.encoderVersion(), c.version);
    EXPECT_EQ(r.encoderDelay(), c.delay);
    EXPECT_EQ(r.encoderPadding(), c.padding);
  }
}

// Fresh files from lame: delay and padding as ffmpeg reads them, and the frame count of
// the Xing header (VBR) or the Info header (CBR) less delay and padding gives exactly the
// samples put in.
TEST(LameTag, AgreesWithFfmpegOnFreshFiles) {
  struct Case {
    std::vector<std::string> options;
    int channels, rate;
    double seconds;
    bool vbr;
  };
  const Case cases[] = {
      {{"-V", "2"}, 2, 44100, 0.7, true},
      {{"-V", "7", "-m", "m", "--resample", "16"}, 1, 44100, 0.3, true},
      {{"--abr", "96"}, 2, 48000, 0.9, true},
      {{"-b", "320"}, 2, 32000, 0.4, false},
      {{"-b", "64", "--resample", "11.025"}, 2, 44100, 0.6, false},
  };
  test::ScratchDir dir;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[1]);
    const std::string wav = dir.file(std::to_string(n) + ".wav");
    const std::string mp3 = dir.file(std::to_string(n++) + ".mp3");
    test::makeWavWithSox(wav, c.seconds, c.channels, c.rate);
    std::vector<std::string> args = {"lame", "--quiet"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(wav);
    args.push_back(mp3);
    std::string out;
    ASSERT_EQ(test::run(args, &out), 0) << out;
    ASSERT_EQ(test::run({"ffprobe", "-v", "debug", mp3}, &out), 0) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("\\] pad ([0-9]+) ([0-9]+)"))) << out;
    const LameTag r(mp3);
    EXPECT_EQ(r.encoderVersion(), "3.100");
    EXPECT_EQ(r.encoderDelay(), std::stoi(m[1]));
    EXPECT_EQ(r.encoderPadding(), std::stoi(m[2]));

    MpegAudioFile mpeg;
    ASSERT_TRUE(mpeg.load(mp3));
    EXPECT_TRUE(mpeg.isValid());
    EXPECT_TRUE(mpeg.vbrHeader.found);
    EXPECT_EQ(mpeg.vbrHeader.kind, c.vbr ? "Xing" : "Info");
    // The samples put in, at the rate lame encoded at: ffmpeg takes delay and padding off.
    ASSERT_EQ(test::run({"ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-ac", "1", "-"}, &out), 0);
    const auto decoded = static_cast<std::int64_t>(out.size() / 2);
    EXPECT_EQ(mpeg.sampleCount() - r.encoderDelay() - r.encoderPadding(), decoded);
    EXPECT_NEAR(mpeg.lengthSeconds() * MpegAudioFile::sampleRateHz(mpeg.firstFrame),
                static_cast<double>(decoded + r.encoderDelay() + r.encoderPadding()), 1e-6);
  }
}

}  // namespace
}  // namespace scorch
