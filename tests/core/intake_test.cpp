#include "app/core/intake.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/core/listing.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

using test::wavHeader;

// A fresh state, list and intake per test, with a scratch folder for files.
class IntakeTest : public ::testing::Test {
 protected:
  IntakeTest() : list(errors), intake(state, list) { state.SystemTempPath = dir.path() + "/"; }

  std::string wav(const std::string& name, double seconds = 1.0, int channels = 2) {
    const std::string path = dir.file(name);
    const auto bytes = static_cast<std::uint32_t>(seconds * 176400);
    test::writeFile(path, wavHeader(static_cast<std::uint16_t>(channels), 44100, 16, bytes) + std::string(16, '\0'));
    return path;
  }

  test::ScratchDir dir;
  AppState state;
  std::ostringstream errors;
  PlainTrackList list;
  Intake intake;
};

TEST_F(IntakeTest, DropSortsIgnoringCaseAndNumbersTracks) {
  intake.drop({wav("b.wav"), wav("A.wav"), wav("c.wav")});
  ASSERT_EQ(state.TrackCount(), 3);
  EXPECT_EQ(state.Tracks[1].Title, "A");
  EXPECT_EQ(state.Tracks[2].Title, "b");
  EXPECT_EQ(state.Tracks[3].Title, "c");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.row(i).caption, "0" + std::to_string(i + 1));
  EXPECT_EQ(state.DiscSeconds, 3);
  EXPECT_EQ(list.lengthText(), "00:03");
}

TEST_F(IntakeTest, PlainTextOrderPutsTenBeforeTwo) {
  intake.drop({wav("Track 2.wav"), wav("Track 10.wav")});
  EXPECT_EQ(state.Tracks[1].Title, "Track 10");
  EXPECT_EQ(state.Tracks[2].Title, "Track 2");
}

TEST_F(IntakeTest, SkippedFilesTakeNoNumber) {
  const std::string garbage = dir.file("garbage.wav");
  test::writeFile(garbage, std::string(100, 'x'));
  const std::string empty = dir.file("empty.wav");
  test::writeFile(empty, "");
  std::filesystem::create_directory(dir.file("folder.wav"));
  intake.drop({wav("1.wav"), wav("2 mono.wav", 1.0, 1), garbage, empty, dir.file("folder.wav"),
               dir.file("missing.wav"), dir.file("notes.txt"), wav("3.wav")});
  ASSERT_EQ(state.TrackCount(), 2);
  EXPECT_EQ(state.Tracks[1].Title, "1");
  EXPECT_EQ(state.Tracks[2].Title, "3");
  EXPECT_EQ(list.row(1).caption, "02");
  EXPECT_TRUE(errors.str().empty());
}

TEST_F(IntakeTest, EntryFieldsAndRounding) {
  const std::string path = wav("07 - Band - Song.WAV", 2.5);
  intake.drop({path});
  ASSERT_EQ(state.TrackCount(), 1);
  const TTrackRecord& e = state.Tracks[1];
  EXPECT_EQ(e.SourceFile, path);
  EXPECT_EQ(e.Title, "Song");
  EXPECT_EQ(e.Performer, "Band");
  EXPECT_EQ(e.FileType, ".wav");
  EXPECT_TRUE(e.WavFile.empty());
  EXPECT_EQ(e.LengthFrames, 0);
  EXPECT_EQ(list.row(0).length, "00:03");  // 2.5 s rounds up
  EXPECT_EQ(list.row(0).name, "Song");
  EXPECT_EQ(list.artistText(), "Band");
  EXPECT_EQ(list.titleText(), "");
  EXPECT_FALSE(state.ReburnReady);
}

TEST_F(IntakeTest, RoundingOfSeconds) {
  EXPECT_EQ(Intake::roundSeconds(0.0), 0);
  EXPECT_EQ(Intake::roundSeconds(2.49), 2);
  EXPECT_EQ(Intake::roundSeconds(2.5), 3);
  EXPECT_EQ(Intake::roundSeconds(3.5), 4);
  EXPECT_EQ(Intake::roundSeconds(1e12), 2147483647);
  EXPECT_EQ(Intake::roundSeconds(-1.0), 0);
}

