#include "readers/aacfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace scorch {
namespace {

// Writes fields most significant bit first.
class BitWriter {
 public:
  BitWriter& put(std::uint64_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) bits_.push_back((value >> i) & 1u);
    return *this;
  }
  std::string bytes() const {
    std::string out((bits_.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits_.size(); ++i)
      if (bits_[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
  }

 private:
  std::vector<bool> bits_;
};

struct Adts {
  unsigned length = 372;   // whole frame, header included
  unsigned rateIndex = 4;  // 44100 Hz
  unsigned channels = 2;
  unsigned fullness = 0x7FF;  // 0x7FF marks a variable bit rate
  bool mpeg2 = false;
  unsigned objectType = 1;  // AAC LC
  bool emphasis = false;    // early MPEG-4 header with two emphasis bits
};

std::string adtsFrame(const Adts& a) {
  BitWriter w;
  w.put(0xFFF, 12).put(a.mpeg2 ? 1 : 0, 1).put(0, 2).put(1, 1);
  w.put(a.objectType, 2).put(a.rateIndex, 4).put(0, 1).put(a.channels, 3).put(0, 2);
  if (a.emphasis) w.put(0, 2);
  w.put(0, 2).put(a.length, 13).put(a.fullness, 11).put(0, 2);
  std::string f = w.bytes();
  if (f.size() < a.length) f += std::string(a.length - f.size(), '\x21');
  return f;
}

std::string frames(const Adts& a, int count) {
  const std::string frame = adtsFrame(a);
  std::string out;
  out.reserve(frame.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += frame;
  return out;
}

AacFile loaded(const std::string& bytes, bool* result = nullptr) {
  AacFile aac;
  MemorySource src(bytes);
  const bool ok = aac.load(src);
  if (result) *result = ok;
  return aac;
}

TEST(AacFile, AdtsConstantBitRateFromTheFirstFrame) {
  Adts a;
  a.fullness = 0x123;
  std::string file = adtsFrame(a);
  file += std::string(1000000 - file.size(), '\0');
  bool ok = false;
  const AacFile aac = loaded(file, &ok);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.headerType, 2);
  EXPECT_EQ(aac.mpegVersion, 2);
  EXPECT_EQ(aac.profile, 2);
  EXPECT_EQ(aac.sampleRate, 44100);
  EXPECT_EQ(aac.channelCount, 2);
  EXPECT_EQ(aac.bitRateType, 1);
  EXPECT_EQ(aac.framesCounted, 1u);
  EXPECT_EQ(aac.bitRate, 128166);  // round(44100 x 372 x 8 / 1024)
  EXPECT_NEAR(aac.lengthSeconds(), 62.42, 0.005);
  EXPECT_DOUBLE_EQ(aac.lengthSeconds(), 8000000.0 / 128166);
}

TEST(AacFile, AdtsVariableBitRateWalksEveryFrame) {
  Adts a;
  a.length = 100;
  std::string file = frames(a, 3);
  a.length = 400;
  file += frames(a, 2);
  const AacFile aac = loaded(file);
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.bitRateType, 2);
  EXPECT_EQ(aac.framesCounted, 5u);
  EXPECT_EQ(aac.bitRate, std::lround(44100.0 * 1100 * 8 / 1024 / 5));
  EXPECT_NEAR(aac.lengthSeconds(), 5 * 1024 / 44100.0, 1e-4);
}

TEST(AacFile, AdtsWalkCountsTheFrameWhoseSyncFailed) {
  // Three frames and an ID3v1 tag: the walk stops at "TAG", counting it as a fourth frame.
  Adts a;
  a.length = 100;
  std::string tag = "TAG" + std::string(125, ' ');
  const AacFile aac = loaded(frames(a, 3) + tag);
  EXPECT_TRUE(aac.id3v1Tag.tagPresent);
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.framesCounted, 4u);
  EXPECT_EQ(aac.bitRate, 25840);  // round(44100 x 300 x 8 / 1024 / 4) = round(25839.84)
  EXPECT_DOUBLE_EQ(aac.lengthSeconds(), 428.0 * 8 / 25840);
}

TEST(AacFile, AdtsBitRateRoundsHalfToEven) {
  Adts a;
  a.rateIndex = 11;  // 8000 Hz: 8000 x 8 / 1024 = 62.5 bit/s per byte of frame
  a.fullness = 0;
  const struct {
    unsigned length;
    std::int32_t bitRate;
  } cases[] = {{9, 562}, {11, 688}, {10, 625}};  // 562.5, 687.5, 625
  for (const auto& c : cases) {
    a.length = c.length;
    EXPECT_EQ(loaded(adtsFrame(a) + std::string(200, '\0')).bitRate, c.bitRate) << c.length;
  }
}

TEST(AacFile, AdtsHeaderFields) {
  Adts a;
  a.mpeg2 = true;
  a.objectType = 0;
  a.rateIndex = 3;
  a.channels = 1;
  const AacFile aac = loaded(frames(a, 2));
  EXPECT_TRUE(aac.isValid());
  EXPECT_EQ(aac.mpegVersion, 1);
  EXPECT_EQ(aac.profile, 1);
  EXPECT_EQ(aac.sampleRate, 48000);
  EXPECT_EQ(aac.channelCount, 1);  // the admission wants 2
  const std::int32_t rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                16000, 12000, 11025, 8000,  0,     0,     0,     0};
  for (unsigned i = 0; i < 16; ++i) {
    a.rateIndex = i;
    EXPECT_EQ(loaded(frames(a, 1)).sampleRate, rates[i]) << i;
    EXPECT_EQ(loaded(frames(a, 1)).isValid(), rates[i] > 0) << i;
  }
}

