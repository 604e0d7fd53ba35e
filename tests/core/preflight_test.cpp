// What a burn checks before it starts: the room its decoded files need, and the CD's length.
#include "burn/core/preflight.h"

#include <gtest/gtest.h>

#include "burn/core/burnjob.h"
#include "texts/model/stringtable.h"
#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

Track trackOf(const std::string& source, int seconds) {
  Track t;
  t.sourceFile = source;
  const std::size_t dot = source.rfind('.');
  t.fileType = source.substr(dot);
  t.seconds = seconds;
  return t;
}

class PreflightTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  PreflightTest() {
    cdAudio = home.file("cd.wav");
    EXPECT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", cdAudio, "trim", "0", "1"}), 0);
    settings.jobDirectory = home.file("tmp") + "/scorch_temp/";
  }
  test::ScratchDir home;
  std::string cdAudio;
  BurnSettings settings;
};

TEST_F(PreflightTest, BytesOfTheFilesStillToDecode) {
  disc.append(trackOf(cdAudio, 60));             // used where it is
  disc.append(trackOf("/m/a.flac", 100));         // decoded
  disc.append(trackOf("/m/image.ape", 200));      // one image, two tracks
  disc.append(trackOf("/m/image.ape", 300));
  const std::uint64_t flac = 44 + 101 * kCdAudioBytesPerSecond;
  const std::uint64_t image = 44 + 201 * kCdAudioBytesPerSecond + 301 * kCdAudioBytesPerSecond;
  EXPECT_EQ(bytesToDecode(disc, settings), flac + image);
  // Tracks decoded by an earlier burn need nothing more.
  disc.setDecodePosition(2);
  EXPECT_EQ(bytesToDecode(disc, settings), image);
  // A write that is repeated as it was needs nothing.
  disc.setReburnReady(true);
  EXPECT_EQ(bytesToDecode(disc, settings), 0u);
  // ReplayGain decodes everything afresh, and copies the WAV source too.
  settings.gainMode = GainMode::Album;
  EXPECT_EQ(bytesToDecode(disc, settings), 44 + 61 * kCdAudioBytesPerSecond + flac + image);
}

TEST_F(PreflightTest, TooLittleRoomIsToldWithTheFigures) {
  disc.append(trackOf("/m/a.flac", 100));
  EXPECT_FALSE(notEnoughRoom(disc, settings, strings).has_value());
  // 63 years of CD audio (350 TB) will not fit anywhere here.
  disc.append(trackOf("/m/huge.flac", 2000000000));
  const std::optional<std::string> problem = notEnoughRoom(disc, settings, strings);
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(problem->rfind("Not enough room in the temp folder for the decoded files (MB needed / free): ", 0), 0u)
      << *problem;
  EXPECT_NE(problem->find("\"" + settings.jobDirectory + "\""), std::string::npos);
  // The job folder need not exist yet: the room of the folder above it counts.
  EXPECT_TRUE(freeBytesAt(settings.jobDirectory).has_value());
}

TEST_F(PreflightTest, EightyMinutesFit) {
  disc.append(trackOf("/m/a.flac", 4800));
  EXPECT_FALSE(longerThanCd(disc));
  disc.append(trackOf("/m/b.flac", 1));
  EXPECT_TRUE(longerThanCd(disc));
}

}  // namespace
}  // namespace scorch
