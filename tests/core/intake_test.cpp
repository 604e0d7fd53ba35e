#include "app/core/intake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "readers/audioreader.h"
#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"
#include "texts/model/stringtable.h"

namespace scorch {
namespace {

using test::wavHeader;

// A fresh state, list and intake per test, with a scratch folder for files.
class IntakeTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  IntakeTest() { tempFolder = dir.path() + "/"; }

  std::string wav(const std::string& name, double seconds = 1.0, int channels = 2) {
    const std::string path = dir.file(name);
    const auto bytes = static_cast<std::uint32_t>(seconds * 176400);
    test::writeSilentWav(path, static_cast<std::uint16_t>(channels), bytes);
    return path;
  }

  test::ScratchDir dir;
};

TEST_F(IntakeTest, DropSortsIgnoringCaseAndNumbersTracks) {
  intake.drop({wav("b.wav"), wav("A.wav"), wav("c.wav")});
  ASSERT_EQ(disc.trackCount(), 3);
  EXPECT_EQ(track(1).title, "A");
  EXPECT_EQ(track(2).title, "b");
  EXPECT_EQ(track(3).title, "c");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(numberText(i + 1), "0" + std::to_string(i + 1));
  EXPECT_EQ(disc.seconds(), 3);
  EXPECT_EQ(discLengthText(), "00:03");
}

TEST_F(IntakeTest, PlainTextOrderPutsTenBeforeTwo) {
  intake.drop({wav("Track 2.wav"), wav("Track 10.wav")});
  EXPECT_EQ(track(1).title, "Track 10");
  EXPECT_EQ(track(2).title, "Track 2");
}

TEST_F(IntakeTest, SkippedFilesTakeNoNumber) {
  const std::string garbage = dir.file("garbage.wav");
  test::writeFile(garbage, std::string(100, 'x'));
  const std::string empty = dir.file("empty.wav");
  test::writeFile(empty, "");
  std::filesystem::create_directory(dir.file("folder.wav"));
  const std::string surround = dir.file("2 surround.flac");
  std::filesystem::copy_file(test::fixture("admission/surround51.flac"), surround);
  intake.drop({wav("1.wav"), surround, garbage, empty, dir.file("folder.wav"), dir.file("missing.wav"),
               dir.file("notes.txt"), wav("3.wav")});
  ASSERT_EQ(disc.trackCount(), 2);
  EXPECT_EQ(track(1).title, "1");
  EXPECT_EQ(track(2).title, "3");
  EXPECT_EQ(numberText(2), "02");
  EXPECT_TRUE(errors.str().empty());
}

TEST_F(IntakeTest, EntryFieldsAndRounding) {
  const std::string path = wav("07 - Band - Song.WAV", 2.5);
  intake.drop({path});
  ASSERT_EQ(disc.trackCount(), 1);
  const Track& e = track(1);
  EXPECT_EQ(e.sourceFile, path);
  EXPECT_EQ(e.title, "Song");
  EXPECT_EQ(e.performer, "Band");
  EXPECT_EQ(e.fileType, ".wav");
  EXPECT_TRUE(e.wavFile.empty());
  EXPECT_TRUE(e.pieces.empty());
  EXPECT_EQ(lengthText(1), "00:03");  // 2.5 s rounds up
  EXPECT_EQ(track(1).title, "Song");
  EXPECT_EQ(disc.artist(), "Band");
  EXPECT_EQ(disc.title(), "");
  EXPECT_FALSE(disc.reburnReady());
}

TEST_F(IntakeTest, RoundingOfSeconds) {
  EXPECT_EQ(roundedSeconds(0.0), 0);
  EXPECT_EQ(roundedSeconds(2.49), 2);
  EXPECT_EQ(roundedSeconds(2.5), 3);
  EXPECT_EQ(roundedSeconds(3.5), 4);
  EXPECT_EQ(roundedSeconds(1e12), 2147483647);
  EXPECT_EQ(roundedSeconds(-1.0), 0);
}

TEST_F(IntakeTest, TypedArtistStays) {
  disc.setArtist("Mine");
  intake.drop({wav("X - Y.wav"), wav("Song.wav")});
  EXPECT_EQ(disc.artist(), "Mine");
  EXPECT_EQ(track(1).performer, "");  // Song.wav sorts first
  EXPECT_EQ(track(2).performer, "X");
}

// Records the skipped files each drop reports.
struct SkipRecorder final : IntakeObserver {
  void errorRaised(const std::string& message) override { errors.push_back(message); }
  void filesSkipped(const std::vector<SkippedFile>& skipped) override { reports.push_back(skipped); }
  std::vector<std::string> errors;
  std::vector<std::vector<SkippedFile>> reports;
};

TEST_F(IntakeTest, SkippedFilesAreReportedOncePerDropWithTheirReasons) {
  SkipRecorder recorder;
  Intake reporting(disc, strings, recorder);
  const std::string garbage = dir.file("garbage.wav");
  test::writeFile(garbage, std::string(100, 'x'));
  const std::string empty = dir.file("empty.wav");
  test::writeFile(empty, "");
  const std::string mp3 = dir.file("noise.mp3");
  test::writeFile(mp3, std::string(3000, 'z'));
  std::filesystem::create_directory(dir.file("folder.wav"));
  const std::string surround = dir.file("2 surround.flac");
  std::filesystem::copy_file(test::fixture("admission/surround51.flac"), surround);
  reporting.drop({wav("1.wav"), surround, garbage, empty, mp3, dir.file("folder.wav"), dir.file("missing.wav"),
                  dir.file("notes.txt")});
  EXPECT_EQ(disc.trackCount(), 1);
  EXPECT_TRUE(recorder.errors.empty());
  ASSERT_EQ(recorder.reports.size(), 1u);  // one report for the drop, its folders last
  const std::vector<SkippedFile> expected = {
      {surround, SkipReason::NotStereo},
      {empty, SkipReason::TooShort},
      {garbage, SkipReason::DamagedHeader},
      {dir.file("missing.wav"), SkipReason::Unreadable},
      {mp3, SkipReason::DamagedHeader},
      {dir.file("notes.txt"), SkipReason::UnknownType},
      {dir.file("folder.wav"), SkipReason::EmptyFolder},
  };
  EXPECT_EQ(recorder.reports.front(), expected);

  // A full list: the files past the last number are named too.
  std::vector<std::string> many(Disc::kMaxTracks + 2, wav("t.wav"));
  reporting.drop(many);
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports.back().size(), 3u);
  for (const SkippedFile& f : recorder.reports.back()) EXPECT_EQ(f.reason, SkipReason::ListFull);
  // A drop with nothing skipped reports nothing.
  clear();
  reporting.drop({wav("ok.wav")});
  EXPECT_EQ(recorder.reports.size(), 2u);
}