TEST(AacFile, EarlyMpeg4HeadersWithEmphasisBits) {
  Adts a;
  a.emphasis = true;
  a.length = 300;
  const AacFile aac = loaded(frames(a, 4));
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.framesCounted, 4u);
  EXPECT_EQ(aac.bitRateType, 2);
  EXPECT_EQ(aac.bitRate, std::lround(44100.0 * 300 * 8 / 1024));
  // A current header whose length happens to lead on is read the current way.
  a.emphasis = false;
  EXPECT_EQ(loaded(frames(a, 4)).framesCounted, 4u);
}

TEST(AacFile, AdtsStreamsThatGiveNoLength) {
  struct Case {
    const char* what;
    std::string file;
    std::uint8_t headerType;
  };
  Adts zero;
  zero.length = 0;
  Adts noChannels;
  noChannels.channels = 0;
  const Case cases[] = {
      {"frame length 0", frames(zero, 1) + std::string(200, '\0'), 2},
      {"channel configuration 0", frames(noChannels, 2), 2},
      {"0xFF then 0x00", std::string("\xFF\x00", 2) + std::string(300, '\x10'), 0},
      {"no header at all", std::string(300, 'x'), 0},
  };
  for (const auto& c : cases) {
    bool ok = false;
    const AacFile aac = loaded(c.file, &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_FALSE(aac.isValid()) << c.what;
    EXPECT_EQ(aac.headerType, c.headerType) << c.what;
    EXPECT_EQ(aac.lengthSeconds(), 0.0) << c.what;
  }
}

TEST(AacFile, AdtsWalkEndsAtTheFileEndAndAfterAFrameLimit) {
  // A last frame that claims more bytes than are left ends the walk.
  Adts a;
  a.length = 200;
  std::string file = frames(a, 3);
  a.length = 5000;
  file += adtsFrame(a).substr(0, 100);
  EXPECT_EQ(loaded(file).framesCounted, 4u);

  // The smallest frames, past the limit: the bit rate comes from the first million.
  Adts tiny;
  tiny.length = 7;
  const std::string many = frames(tiny, 1000010);
  const AacFile aac = loaded(many);
  EXPECT_EQ(aac.framesCounted, 1000000u);
  EXPECT_EQ(aac.bitRate, std::lround(44100.0 * 7 * 8 / 1024));
  EXPECT_TRUE(aac.isValid());
}

// --- ADIF ---

struct Adif {
  bool copyright = false;
  bool variable = false;
  std::uint32_t bitRate = 128000;
  unsigned objectType = 1;
  unsigned rateIndex = 4;
  std::vector<bool> front = {true};  // true = channel pair
  std::vector<bool> side;
  std::vector<bool> back;
  unsigned lfe = 0;
  bool mixdowns = false;
};

std::string adifHeader(const Adif& a) {
  BitWriter w;
  w.put(a.copyright ? 1 : 0, 1);
  if (a.copyright) w.put(0x123456789ull, 36).put(0xABCDEF012ull, 36);
  w.put(0, 1).put(0, 1);                                      // original/copy, home
  w.put(a.variable ? 1 : 0, 1).put(a.bitRate, 23).put(0, 4);  // one program element
  if (!a.variable) w.put(0x54321, 20);                        // buffer fullness
  w.put(0, 4).put(a.objectType, 2).put(a.rateIndex, 4);
  w.put(a.front.size(), 4).put(a.side.size(), 4).put(a.back.size(), 4).put(a.lfe, 2);
  w.put(0, 3).put(0, 4);  // associated data and coupling channel counts
  if (a.mixdowns) {
    w.put(1, 1).put(0, 4).put(1, 1).put(0, 4).put(1, 1).put(0, 2).put(0, 1);
  } else {
    w.put(0, 1).put(0, 1).put(0, 1);
  }
  for (const auto* list : {&a.front, &a.side, &a.back})
    for (bool pair : *list) w.put(pair ? 1 : 0, 1).put(0, 4);
  for (unsigned i = 0; i < a.lfe; ++i) w.put(0, 4);
  return "ADIF" + w.bytes();
}

TEST(AacFile, AdifHeader) {
  const std::string file = adifHeader({}) + std::string(16000 - adifHeader({}).size(), '\0');
  bool ok = false;
  const AacFile aac = loaded(file, &ok);
  EXPECT_TRUE(ok);
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.headerType, 1);
  EXPECT_EQ(aac.mpegVersion, 2);
  EXPECT_EQ(aac.profile, 2);
  EXPECT_EQ(aac.sampleRate, 44100);
  EXPECT_EQ(aac.bitRate, 128000);
  EXPECT_EQ(aac.bitRateType, 1);
  EXPECT_EQ(aac.channelCount, 2);  // one channel pair element
  EXPECT_DOUBLE_EQ(aac.lengthSeconds(), 1.0);
}

