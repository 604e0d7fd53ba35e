// One file of every format read without decoding audio since AIFF, Wave64, RF64, Opus and
// FLAC in Ogg came in, made by the real tools, through the command-line burn (--toc) and
// rebuilt from the TOC file as cdrdao lays it out: the lossless ones play their samples
// exactly, Opus its length to the sample, and the gapless disc is all of them joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/support/discaudio.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

constexpr std::int64_t kFrame = 588;

class NewFormatsBurnTest : public ::testing::Test {
 protected:
  NewFormatsBurnTest() { ::setenv("SCORCH_HOME", home.path().c_str(), 1); }
  ~NewFormatsBurnTest() override { ::unsetenv("SCORCH_HOME"); }

  // Runs a tool that makes a fixture.
  void make(const std::vector<std::string>& argv) {
    std::string out;
    ASSERT_EQ(test::run(argv, &out), 0) << argv.front() << ": " << out;
  }

  test::ScratchDir home;
  test::ScratchDir dir;
};

struct Source {
  std::string path;
  std::vector<std::int16_t> expected;  // the samples the disc should play (empty: lossy)
  std::int64_t frames = 0;             // CD sample frames
  bool nearly = false;                 // within one step of the expected samples (dithered)
};

TEST_F(NewFormatsBurnTest, EachFormatPlaysItsSamplesOnTheDisc) {
  // FLAC in Ogg needs the FLAC decoder, whose `flac -d` reads .oga files as Ogg; the Ogg
  // row's own template (oggdec) reads Vorbis only, so here it is set to flac.
  test::writeFile(home.file("scorch.ini"),
                  "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("tmp") + "\nGapless=True\nOgg=flac -d -f -o %d %s\n");
  std::vector<Source> sources;
  std::int64_t samples = 176400 + 7;  // 4 s and a bit; every file a little longer than the last
  const auto noise = [&](const std::string& name) {
    samples += 1234;
    return test::makeNoiseFile(dir.path(), name, samples, "wav");
  };
  const auto lossless = [&](const std::string& wav, const std::string& path, bool nearly = false) {
    const std::vector<std::int16_t> own = test::samplesOf(wav);
    sources.push_back({path, own, static_cast<std::int64_t>(own.size() / 2), nearly});
  };

  std::string wav = noise("a-source");
  make({"sox", wav, dir.file("01 aiff.aiff")});
  lossless(wav, dir.file("01 aiff.aiff"));
  wav = noise("b-source");
  make({"sox", wav, dir.file("02 aifc.aifc")});
  lossless(wav, dir.file("02 aifc.aifc"));
  // Opus from opusenc, in the middle: every file after it lies where its length puts it.
  wav = noise("c-source");
  make({"opusenc", "--quiet", wav, dir.file("03 opusenc.opus")});
  sources.push_back({dir.file("03 opusenc.opus"), {}, 0, false});
  wav = noise("d-source");
  make({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-c:a", "pcm_s16le", "-f", "aiff", dir.file("04 sowt.aifc")});
  lossless(wav, dir.file("04 sowt.aifc"));
  wav = noise("e-source");
  make({"sox", wav, dir.file("05 wave64.w64")});
  lossless(wav, dir.file("05 wave64.w64"));
  wav = noise("f-source");
  make({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-rf64", "always", dir.file("06 rf64.wav")});
  lossless(wav, dir.file("06 rf64.wav"));
  wav = noise("g-source");
  make({"flac", "--silent", "--ogg", wav, "-o", dir.file("07 oggflac.oga")});
  lossless(wav, dir.file("07 oggflac.oga"));
  wav = noise("h-source");
  make({"ffmpeg", "-nostdin", "-v", "error", "-i", wav, "-c:a", "libopus", dir.file("08 ffmpeg.opus")});
  sources.push_back({dir.file("08 ffmpeg.opus"), {}, 0, false});
  // Floating point: made CD audio with dither, so within one step.
  wav = noise("i-source");
  make({"sox", wav, "-e", "floating-point", "-b", "32", dir.file("09 float.aifc")});
  lossless(wav, dir.file("09 float.aifc"), true);

  // Opus decodes at 48 kHz; the conversion's length is exact: round(frames * 44100 / 48000).
  for (Source& s : sources)
    if (s.expected.empty()) {
      const std::int64_t at48k = test::ffmpegFrames(s.path);
      ASSERT_GT(at48k, 0) << s.path;
      s.frames = (at48k * 44100 + 24000) / 48000;
    }

  std::vector<std::string> argv = {SCORCH_EXE, "--toc"};
  for (const Source& s : sources) argv.push_back(s.path);
  std::string out;
  ASSERT_EQ(test::run(argv, &out), 0) << out;
  const std::string toc = home.file("scorch.toc");
  const test::DiscAudio disc = test::rebuildDiscAudio(toc);
  ASSERT_EQ(disc.error, "");
  const test::TocReading cdrdao = test::readBackToc(toc);
  EXPECT_EQ(cdrdao.exitCode, 0) << cdrdao.messages;
  ASSERT_EQ(cdrdao.tracks.size(), sources.size()) << cdrdao.messages;

  std::int64_t at = 0;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const Source& s = sources[k];
    SCOPED_TRACE(s.path);
    // Each track begins on the frame edge nearest to where its file begins.
    EXPECT_LE(std::abs(disc.trackBegins[k] - at), kFrame / 2);
    ASSERT_LE((at + s.frames) * 2, static_cast<std::int64_t>(disc.samples.size()));
    const auto begin = disc.samples.begin() + at * 2;
    if (!s.expected.empty()) {
      ASSERT_EQ(static_cast<std::int64_t>(s.expected.size()), s.frames * 2);
      if (s.nearly) {
        int worst = 0;
        for (std::size_t i = 0; i < s.expected.size(); ++i)
          worst = std::max(worst, std::abs(int{s.expected[i]} - int{begin[static_cast<std::ptrdiff_t>(i)]}));
        EXPECT_LE(worst, 1);
      } else {
        EXPECT_TRUE(std::equal(s.expected.begin(), s.expected.end(), begin));
      }
    } else {
      // Lossy: not silent, and its level that of the noise it was made from (-10.5 dB RMS).
      double sum = 0;
      for (std::int64_t i = 0; i < s.frames * 2; ++i) sum += double(begin[i]) * begin[i];
      const double rms = std::sqrt(sum / double(s.frames * 2)) / 32768.0;
      EXPECT_NEAR(20 * std::log10(rms), 20 * std::log10(0.3 / std::sqrt(3.0)), 1.0);
    }
    at += s.frames;
  }
  // All of them joined, then zeros to the end of the last frame.
  EXPECT_EQ(disc.frames(), (at + kFrame - 1) / kFrame * kFrame);
  EXPECT_TRUE(std::all_of(disc.samples.begin() + at * 2, disc.samples.end(), [](std::int16_t v) { return v == 0; }));
}

}  // namespace
}  // namespace scorch
