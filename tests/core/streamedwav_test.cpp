// A WAV file written to a pipe (ffmpeg ... -f wav - > x.wav: RIFF and data sizes left at
// 0xFFFFFFFF, a LIST chunk before the data) through the command line: listed at its true
// length, and burned (--toc) from a copy with true sizes, which cdrdao reads; the disc's
// audio, rebuilt from the TOC, is the source's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "tests/support/discaudio.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

class StreamedWavTest : public ::testing::Test {
 protected:
  StreamedWavTest() {
    ::setenv("SCORCH_HOME", home.path().c_str(), 1);
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("tmp") + "\n");
  }
  ~StreamedWavTest() override { ::unsetenv("SCORCH_HOME"); }

  // Noise of `samples` sample frames, written by ffmpeg to a pipe.
  std::string streamed(const std::string& name, std::int64_t samples) {
    const std::string source = test::makeNoiseFile(dir.path(), name + "-source", samples, "wav");
    const std::string wav = dir.file(name + ".wav");
    std::string out;
    EXPECT_EQ(test::run({"sh", "-c", "ffmpeg -nostdin -v error -i '" + source + "' -f wav - > '" + wav + "'"}, &out), 0)
        << out;
    return wav;
  }

  test::ScratchDir home;
  test::ScratchDir dir;
};

TEST_F(StreamedWavTest, ListedAtItsLengthAndBurnedAsItPlays) {
  const std::int64_t samples = 44100 * 7 + 1234;  // 7.03 s
  const std::string wav = streamed("piped", samples);
  const std::string bytes = test::readFile(wav);
  ASSERT_EQ(bytes.substr(4, 4), "\xFF\xFF\xFF\xFF");
  ASSERT_NE(bytes.find("LIST"), std::string::npos);

  std::string out, err;
  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--list", wav}, &out, &err), 0) << err;
  EXPECT_NE(out.find("01\t00:07\t\tpiped\t.wav\t" + wav), std::string::npos) << out;

  ASSERT_EQ(test::runSplit({SCORCH_EXE, "--toc", wav}, &out, &err), 0) << err;
  const std::string toc = home.file("scorch.toc");
  const test::TocReading cdrdao = test::readBackToc(toc);
  EXPECT_EQ(cdrdao.exitCode, 0) << cdrdao.messages;
  // The TOC names a copy with true sizes in the job folder, not the streamed file.
  EXPECT_EQ(test::readFile(toc).find(wav), std::string::npos);
  const test::DiscAudio disc = test::rebuildDiscAudio(toc);
  ASSERT_EQ(disc.error, "");
  const std::vector<std::int16_t> source = test::samplesOf(dir.file("piped-source.wav"));
  ASSERT_EQ(source.size(), static_cast<std::size_t>(samples) * 2);
  ASSERT_GE(disc.samples.size(), source.size());
  EXPECT_TRUE(std::equal(source.begin(), source.end(), disc.samples.begin()));
  EXPECT_TRUE(std::all_of(disc.samples.begin() + static_cast<std::ptrdiff_t>(source.size()), disc.samples.end(),
                          [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace scorch