TEST(AacFile, AdifChannelsCountPairsTwice) {
  struct Case {
    const char* what;
    Adif a;
    std::uint8_t channels;
  };
  const auto with = [](auto change) {
    Adif a;
    change(a);
    return a;
  };
  const Case cases[] = {
      {"one single channel element", with([](Adif& a) { a.front = {false}; }), 1},
      {"5.1 with copyright id, variable rate, mixdowns", with([](Adif& a) {
         a.copyright = true;
         a.variable = true;
         a.mixdowns = true;
         a.front = {false, true};
         a.back = {true};
         a.lfe = 1;
       }),
       6},
      {"side and back singles", with([](Adif& a) {
         a.front = {true};
         a.side = {false, false};
         a.back = {false};
       }),
       5},
  };
  for (const auto& c : cases) {
    const AacFile aac = loaded(adifHeader(c.a) + std::string(300, '\0'));
    EXPECT_EQ(aac.channelCount, c.channels) << c.what;
    EXPECT_EQ(aac.sampleRate, 44100) << c.what;
    EXPECT_EQ(aac.bitRate, 128000) << c.what;
    EXPECT_EQ(aac.bitRateType, c.a.variable ? 2 : 1) << c.what;
  }
  Adif unknownRate;
  unknownRate.bitRate = 0;
  EXPECT_FALSE(loaded(adifHeader(unknownRate) + std::string(300, '\0')).isValid());
}

TEST(AacFile, HeaderBehindId3v2TagAndShortFiles) {
  std::string tag = "ID3";
  tag += std::string("\x04\x00\x00\x00\x00\x00\x46", 7);  // 70 bytes of tag body
  tag += std::string(70, '\0');
  Adts a;
  a.length = 150;
  const AacFile aac = loaded(tag + frames(a, 4));
  EXPECT_EQ(aac.id3v2Tag.tagSize, 80);
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.framesCounted, 4u);
  // The tag is left out of the byte count.
  EXPECT_DOUBLE_EQ(aac.lengthSeconds(), 600.0 * 8 / aac.bitRate);

  // Shorter than an ID3v1 tag: the tag readers fail and so does the load.
  bool ok = true;
  const AacFile shortFile = loaded(frames(a, 1).substr(0, 127), &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(shortFile.isValid());
}

