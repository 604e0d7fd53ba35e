// Editing the list: cue sheets' tracks moving together around the others, the pause and the
// CD-TEXT of a track, undo and redo, and the list saved as a cue sheet that gives the same
// list again.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/core/listsheet.h"
#include "burn/model/disclayout.h"
#include "disc/model/listhistory.h"
#include "tests/support/disctest.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

Track plain(const std::string& title, std::int32_t seconds) {
  Track t;
  t.sourceFile = "/music/" + title + ".wav";
  t.fileType = ".wav";
  t.title = title;
  t.seconds = seconds;
  return t;
}

class ListEditTest : public ::testing::Test, public test::IntakeHarness {
 protected:
  // Tracks "1" and "2", the cue sheet "A" "B", and "3": the rows 1 2 A B 3.
  void mixedRows() {
    disc.append(plain("1", 10));
    disc.append(plain("2", 10));
    disc.append({plain("A", 10), plain("B", 10)}, true);
    disc.append(plain("3", 10));
  }
  std::string order() const {
    std::string out;
    for (const Track& t : disc.tracks()) out += t.title;
    return out;
  }
  std::string wav(const std::string& name, double seconds) {
    const std::string path = dir.file(name);
    test::writeSilentWav(path, 2, static_cast<std::uint32_t>(seconds * 44100) * 4);
    return path;
  }
  test::ScratchDir dir;
};

// A selected track of a cue sheet takes the sheet along; a drop onto a sheet's track goes
// before the sheet moving up and after it moving down; a drop within the sheet moves nothing.
TEST_F(ListEditTest, CueSheetTracksMoveTogether) {
  struct Case {
    std::vector<int> selected;
    int target;
    const char* result;
  };
  const Case cases[] = {
      {{1}, 3, "2AB13"},     // down onto the sheet: after it
      {{5}, 4, "123AB"},     // up onto the sheet: before it
      {{3}, 1, "AB123"},     // the sheet up, by one of its tracks
      {{4}, 5, "123AB"},     // the sheet down
      {{3}, 4, "12AB3"},     // within the sheet: nothing
      {{2, 4}, 1, "2AB13"},  // a track and the sheet together
      {{1}, 0, "2AB31"},     // below the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    disc.clear();
    mixedRows();
    EXPECT_TRUE(disc.move(c.selected, c.target));
    EXPECT_EQ(order(), c.result);
    // The sheet's tracks are still one group, in their order.
    const std::pair<int, int> rows = disc.groupRows(static_cast<int>(order().find('A')));
    EXPECT_EQ(rows.second, 2);
    EXPECT_EQ(disc.track(rows.first + 1).title, "B");
  }
  // One place up or down: past the neighbouring track or sheet, and only where that moves.
  disc.clear();
  mixedRows();
  EXPECT_EQ(disc.stepTarget({1}, true), std::nullopt);
  EXPECT_EQ(disc.stepTarget({1}, false), 2);
  EXPECT_EQ(disc.stepTarget({4}, true), 2);
  EXPECT_EQ(disc.stepTarget({3}, false), 5);
  EXPECT_EQ(disc.stepTarget({5}, false), std::nullopt);
  EXPECT_EQ(disc.stepTarget({1, 2, 3, 4, 5}, true), std::nullopt);
  EXPECT_EQ(disc.stepTarget({}, true), std::nullopt);
  EXPECT_EQ(disc.withGroups({4}), (std::vector<int>{3, 4}));
  EXPECT_TRUE(disc.canReorder());
  disc.clear();
  disc.append({plain("A", 10), plain("B", 10)}, true);
  EXPECT_FALSE(disc.canReorder());
  EXPECT_TRUE(disc.fixedOrder());
}