TEST_F(IntakeTest, TypedArtistStays) {
  list.setArtistText("Mine");
  intake.drop({wav("X - Y.wav"), wav("Song.wav")});
  EXPECT_EQ(list.artistText(), "Mine");
  EXPECT_EQ(state.Tracks[1].Performer, "");   // Song.wav sorts first
  EXPECT_EQ(state.Tracks[2].Performer, "X");
}

TEST_F(IntakeTest, FullTableSkipsFurtherFiles) {
  const std::string path = wav("t.wav");
  std::vector<std::string> paths(105, path);
  intake.drop(paths);
  EXPECT_EQ(state.TrackCount(), TrackTable::kMaxTracks);
  EXPECT_EQ(list.rowCount(), TrackTable::kMaxTracks);
  EXPECT_EQ(state.DiscSeconds, TrackTable::kMaxTracks);
  EXPECT_TRUE(state.Tracks[TrackTable::kMaxTracks + 1].isEmpty());
}

TEST_F(IntakeTest, ClearReturnsToTheStartState) {
  state.TempFolder = dir.path();
  const std::string job = state.jobDirectory();
  std::filesystem::create_directories(job);
  test::writeFile(job + "01_x.wav", "x");
  intake.drop({wav("A - B.wav"), wav("c.wav")});
  list.setTitleText("Album");
  state.ReburnReady = true;
  state.LastGainMode = "AL";
  state.CatalogNumber = "123";
  state.DecodePosition = 2;
  state.Tracks[2].LamePadding = 5;
  intake.Clear();
  EXPECT_EQ(state.TrackCount(), 0);
  EXPECT_EQ(state.DiscSeconds, 0);
  EXPECT_EQ(list.rowCount(), 0);
  EXPECT_EQ(list.lengthText(), "00:00");
  EXPECT_EQ(list.artistText(), "");
  EXPECT_EQ(list.titleText(), "");
  EXPECT_FALSE(state.ReburnReady);
  EXPECT_EQ(state.LastGainMode, "NO");
  EXPECT_EQ(state.CatalogNumber, "");
  EXPECT_EQ(state.DecodePosition, 0);
  for (int i = 1; i <= TrackTable::kMaxTracks; ++i) EXPECT_TRUE(state.Tracks[i].isEmpty()) << i;
  EXPECT_TRUE(std::filesystem::is_directory(job));
  EXPECT_TRUE(std::filesystem::is_empty(job));
  // The next admission numbers its row 01 and fills entry 1.
  intake.drop({wav("next.wav")});
  EXPECT_EQ(list.row(0).caption, "01");
  EXPECT_EQ(state.Tracks[1].Title, "next");
}

TEST_F(IntakeTest, ClearOnEmptyTableStillEmptiesTheJobDirectory) {
  const std::string job = state.jobDirectory();
  std::filesystem::create_directories(job);
  test::writeFile(job + "stale.wav", "x");
  intake.Clear();
  EXPECT_TRUE(std::filesystem::is_empty(job));
  EXPECT_EQ(state.TrackCount(), 0);
}

TEST_F(IntakeTest, AwkwardPathNames) {
  const std::vector<std::string> names = {"with blank.wav", "quote\"d.wav", "new\nline.wav", "Čaj - Ďateľ.wav",
                                          "'single'.wav", "semi;colon $(x).wav"};
  std::vector<std::string> paths;
  for (const auto& n : names) paths.push_back(wav(n));
  intake.drop(paths);
  EXPECT_EQ(state.TrackCount(), static_cast<int>(names.size()));
  bool sawCzech = false;
  for (int i = 1; i <= state.TrackCount(); ++i) sawCzech |= state.Tracks[i].Performer == "Čaj";
  EXPECT_TRUE(sawCzech);
}

TEST_F(IntakeTest, CueSheetSwitchesToFixedOrderUntilClear) {
  const std::string cue = dir.file("a.cue");
  test::writeFile(cue, "FILE \"x.wav\" WAVE\n");
  intake.drop({cue});
  EXPECT_TRUE(state.FixedOrder);
  intake.Clear();
  EXPECT_FALSE(state.FixedOrder);
}

}  // namespace
}  // namespace scorch