// --- files made by ffmpeg ---

struct Fixture {
  const char* name;
  std::int32_t rate;
  std::uint8_t channels;
  std::uint32_t frames;
  double seconds;  // true playing time
};

TEST(AacFile, EncoderMadeFixtures) {
  // ffmpeg marks every stream as variable rate; the walk counts the encoder's priming
  // frame and the last partial frame, so the length is at most two frames long.
  const Fixture fixtures[] = {{"aacfile/stereo-128k.aac", 44100, 2, 45, 1.0},
                              {"aacfile/stereo48-vbr.aac", 48000, 2, 48, 1.0},
                              {"aacfile/mono.aac", 22050, 1, 12, 0.5}};
  for (const auto& f : fixtures) {
    AacFile aac;
    ASSERT_TRUE(aac.load(test::fixture(f.name))) << f.name;
    EXPECT_TRUE(aac.isValid()) << f.name;
    EXPECT_EQ(aac.headerType, 2) << f.name;
    EXPECT_EQ(aac.mpegVersion, 2) << f.name;
    EXPECT_EQ(aac.profile, 2) << f.name;
    EXPECT_EQ(aac.sampleRate, f.rate) << f.name;
    EXPECT_EQ(aac.channelCount, f.channels) << f.name;
    EXPECT_EQ(aac.bitRateType, 2) << f.name;
    EXPECT_EQ(aac.framesCounted, f.frames) << f.name;
    EXPECT_NEAR(aac.lengthSeconds(), f.frames * 1024.0 / f.rate, 1e-3) << f.name;
    EXPECT_GE(aac.lengthSeconds(), f.seconds) << f.name;
    EXPECT_LE(aac.lengthSeconds(), f.seconds + 2048.0 / f.rate) << f.name;
  }
}

TEST(AacFile, EncoderMadeFileWithTags) {
  AacFile aac;
  ASSERT_TRUE(aac.load(test::fixture("aacfile/tagged.aac")));
  EXPECT_TRUE(aac.id3v2Tag.tagPresent);
  EXPECT_EQ(aac.id3v2Tag.tagSize, 79);
  EXPECT_EQ(aac.id3v2Tag.title, "Tone");
  EXPECT_TRUE(aac.apeTag.tagPresent);
  ASSERT_TRUE(aac.isValid());
  EXPECT_EQ(aac.channelCount, 2);
  // The frames end where the APE tag begins: the walk counts the 45 frames before it, and
  // the tag's bytes are no audio.
  EXPECT_EQ(aac.framesCounted, 45u);
  EXPECT_EQ(std::lround(aac.lengthSeconds()), 1);
}

TEST(AacFile, EncodedOnTheFly) {
  test::ScratchDir dir;
  const std::string wav = dir.file("tone.wav");
  const std::string aacPath = dir.file("tone.aac");
  test::makeWavWithSox(wav, 2.6, 2, 44100);
  std::string out;
  ASSERT_EQ(
      test::run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "aac", "-b:a", "160k", "-f", "adts", aacPath}, &out),
      0)
      << out;
  AacFile aac;
  ASSERT_TRUE(aac.load(aacPath));
  EXPECT_TRUE(aac.isValid());
  EXPECT_EQ(aac.channelCount, 2);
  EXPECT_GE(aac.lengthSeconds(), 2.6);
  EXPECT_LE(aac.lengthSeconds(), 2.6 + 2048.0 / 44100);
  EXPECT_EQ(std::lround(aac.lengthSeconds()), 3);
}

TEST(AacFile, LoadFileFailuresAndReload) {
  test::ScratchDir dir;
  AacFile aac;
  EXPECT_FALSE(aac.load(dir.file("missing.aac")));
  ASSERT_TRUE(aac.load(test::fixture("aacfile/stereo-128k.aac")));
  EXPECT_TRUE(aac.isValid());
  test::writeFile(dir.file("junk.aac"), std::string(300, 'j'));
  EXPECT_TRUE(aac.load(dir.file("junk.aac")));
  EXPECT_FALSE(aac.isValid());
  EXPECT_EQ(aac.sampleRate, 0);
  EXPECT_EQ(aac.headerType, 0);
  EXPECT_EQ(aac.framesCounted, 0u);
}

}  // namespace
}  // namespace scorch
