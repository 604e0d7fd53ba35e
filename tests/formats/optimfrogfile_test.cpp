#include "readers/optimfrogfile.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::le16;
using test::le32;

struct Header {
  std::uint64_t totalSamples = 882000;  // over all channels
  std::uint8_t sampleType = 1;
  std::uint8_t channelMode = 1;
  std::uint32_t sampleRate = 44100;
  std::uint8_t compression = 0x2A;
  const char* id = "OFR ";
};

std::string ofrHeader(const Header& h) {
  std::string s = h.id;
  le32(s, 15);
  le32(s, static_cast<std::uint32_t>(h.totalSamples));
  le16(s, static_cast<std::uint16_t>(h.totalSamples >> 32));
  s += static_cast<char>(h.sampleType);
  s += static_cast<char>(h.channelMode);
  le32(s, h.sampleRate);
  le16(s, 0x4500);
  s += static_cast<char>(h.compression);
  return s;
}

// A header followed by enough bytes for the tag readers to look at.
std::string ofrFile(const Header& h) { return ofrHeader(h) + std::string(200, '\x33'); }

OptimFrogFile loaded(const std::string& bytes, bool* result = nullptr) {
  OptimFrogFile ofr;
  MemorySource src(bytes);
  const bool ok = ofr.load(src);
  if (result) *result = ok;
  return ofr;
}

TEST(OptimFrog, StereoHeader) {
  bool ok = false;
  const OptimFrogFile ofr = loaded(ofrFile({}), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(ofr.isValid());
  EXPECT_EQ(ofr.fileSize, 223);
  EXPECT_EQ(ofr.sampleCount(), 441000u);
  EXPECT_EQ(ofr.sampleRate, 44100);
  EXPECT_EQ(ofr.channelModeText(), "Stereo");
  EXPECT_DOUBLE_EQ(ofr.lengthSeconds(), 10.0);
  EXPECT_EQ(ofr.compressionCode, 0x2A);
  EXPECT_EQ(ofr.encoderCode, 0x4500);
  EXPECT_EQ(ofr.headerSize, 15u);
}

TEST(OptimFrog, MonoCountsEverySample) {
  Header h;
  h.channelMode = 0;
  h.totalSamples = 441000;
  const OptimFrogFile ofr = loaded(ofrFile(h));
  EXPECT_TRUE(ofr.isValid());
  EXPECT_EQ(ofr.channelModeText(), "Mono");
  EXPECT_EQ(ofr.sampleCount(), 441000u);
  EXPECT_DOUBLE_EQ(ofr.lengthSeconds(), 10.0);
}

TEST(OptimFrog, FortyEightBitTotalIsHalvedAsOneNumber) {
  // 2^32 + 2 samples over two channels: the bit shifted out of the high part belongs to
  // the low part.
  Header h;
  h.totalSamples = 0x100000002ull;
  const OptimFrogFile ofr = loaded(ofrFile(h));
  EXPECT_EQ(ofr.totalSamplesHigh, 1);
  EXPECT_EQ(ofr.totalSamplesLow, 2u);
  EXPECT_EQ(ofr.sampleCount(), 0x80000001ull);
  EXPECT_DOUBLE_EQ(ofr.lengthSeconds(), 2147483649.0 / 44100);
  h.totalSamples = 0xFFFFFFFFFFFFull;
  EXPECT_EQ(loaded(ofrFile(h)).sampleCount(), 0x7FFFFFFFFFFFull);
}

TEST(OptimFrog, ValidityLimits) {
  struct Case {
    const char* what;
    Header h;
    bool valid;
  };
  const auto with = [](auto change) {
    Header h;
    change(h);
    return h;
  };
  const Case cases[] = {
      {"sample type 10", with([](Header& h) { h.sampleType = 10; }), true},
      {"sample type 11", with([](Header& h) { h.sampleType = 11; }), false},
      {"channel mode 2", with([](Header& h) { h.channelMode = 2; }), false},
      {"compression 79", with([](Header& h) { h.compression = 79; }), true},
      {"compression 80", with([](Header& h) { h.compression = 80; }), false},
      {"rate 0", with([](Header& h) { h.sampleRate = 0; }), false},
      {"rate past the signed range", with([](Header& h) { h.sampleRate = 0x80000000u; }), false},
      {"rate 1", with([](Header& h) { h.sampleRate = 1; }), true},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const OptimFrogFile ofr = loaded(ofrFile(c.h), &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(ofr.isValid(), c.valid) << c.what;
    if (!c.valid) {
      EXPECT_EQ(ofr.lengthSeconds(), 0.0) << c.what;
    }
  }
  Header three;
  three.channelMode = 2;
  EXPECT_EQ(loaded(ofrFile(three)).channelModeText(), "");
}

TEST(OptimFrog, NotOptimFrog) {
  Header lower;
  lower.id = "ofr ";
  bool ok = true;
  const OptimFrogFile ofr = loaded(ofrFile(lower), &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(ofr.isValid());
  EXPECT_EQ(ofr.lengthSeconds(), 0.0);
  loaded("", &ok);
  EXPECT_FALSE(ok);
  // A header cut short keeps zeros where the file ended: found, but no sample rate.
  const OptimFrogFile cut = loaded(ofrHeader({}).substr(0, 16), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(cut.isValid());
  EXPECT_EQ(cut.sampleRate, 0);
  EXPECT_EQ(cut.channelMode, 1);
}

TEST(OptimFrog, HeaderBehindId3v2Tag) {
  std::string tag = "ID3";
  tag += std::string("\x03\x00\x00\x00\x00\x01\x00", 7);  // 128 bytes of tag body
  tag += std::string(128, '\0');
  const OptimFrogFile ofr = loaded(tag + ofrFile({}));
  EXPECT_EQ(ofr.id3v2Tag.tagSize, 138);
  EXPECT_TRUE(ofr.isValid());
  EXPECT_DOUBLE_EQ(ofr.lengthSeconds(), 10.0);
}

TEST(OptimFrog, MissingFileThrowsAndLeavesTheReaderEmpty) {
  test::ScratchDir dir;
  test::writeFile(dir.file("a.ofr"), ofrFile({}));
  OptimFrogFile ofr;
  ASSERT_TRUE(ofr.load(dir.file("a.ofr")));
  ASSERT_TRUE(ofr.isValid());
  EXPECT_THROW(ofr.load(dir.file("missing.ofr")), FileError);
  EXPECT_FALSE(ofr.isValid());
  EXPECT_EQ(ofr.fileSize, 0);
  EXPECT_EQ(ofr.sampleCount(), 0u);
  EXPECT_THROW(ofr.load(dir.path()), FileError);
  try {
    ofr.load(dir.file("missing.ofr"));
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.ofr"), std::string::npos);
  }
}

}  // namespace
}  // namespace scorch