// The pause before a track counts in its length and the disc's, and reaches the TOC as
// silence up to index 1; the CD-TEXT items reach it too.
TEST_F(ListEditTest, PauseAndTextsOfATrack) {
  disc.append(plain("1", 60));
  disc.append(plain("2", 30));
  TrackEdit edit = trackEditOf(disc.track(1));
  edit.songwriter = "Writer";
  edit.composer = "Composer";
  edit.arranger = "Arranger";
  edit.message = "Message";
  edit.pause = Frames(2 * 75 + 40);  // 2.53 s: 3 seconds in the list
  disc.editTrack(1, edit);
  EXPECT_EQ(shownSeconds(disc.track(1)), 33);
  EXPECT_EQ(disc.seconds(), 93);
  EXPECT_EQ(trackEditOf(disc.track(1)), edit);
  disc.setMessage("For the disc");

  const auto decoded = [](const std::string& source) { return source; };
  const auto samples = [](const std::string&) -> std::optional<std::int64_t> { return 44100 * 30; };
  for (const bool gapless : {false, true}) {
    const std::optional<TocDisc> toc = discLayout(disc, gapless, decoded, samples);
    ASSERT_TRUE(toc);
    EXPECT_EQ(toc->texts.message, "For the disc");
    const TocTrack& t = toc->tracks[1];
    EXPECT_EQ(t.texts, (TocTexts{"Writer", "Composer", "Arranger", "Message"}));
    EXPECT_EQ(t.index1, 190 * 588);
    ASSERT_GE(t.pieces.size(), 1u);
    EXPECT_EQ(tocText(*toc).find("PREGAP 00:02:40") != std::string::npos, !gapless || t.pieces.front().wavFile.empty());
  }
  // No pause: none.
  edit.pause = Frames(0);
  disc.editTrack(1, edit);
  EXPECT_FALSE(disc.track(1).pregap);
  EXPECT_EQ(disc.seconds(), 90);
}

// Every step goes back and forth, Clear included; typing into one field is one step, and a
// new step forgets what could be redone.
TEST_F(ListEditTest, UndoAndRedo) {
  ListHistory history;
  const auto step = [&](const std::string& key, const std::function<void()>& change) {
    Disc::Contents before = disc.contents();
    change();
    history.record(std::move(before), disc, key);
  };
  step({}, [&] { mixedRows(); });
  step({}, [&] { disc.move({1}, 3); });
  for (const char* typed : {"T", "Ti", "Tit"}) step("title", [&] { disc.enterTitle(typed); });
  step({}, [&] { disc.clear(); });
  EXPECT_EQ(disc.trackCount(), 0);
  EXPECT_FALSE(history.canRedo());

  ASSERT_TRUE(history.undo(disc));  // the Clear
  EXPECT_EQ(order(), "2AB13");
  EXPECT_EQ(disc.title(), "Tit");
  EXPECT_TRUE(disc.titleTyped());
  EXPECT_EQ(disc.seconds(), 50);
  EXPECT_EQ(disc.groupRows(1), (std::pair<int, int>{1, 2}));
  ASSERT_TRUE(history.undo(disc));  // the typing, at once
  EXPECT_EQ(disc.title(), "");
  ASSERT_TRUE(history.undo(disc));  // the move
  EXPECT_EQ(order(), "12AB3");
  ASSERT_TRUE(history.redo(disc));
  EXPECT_EQ(order(), "2AB13");
  // What the burn left goes: a list set back is decoded afresh.
  disc.setDecodePosition(5);
  disc.setReburnReady(true);
  ASSERT_TRUE(history.undo(disc));
  EXPECT_EQ(disc.decodePosition(), 0);
  EXPECT_FALSE(disc.reburnReady());
  // A new step: nothing to redo.
  step({}, [&] { disc.remove({0}); });
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(order(), "2AB3");
  // A change that changes nothing is no step.
  step({}, [&] { disc.move({2}, 3); });
  ASSERT_TRUE(history.undo(disc));
  EXPECT_EQ(order(), "12AB3");
}

// Two states of the list compare by what they hold: the group numbers themselves do not
// count, which tracks share one does.
TEST_F(ListEditTest, ContentsCompareByWhatTheListHolds) {
  mixedRows();
  Disc other;
  other.append({plain("X", 1)}, true);  // uses up a group number
  other.clear();
  other.append(plain("1", 10));
  other.append(plain("2", 10));
  other.append({plain("A", 10), plain("B", 10)}, true);
  other.append(plain("3", 10));
  EXPECT_NE(disc.track(2).group, other.track(2).group);
  EXPECT_TRUE(disc.contents() == other.contents());
  other.setDecoded(0, "/job/01_1.wav", std::nullopt);  // what a burn left
  EXPECT_TRUE(disc.contents() == other.contents());
  other.setTrackTitle(0, "one");
  EXPECT_FALSE(disc.contents() == other.contents());
}

