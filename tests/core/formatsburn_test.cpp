// One file of every format that FFmpeg decodes for the burn, burned by the command line
// (--toc) with the default decoders, the disc's audio rebuilt from the TOC file as cdrdao
// lays it out: the lossless ones play their source's very samples, the lossy ones as long
// as their source, and none is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/support/discaudio.h"
#include "tests/support/shortenstream.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

constexpr std::int64_t kFrame = 588;

class FormatsBurnTest : public ::testing::Test {
 protected:
  FormatsBurnTest() {
    ::setenv("SCORCH_HOME", home.path().c_str(), 1);
    test::writeFile(home.file("scorch.ini"),
                    "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("tmp") + "\nGapless=False\n");
  }
  ~FormatsBurnTest() override { ::unsetenv("SCORCH_HOME"); }

  // `name` made by ffmpeg from `input` with the arguments given.
  std::string ffmpeg(const std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(dir.file(name));
    std::string out;
    EXPECT_EQ(test::run(argv, &out), 0) << out;
    return dir.file(name);
  }

  test::ScratchDir home;
  test::ScratchDir dir;
};

// The root mean square of samples, in 16-bit steps.
double rms(const std::int16_t* samples, std::size_t count) {
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

TEST_F(FormatsBurnTest, EveryFormatFfmpegDecodesReachesTheDisc) {
  // Noise of an odd length, so that no track fills whole frames.
  constexpr std::int64_t kSamples = 4 * 44100 + 311;
  const std::string cd = test::makeNoiseFile(dir.path(), "cd", kSamples, "wav");
  const std::vector<std::int16_t> noise = test::samplesOf(cd);
  const std::string dvd = dir.file("dvd.wav");
  const std::string hi = dir.file("hi.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-R", cd, "-r", "48000", dvd}), 0);
  ASSERT_EQ(test::run({"sox", "-D", "-R", cd, "-b", "24", "-r", "96000", hi}), 0);
  const std::string shn = dir.file("05 shorten.shn");
  test::writeFile(shn, test::shortenFile(noise, 2, 44100));
  const std::vector<std::string> video = {
      "-f",    "lavfi", "-i", "testsrc=s=32x32:d=4.1:r=10", "-i", cd, "-map", "0:v", "-map", "1:a", "-c:v",
      "mpeg4", "-c:a",  "aac"};

  const struct {
    std::string path;
    bool lossless;              // 44.1 kHz 16-bit and lossless: the disc holds the source's samples
    std::int64_t sourceFrames;  // at 44.1 kHz
  } files[] = {
      {ffmpeg({"-i", cd, "-c:a", "tta"}, "01 true audio.tta"), true, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "flac"}, "02 matroska.mka"), true, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "alac"}, "03 core audio.caf"), true, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "pcm_s16be"}, "04 sun.au"), true, kSamples},
      {shn, true, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "alac"}, "06 apple lossless.m4a"), true, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "alac", "-movflags", "frag_keyframe+empty_moov"}, "07 fragmented alac.m4a"), true,
       kSamples},
      {ffmpeg({"-i", hi, "-c:a", "alac"}, "08 alac 96k.m4a"), false, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "alac", "-f", "ipod"}, "09 book.m4b"), true, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "wmav2"}, "10 windows.wma"), false, kSamples},
      {ffmpeg({"-i", dvd, "-c:a", "libopus"}, "11 web.webm"), false, kSamples},
      {ffmpeg({"-i", dvd, "-c:a", "ac3"}, "12 dolby.ac3"), false, kSamples},
      {ffmpeg({"-i", dvd, "-c:a", "eac3"}, "13 dolby plus.eac3"), false, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "mp2", "-f", "mpeg"}, "14 program stream.mpa"), false, kSamples},
      {ffmpeg({"-i", dvd, "-c:a", "aac"}, "15 aac 48k.m4a"), false, kSamples},
      {ffmpeg({"-i", cd, "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov"}, "16 fragmented aac.m4a"), false,
       kSamples},
      {ffmpeg(video, "17 video first.mp4"), false, kSamples},
      {ffmpeg({"-i", cd, "-ar", "32000", "-ac", "1", "-c:a", "libspeex"}, "18 speex.spx"), false, kSamples},
  };
  std::vector<std::string> paths;
  for (const auto& f : files) paths.push_back(f.path);
  std::vector<std::string> argv = {SCORCH_EXE, "--toc"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out;
  ASSERT_EQ(test::run(argv, &out), 0) << out;
  const std::string toc = home.file("scorch.toc");
  const test::TocReading cdrdao = test::readBackToc(toc);
  EXPECT_EQ(cdrdao.exitCode, 0) << cdrdao.messages;
  const test::DiscAudio disc = test::rebuildDiscAudio(toc);
  ASSERT_EQ(disc.error, "");
  ASSERT_EQ(disc.trackBegins.size(), std::size(files));
  for (std::size_t k = 0; k < std::size(files); ++k) {
    SCOPED_TRACE(files[k].path);
    const std::int64_t begin = disc.trackBegins[k];
    const std::int64_t end = k + 1 < std::size(files) ? disc.trackBegins[k + 1] : disc.frames();
    const std::int64_t padded = (files[k].sourceFrames + kFrame - 1) / kFrame * kFrame;
    const std::int16_t* audio = disc.samples.data() + begin * 2;
    if (files[k].lossless) {
      EXPECT_EQ(end - begin, padded);
      EXPECT_TRUE(std::equal(noise.begin(), noise.end(), audio)) << "not the source's samples";
    } else {
      // As long as the source, within the few frames a lossy encoder's delay adds.
      EXPECT_NEAR(static_cast<double>(end - begin), static_cast<double>(padded), 4.0 * kFrame);
    }
    EXPECT_GT(rms(audio, static_cast<std::size_t>(files[k].sourceFrames)), 500.0) << "silent";
  }
}

// A cue sheet whose hidden first track lies in an ALAC file of its own: that file is decoded
// by the decoder it was read to need (ffmpeg; faad, the decoder of its file type, cannot
// decode ALAC), and the disc plays the sheet's files joined.
TEST_F(FormatsBurnTest, AHiddenTrackInAnAlacFileIsDecodedByItsOwnDecoder) {
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("tmp") + "\n");
  const std::string hiddenWav = test::makeNoiseFile(dir.path(), "hidden", 130001, "wav");
  const std::string album = test::makeNoiseFile(dir.path(), "album", 500000, "flac");
  ffmpeg({"-i", hiddenWav, "-c:a", "alac"}, "hidden.m4a");
  const std::string sheet = dir.file("hidden.cue");
  test::writeFile(sheet,
                  "FILE \"hidden.m4a\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                  "FILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
  std::string out;
  ASSERT_EQ(test::run({SCORCH_EXE, "--toc", sheet}, &out), 0) << out;
  const test::DiscAudio disc = test::rebuildDiscAudio(home.file("scorch.toc"));
  ASSERT_EQ(disc.error, "");
  const std::vector<std::int16_t> joined = test::joinedSamples({hiddenWav, album});
  ASSERT_GE(disc.samples.size(), joined.size());
  EXPECT_TRUE(std::equal(joined.begin(), joined.end(), disc.samples.begin()));
}

}  // namespace
}  // namespace scorch