TEST(SkippedFilesMessage, NamesEachFileAndCountsTheRest) {
  StringTable strings;
  const std::vector<SkippedFile> skipped = {
      {"/a/x.wav", SkipReason::NotStereo}, {"/b/y.txt", SkipReason::UnknownType}, {"/c/z.wav", SkipReason::ListFull}};
  EXPECT_EQ(skippedFilesMessage(skipped, strings),
            "These files were not added:\n/a/x.wav: more than two channels\n/b/y.txt: unknown type\n"
            "/c/z.wav: the list is full");
  EXPECT_EQ(skippedFilesMessage(skipped, strings, 1),
            "These files were not added:\n/a/x.wav: more than two channels\nMore files not added: 2");
}

TEST_F(IntakeTest, FullTableSkipsFurtherFiles) {
  const std::string path = wav("t.wav");
  std::vector<std::string> paths(105, path);
  intake.drop(paths);
  EXPECT_EQ(disc.trackCount(), Disc::kMaxTracks);
  EXPECT_EQ(disc.seconds(), Disc::kMaxTracks);
}

TEST_F(IntakeTest, ClearReturnsToTheStartState) {
  tempFolder = dir.path();
  const std::string job = jobDirectory();
  std::filesystem::create_directories(job);
  test::writeFile(job + "01_x.wav", "x");
  intake.drop({wav("A - B.wav"), wav("c.wav")});
  disc.setTitle("Album");
  disc.setReburnReady(true);
  disc.setLastGainMode(GainMode::Album);
  disc.setCatalog("123");
  disc.setDecodePosition(2);
  disc.setLameTrim(1, {0, 5, 0});
  clear();
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_EQ(disc.seconds(), 0);
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_EQ(discLengthText(), "00:00");
  EXPECT_EQ(disc.artist(), "");
  EXPECT_EQ(disc.title(), "");
  EXPECT_FALSE(disc.reburnReady());
  EXPECT_EQ(disc.lastGainMode(), GainMode::None);
  EXPECT_EQ(disc.catalog(), "");
  EXPECT_EQ(disc.decodePosition(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(job));
  EXPECT_TRUE(std::filesystem::is_empty(job));
  // The next admission numbers its row 01 and fills entry 1.
  intake.drop({wav("next.wav")});
  EXPECT_EQ(numberText(1), "01");
  EXPECT_EQ(track(1).title, "next");
}

TEST_F(IntakeTest, ClearOnEmptyTableStillEmptiesTheJobDirectory) {
  const std::string job = jobDirectory();
  std::filesystem::create_directories(job);
  test::writeFile(job + "01_stale.wav", "x");
  test::writeFile(job + "notes.txt", "not Scorch's");
  clear();
  EXPECT_FALSE(std::filesystem::exists(job + "01_stale.wav"));
  EXPECT_TRUE(std::filesystem::exists(job + "notes.txt"));  // only Scorch's own files go
  EXPECT_EQ(disc.trackCount(), 0);
}

TEST_F(IntakeTest, AwkwardPathNames) {
  const std::vector<std::string> names = {"with blank.wav",  "quote\"d.wav", "new\nline.wav",
                                          "Čaj - Ďateľ.wav", "'single'.wav", "semi;colon $(x).wav"};
  std::vector<std::string> paths;
  for (const auto& n : names) paths.push_back(wav(n));
  intake.drop(paths);
  EXPECT_EQ(disc.trackCount(), static_cast<int>(names.size()));
  bool sawCzech = false;
  for (int i = 1; i <= disc.trackCount(); ++i) sawCzech |= track(i).performer == "Čaj";
  EXPECT_TRUE(sawCzech);
}

// On this system "\\" and ":" are characters of a file name, not folder separators: the
// whole name titles the track.
TEST_F(IntakeTest, BackslashAndColonBelongToTheDroppedName) {
  intake.drop({wav("back\\slash.wav"), wav("colon:part.wav"), wav("a\\b - c:d.wav")});
  ASSERT_EQ(disc.trackCount(), 3);
  EXPECT_EQ(track(1).performer, "a\\b");
  EXPECT_EQ(track(1).title, "c:d");
  EXPECT_EQ(track(2).title, "back\\slash");
  EXPECT_EQ(track(3).title, "colon:part");
}

TEST_F(IntakeTest, CueSheetTracksKeepTheirOrderTogetherUntilClear) {
  wav("x.wav", 8);
  const std::string cue = dir.file("z.cue");
  test::writeFile(cue,
                  "FILE \"x.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
  intake.drop({wav("loose.wav"), cue});
  ASSERT_EQ(disc.trackCount(), 3);
  EXPECT_TRUE(disc.fixedOrder());
  // The sheet's two tracks are one group; the loose file is a track of its own.
  EXPECT_EQ(track(1).group, 0);
  EXPECT_NE(track(2).group, 0);
  EXPECT_EQ(track(3).group, track(2).group);
  // A sheet that brings no track fixes nothing.
  const std::string empty = dir.file("z-empty.cue");
  test::writeFile(empty, "FILE \"x.wav\" WAVE\n");
  clear();
  EXPECT_FALSE(disc.fixedOrder());
  intake.drop({wav("loose.wav"), empty});
  EXPECT_FALSE(disc.fixedOrder());
}

}  // namespace
}  // namespace scorch