// The typed disc fields stay when a cue sheet comes in; fields filled before by files are
// the sheet's. Its catalog number comes in and is the disc's to clear.
TEST_F(ListEditTest, TypedFieldsWinOverACueSheet) {
  wav("img.wav", 10);
  const std::string sheet = test::writtenFile(
      dir.file("z.cue"),
      "CATALOG 0724384960650\nPERFORMER \"Sheet Artist\"\nTITLE \"Sheet Title\"\n"
      "FILE \"img.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
  intake.drop({wav("01 - Band - Song.wav", 5)});
  EXPECT_EQ(disc.artist(), "Band");
  disc.enterTitle("My Title");
  intake.drop({sheet});
  EXPECT_EQ(disc.artist(), "Sheet Artist");
  EXPECT_EQ(disc.title(), "My Title");
  EXPECT_EQ(disc.catalog(), "0724384960650");
  disc.enterCatalog("");
  disc.enterArtist("Me");
  intake.drop({sheet});
  EXPECT_EQ(disc.artist(), "Me");
  EXPECT_EQ(disc.title(), "My Title");
  EXPECT_EQ(disc.catalog(), "0724384960650");  // cleared, so the sheet may give it again
  disc.enterCatalog("1234567890123");
  intake.drop({sheet});
  EXPECT_EQ(disc.catalog(), "1234567890123");
  EXPECT_EQ(disc.trackCount(), 7);
}

// A mixed list saved and opened again: files of their own, a cue sheet with a hidden track,
// INDEX 00 and a PREGAP, one with its tracks in a file each and a pregap at the end of the
// file before, tracks deleted from a sheet (its first, one in the middle, its last), the
// order changed around the sheets, and edited texts and pauses.
TEST_F(ListEditTest, ASavedListGivesTheSameListAgain) {
  const std::string tone = dir.file("tone.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "5", "sine", "440"}), 0);
  ASSERT_EQ(test::run({"flac", "-s", "-f", "-o", dir.file("Flac Song.flac"), tone}), 0);
  ASSERT_EQ(test::run({"lame", "--quiet", tone, dir.file("03 - Band - Lame Song.mp3")}), 0);
  wav("hidden.wav", 3);
  wav("image.wav", 60);
  wav("s1.wav", 10);
  wav("s2.wav", 10);
  wav("s3.wav", 10);
  const std::string first =
      test::writtenFile(dir.file("first.cue"),
                        "PERFORMER \"Sheet Band\"\nTITLE \"Album\"\n"
                        "FILE \"hidden.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Hidden\"\n    INDEX 00 00:00:00\n"
                        "FILE \"image.wav\" WAVE\n    INDEX 01 00:00:00\n"
                        "  TRACK 02 AUDIO\n    TITLE \"Second\"\n    PERFORMER \"Guest\"\n    ISRC GBAYE9900002\n"
                        "    INDEX 00 00:14:00\n    INDEX 01 00:15:00\n"
                        "  TRACK 03 AUDIO\n    TITLE \"Third\"\n    PREGAP 00:01:00\n    INDEX 01 00:30:00\n"
                        "  TRACK 04 AUDIO\n    TITLE \"Fourth\"\n    INDEX 01 00:45:00\n"
                        "  TRACK 05 AUDIO\n    TITLE \"Fifth\"\n    INDEX 01 00:50:00\n");
  const std::string second =
      test::writtenFile(dir.file("second.cue"),
                        "FILE \"s1.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"S One\"\n    INDEX 01 00:00:00\n"
                        "  TRACK 02 AUDIO\n    TITLE \"S Two\"\n    INDEX 00 00:08:00\n"
                        "FILE \"s2.wav\" WAVE\n    INDEX 01 00:00:00\n"
                        "FILE \"s3.wav\" WAVE\n  TRACK 03 AUDIO\n    TITLE \"S Three\"\n    INDEX 01 00:00:00\n");
  intake.drop({dir.file("Flac Song.flac"), dir.file("03 - Band - Lame Song.mp3"), wav("Plain.wav", 4)});
  intake.drop({first});
  intake.drop({second});
  ASSERT_EQ(disc.trackCount(), 11) << errors.str();
  // Deleted: the first sheet's middle track, and the second sheet's first and last.
  disc.remove({5, 8, 10});
  ASSERT_EQ(disc.trackCount(), 8);
  // A file of its own between the two sheets, and the second sheet first.
  disc.move({1}, 7);
  disc.move({8}, 1);
  TrackEdit edit = trackEditOf(disc.track(0));
  edit.title = "Renamed \"Two\"";
  edit.songwriter = "Writer";
  edit.composer = "Composer";
  edit.message = "Message";
  edit.pause = Frames(150);
  disc.editTrack(0, edit);
  edit = trackEditOf(disc.track(3));
  edit.performer = "";
  edit.arranger = "Arranger";
  edit.pause = Frames(75);
  disc.editTrack(3, edit);
  disc.enterArtist("Typed Artist");
  disc.enterCatalog("4006381333931");
  disc.setMessage("Disc message");
  Disc::Contents saved = disc.contents();
  // A double quote, which no cue sheet can hold, comes back as the apostrophe it is on the
  // disc too.
  saved.tracks[0].title = "Renamed 'Two'";

  const std::string listPath = dir.file("lists/My List.cue");
  fs::create_directories(dir.file("lists"));
  const ListSheetText sheet = listSheetText(disc, listPath);
  ASSERT_EQ(sheet.unnameable, "");
  test::writeFile(listPath, sheet.text);
  // Other programs read it as the cue sheet it is.
  std::string printed;
  EXPECT_EQ(test::run({"cueprint", "-i", "cue", "-t", "%n %t\\n", listPath}, &printed), 0) << printed;
  EXPECT_NE(printed.find("1 Renamed 'Two'"), std::string::npos) << printed;

  test::IntakeHarness opened;
  opened.intake.drop({listPath});
  EXPECT_EQ(opened.errors.str(), "");
  EXPECT_TRUE(opened.skipped.empty());
  ASSERT_EQ(opened.disc.trackCount(), saved.tracks.size()) << sheet.text;
  Disc::Contents got = opened.disc.contents();
  for (std::size_t k = 0; k < saved.tracks.size(); ++k) {
    SCOPED_TRACE(saved.tracks[k].title);
    const Track& a = saved.tracks[k];
    const Track& b = got.tracks[k];
    EXPECT_EQ(b.title, a.title);
    EXPECT_EQ(b.performer, a.performer);
    EXPECT_EQ(b.sourceFile, a.sourceFile);
    EXPECT_EQ(b.pieces, a.pieces);
    EXPECT_EQ(b.seconds, a.seconds);
    EXPECT_EQ(b.pregap, a.pregap);
    EXPECT_EQ(b.pregapLength, a.pregapLength);
    EXPECT_EQ(b.index00, a.index00);
    EXPECT_EQ(b.index01, a.index01);
    EXPECT_EQ(b.lame, a.lame);
    EXPECT_EQ(b.isrc, a.isrc);
  }
  // Every field, and which tracks keep their order together; the fields are no longer the
  // user's typing, but the list's.
  got.artistTyped = got.titleTyped = got.catalogTyped = false;
  Disc::Contents expected = saved;
  expected.artistTyped = expected.titleTyped = expected.catalogTyped = false;
  EXPECT_TRUE(got == expected) << sheet.text;
  EXPECT_EQ(opened.intake.takeOpenedList(), listPath);

  // Saved again, the sheet reads the same.
  EXPECT_EQ(listSheetText(opened.disc, listPath).text, sheet.text);
  // Dropped on a list that holds tracks, it is added, and is not the list's file.
  test::IntakeHarness added;
  added.intake.drop({wav("Other.wav", 4)});
  added.intake.drop({listPath});
  EXPECT_EQ(added.disc.trackCount(), 9);
  EXPECT_EQ(added.intake.takeOpenedList(), std::nullopt);
}

// A saved list whose files of their own are gone names them among the files not added,
// in one message, and brings the rest; it is not the list's file then.
TEST_F(ListEditTest, MissingFilesOfASavedListAreNamedTogether) {
  intake.drop({wav("a.wav", 4), wav("b.wav", 4), wav("c.wav", 4)});
  const std::string path = dir.file("list.cue");
  test::writeFile(path, listSheetText(disc, path).text);
  EXPECT_NE(test::readFile(path).find("FILE \"a.wav\" WAVE"), std::string::npos);  // beside the sheet
  fs::remove(dir.file("a.wav"));
  fs::remove(dir.file("c.wav"));
  test::IntakeHarness opened;
  opened.intake.drop({path});
  EXPECT_EQ(opened.errors.str(), "");
  ASSERT_EQ(opened.skipped.size(), 2u);
  EXPECT_EQ(opened.skipped[0].path, dir.file("a.wav"));
  EXPECT_EQ(opened.skipped[0].reason, SkipReason::Unreadable);
  EXPECT_EQ(opened.skipped[1].path, dir.file("c.wav"));
  ASSERT_EQ(opened.disc.trackCount(), 1);
  EXPECT_EQ(opened.disc.track(0).title, "b");
  EXPECT_EQ(opened.intake.takeOpenedList(), std::nullopt);
}

// A file whose name a cue sheet cannot hold is named, and nothing is written.
TEST_F(ListEditTest, AFileNoCueSheetCanNameIsTold) {
  disc.append(plain("1", 10));
  Track quoted = plain("2", 10);
  quoted.sourceFile = "/music/say \"hi\".wav";
  disc.append(quoted);
  const ListSheetText sheet = listSheetText(disc, "/lists/x.cue");
  EXPECT_EQ(sheet.text, "");
  EXPECT_EQ(sheet.unnameable, "/music/say \"hi\".wav");
}

}  // namespace
}  // namespace scorch
