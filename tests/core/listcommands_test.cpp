#include "app/core/listcommands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/core/listing.h"
#include "app/model/timetext.h"

namespace scorch {
namespace {

// Five tracks whose titles are their original numbers and whose lengths are n minutes.
class ListCommandsTest : public ::testing::Test {
 protected:
  ListCommandsTest() : list(errors), intake(state, list) {
    state.SystemTempPath = "/nonexistent-scorch-test/";
    for (int n = 1; n <= 5; ++n) {
      TTrackRecord* e = intake.appendTrack("/m/" + std::to_string(n) + ".wav", ".wav", std::to_string(n),
                                           "P" + std::to_string(n), n * 60);
      e->WavFile = "/job/0" + std::to_string(n) + ".wav";
      e->Isrc = "ISRC" + std::to_string(n);
      e->LamePadding = n;
    }
  }

  // The titles of rows and entries, which must agree.
  std::string order() {
    std::string rows, entries;
    for (int i = 0; i < list.rowCount(); ++i) {
      rows += list.row(i).name;
      entries += state.Tracks[i + 1].Title;
      EXPECT_EQ(list.row(i).caption, TwoDigits(i + 1));
    }
    EXPECT_EQ(rows, entries);
    EXPECT_EQ(state.TrackCount(), list.rowCount());
    return rows;
  }

  std::ostringstream errors;
  AppState state;
  PlainTrackList list;
  Intake intake;
};

TEST_F(ListCommandsTest, DeleteRowsTwoAndFour) {
  ASSERT_EQ(state.DiscSeconds, 15 * 60);
  DeleteRows(intake, {1, 3});
  EXPECT_EQ(order(), "135");
  EXPECT_EQ(state.Tracks[2].WavFile, "/job/03.wav");
  EXPECT_EQ(state.Tracks[2].Isrc, "ISRC3");
  EXPECT_EQ(state.Tracks[2].LamePadding, 3);
  EXPECT_TRUE(state.Tracks[4].isEmpty());
  EXPECT_TRUE(state.Tracks[5].isEmpty());
  EXPECT_EQ(state.DiscSeconds, (15 - 2 - 4) * 60);
  EXPECT_EQ(list.lengthText(), "09:00");
}

TEST_F(ListCommandsTest, DeleteNothingChangesNothingAndDeleteAllClears) {
  DeleteRows(intake, {});
  EXPECT_EQ(order(), "12345");
  state.ReburnReady = true;
  DeleteRows(intake, {0, 1, 2, 3, 4});
  EXPECT_EQ(state.TrackCount(), 0);
  EXPECT_EQ(list.rowCount(), 0);
  EXPECT_EQ(state.DiscSeconds, 0);
  EXPECT_FALSE(state.ReburnReady);
  EXPECT_TRUE(state.Tracks[1].isEmpty());
}

TEST_F(ListCommandsTest, MoveExamples) {
  struct Case {
    std::vector<int> selected;
    int target;
    const char* result;
  };
  const Case cases[] = {
      {{4, 5}, 2, "14523"},  // up
      {{1, 2}, 4, "34125"},  // down
      {{2}, 0, "13452"},     // below the last row
      {{2}, 5, "13452"},     // onto the last row
      {{2, 3}, 3, "12345"},  // onto the selection itself
      {{2, 3}, 2, "12345"},
      {{2, 5}, 4, "13245"},  // rows above and below the target
      {{5}, 1, "51234"},
      {{1, 3, 5}, 2, "13254"},
  };
  for (const auto& c : cases) {
    intake.Clear();
    for (int n = 1; n <= 5; ++n) intake.appendTrack("/m/x.wav", ".wav", std::to_string(n), "", 60);
    state.ReburnReady = true;
    ASSERT_TRUE(MoveRows(intake, c.selected, c.target));
    EXPECT_EQ(order(), c.result) << "target " << c.target;
    EXPECT_FALSE(state.ReburnReady);
    EXPECT_EQ(state.DiscSeconds, 300);
  }
}

TEST_F(ListCommandsTest, MoveCarriesWholeEntries) {
  ASSERT_TRUE(MoveRows(intake, {4, 5}, 2));
  EXPECT_EQ(state.Tracks[2].WavFile, "/job/04.wav");
  EXPECT_EQ(state.Tracks[3].LamePadding, 5);
  EXPECT_EQ(state.Tracks[5].Performer, "P3");
  EXPECT_FALSE(MoveRows(intake, {}, 2));
  EXPECT_FALSE(MoveRows(intake, {9}, 2));
}

TEST_F(ListCommandsTest, PlayListAndCopyText) {
  EXPECT_EQ(PlayListText(state, {2, 0}), "/m/1.wav\r\n/m/3.wav\r\n");
  state.Tracks[3].Performer.clear();
  const std::string text = CopyListText(state, "Artist", "Band", "Title", "Album");
  EXPECT_EQ(text,
            "Artist: Band\r\nTitle: Album\r\n==========================================\r\n"
            "01 - P1 - 1\r\n02 - P2 - 2\r\n03 -  - 3\r\n04 - P4 - 4\r\n05 - P5 - 5\r\n");
}

}  // namespace
}  // namespace scorch
