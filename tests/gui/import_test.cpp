// Cue sheets and playlists dropped on the real main window of the whole program, and a cue
// sheet named on the command line. Messages are answered through the dialog seam.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <filesystem>

#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/tracklistmodel.h"
#include "app/gui/tracklistview.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/waitwindow.h"
#include "tests/gui/guisupport.h"
#include "tests/support/cdimage.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

std::string cueFixture(const std::string& name) { return test::fixture("cuesheet/" + name); }
std::string listFixture(const std::string& name) { return test::fixture("playlists/" + name); }
QString q(const std::string& s) { return QString::fromStdString(s); }

class ImportGuiTest : public ::testing::Test {
 protected:
  ImportGuiTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\n");  // no writer prompt
    Dialogs::resetForTest();
  }
  ~ImportGuiTest() override { qunsetenv("SCORCH_HOME"); }

  // A CD image of 5 minutes 30 seconds, encoded once for all tests by flac.
  static void SetUpTestSuite() {
    shared = new test::ScratchDir;
    test::makeCdImage(*shared);
  }
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }

  void start(std::vector<std::string> args = {"scorch"}) {
    program = std::make_unique<ScorchProgram>(std::move(args));
    program->main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->main()));
    list = test::child<TrackListView>(program->main(), "trackList");
  }
  MainWindow& window() { return program->main(); }

  // Drops the files on the track list as a file manager does.
  bool dropFiles(const std::vector<std::string>& paths) { return test::dropLocalFiles(list->viewport(), paths); }

  QStringList column(int c) const { return test::columnTexts(list, c); }

  std::vector<std::string> sources() {
    std::vector<std::string> out;
    for (int i = 1; i <= program->core().disc().trackCount(); ++i)
      out.push_back(program->core().disc().track(i - 1).sourceFile);
    return out;
  }

  // Records what the wait window and the main window looked like while each long
  // operation ran.
  struct WaitRecord {
    int runs = 0;
    bool waitShown = false;
    bool mainEnabled = true;
    QString message;
  };
  void recordWaits(WaitRecord& record) {
    // Heard after the program has put the wait window up.
    QObject::connect(&program->core(), &ProgramCore::longOperationBegan, &window(), [this, &record] {
      ++record.runs;
      record.waitShown = program->waitWindow().isVisible();
      record.mainEnabled = window().isEnabled();
      record.message = program->waitWindow().message();
    });
  }

  static test::ScratchDir* shared;
  test::ScratchDir home;
  test::ScratchDir dir;
  std::unique_ptr<ScorchProgram> program;
  TrackListView* list = nullptr;
};

test::ScratchDir* ImportGuiTest::shared = nullptr;

TEST_F(ImportGuiTest, DroppedCdSheetGivesTracksWithIndexTimesAndFixesTheOrder) {
  start();
  const std::string sheet = shared->file("cd-gui.cue");
  test::writeFile(sheet,
                  "PERFORMER \"Disc Artist\"\r\nTITLE \"Disc Title\"\r\nFILE \"CD.flac\" WAVE\r\n"
                  "  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
                  "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 00 03:58:10\r\n    INDEX 01 04:00:10\r\n");
  // An empty list has nothing to drag.
  EXPECT_FALSE(list->dragEnabled());
  ASSERT_TRUE(dropFiles({sheet}));
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
  EXPECT_EQ(column(0), QStringList({"01", "02"}));
  EXPECT_EQ(column(1), QStringList({"One", "Two"}));
  EXPECT_EQ(column(TrackListModel::PerformerColumn), QStringList({"Disc Artist", "Disc Artist"}));
  EXPECT_EQ(column(TrackListModel::LengthColumn), QStringList({"03:58", "01:32"}));
  EXPECT_EQ(test::child<QLabel>(window(), "lengthLabel")->text(), "05:30");
  EXPECT_EQ(test::child<QLineEdit>(window(), "artistEdit")->text(), "Disc Artist");
  EXPECT_EQ(test::child<QLineEdit>(window(), "titleEdit")->text(), "Disc Title");
  EXPECT_TRUE(test::child<QPushButton>(window(), "burnButton")->isEnabled());
  const Disc& s = program->core().disc();
  ASSERT_EQ(s.track(0).pieces.size(), 1u);
  EXPECT_EQ(s.track(0).pieces[0].length, Frames(17860));
  EXPECT_EQ(s.track(1).pregapLength.count(), 150);
  EXPECT_EQ(s.track(1).pieces[0].length, std::nullopt);  // to the end of the file
  EXPECT_EQ(s.seconds(), 330);

  // A list that is one cue sheet: its rows cannot be dragged and the Delete key deletes
  // nothing, until Clear.
  EXPECT_FALSE(list->dragEnabled());
  list->setFocus();
  test::selectRow(list, 0);
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(list->model()->rowCount(), 2);
  QTest::mouseClick(test::child<QPushButton>(window(), "clearButton"), Qt::LeftButton);
  EXPECT_EQ(list->model()->rowCount(), 0);
  // Two files of their own can change places again.
  ASSERT_TRUE(dropFiles({listFixture("01 - Band - Alpha.wav"), listFixture("sub/beta.wav")}));
  EXPECT_TRUE(list->dragEnabled());
}

TEST_F(ImportGuiTest, RipperSheetsAfterFilesAlreadyInTheList) {
  start();
  ASSERT_TRUE(dropFiles({listFixture("01 - Band - Alpha.wav"), listFixture("sub/beta.wav")}));
  ASSERT_TRUE(dropFiles({cueFixture("image.cue")}));
  EXPECT_EQ(column(0), QStringList({"01", "02", "03", "04", "05"}));
  EXPECT_EQ(column(1), QStringList({"Alpha", "beta", "Opening", "Second Song", "Closing"}));
  const Disc& s = program->core().disc();
  EXPECT_EQ(s.track(2).index00->text(), "00:00:00");
  EXPECT_EQ(s.track(3).isrc, "GBAYE9900002");
  EXPECT_TRUE(s.track(4).fromCueSheet());
  EXPECT_EQ(s.catalog(), "0724384960650");
  // The sheet's disc performer replaces the artist the first file offered.
  EXPECT_EQ(test::child<QLineEdit>(window(), "artistEdit")->text(), "The Band");

  ASSERT_TRUE(dropFiles({cueFixture("pertrack.cue")}));
  EXPECT_EQ(list->model()->rowCount(), 8);
  EXPECT_EQ(test::child<QLineEdit>(window(), "titleEdit")->text(), QString::fromUtf8("L\xC3\xBC"
                                                                                     "cken am Ende"));
  EXPECT_EQ(test::cellText(list, 6, 1), QString::fromUtf8("Zwei \xE2\x80\x93 Stra\xC3\x9F"
                                                          "e"));
  // The end of the 0.6 s file before, which counts as a whole second.
  EXPECT_EQ(s.track(6).pregapLength.count(), 75 - 50);
  EXPECT_EQ(s.track(7).sourceFile, cueFixture("track03.wav"));
}

TEST_F(ImportGuiTest, FailedSheetsSayWhyAndAddNothing) {
  start();
  ASSERT_TRUE(dropFiles({listFixture("01 - Band - Alpha.wav")}));
  ASSERT_TRUE(dropFiles({cueFixture("missing.cue")}));
  test::writeFile(dir.file("song.m4a"), std::string(5000, 'x'));  // no movie box: no playing time
  const std::string m4a = dir.file("m4a.cue");
  test::writeFile(m4a, "FILE \"song.m4a\" MP4\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
  ASSERT_TRUE(dropFiles({m4a}));
  EXPECT_EQ(Dialogs::shownMessages(),
            QStringList({q("Referenced file \"" + cueFixture("gone.flac") + "\" not found!"),
                         q("Cannot read the playing time of referenced file \"" + dir.file("song.m4a") + "\"!")}));
  EXPECT_EQ(column(1), QStringList({"Alpha"}));
  EXPECT_EQ(program->core().disc().trackCount(), 1);
  EXPECT_EQ(test::child<QLabel>(window(), "lengthLabel")->text(), "00:00");
  EXPECT_EQ(test::child<QLineEdit>(window(), "titleEdit")->text(), "Half There");
  EXPECT_TRUE(window().isEnabled());
}

TEST_F(ImportGuiTest, CueSheetNamedOnTheCommandLine) {
  // Extension in capitals; the sheet's relative file lies beside it.
  fs::copy_file(cueFixture("image.cue"), dir.file("ALBUM.CUE"));
  fs::copy_file(cueFixture("image.flac"), dir.file("image.flac"));
  start({"scorch", dir.file("ALBUM.CUE")});
  EXPECT_EQ(column(1), QStringList({"Opening", "Second Song", "Closing"}));
  EXPECT_EQ(program->core().disc().track(1 - 1).sourceFile, dir.file("image.flac"));
  EXPECT_TRUE(program->core().disc().fixedOrder());
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

// A setting that cannot be converted is reported, and the cue sheet still comes in.
TEST_F(ImportGuiTest, CueSheetNamedOnTheCommandLineAfterAnInvalidSetting) {
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nEject=Maybe\n");
  fs::copy_file(cueFixture("image.cue"), dir.file("album.cue"));
  fs::copy_file(cueFixture("image.flac"), dir.file("image.flac"));
  start({"scorch", dir.file("album.cue")});
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages().front().contains("[Scorch] Eject: 'Maybe' is not a valid boolean value"));
  EXPECT_EQ(column(1), QStringList({"Opening", "Second Song", "Closing"}));
}

TEST_F(ImportGuiTest, MissingCueSheetOnTheCommandLine) {
  start({"scorch", dir.file("absent.cue")});
  // The message names the file it looked for.
  EXPECT_EQ(Dialogs::shownMessages(),
            QStringList({QString::fromStdString("Cannot find the file! \"" + dir.file("absent.cue") + "\"")}));
  EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(ImportGuiTest, PlaylistsAddTheirFilesUnderTheWaitWindow) {
  start();
  WaitRecord waits;
  recordWaits(waits);
  ASSERT_TRUE(dropFiles({listFixture("mix.m3u")}));
  EXPECT_EQ(waits.runs, 1);
  EXPECT_TRUE(waits.waitShown);
  EXPECT_FALSE(waits.mainEnabled);
  EXPECT_EQ(waits.message, "Processing files, please wait.");
  EXPECT_FALSE(program->waitWindow().isVisible());
  EXPECT_TRUE(window().isEnabled());
  EXPECT_EQ(column(1), QStringList({"Alpha", "beta", "gamma", "Gamma From Sheet"}));
  // The listed cue sheet's track moves as one with its sheet; the others freely.
  EXPECT_TRUE(list->dragEnabled());
  EXPECT_NE(program->core().disc().track(3).group, 0);
  EXPECT_EQ(program->core().disc().track(0).group, 0);
  // The entries that named no usable file are listed in one message.
  EXPECT_EQ(Dialogs::shownMessages().join(QLatin1Char('|')).toStdString(),
            "These files were not added:\n" + listFixture("missing.wav") + ": cannot be read\n" +
                listFixture("notes.txt") + ": unknown type");

  QTest::mouseClick(test::child<QPushButton>(window(), "clearButton"), Qt::LeftButton);
  ASSERT_TRUE(dropFiles({listFixture("mix.pls"), listFixture("mix.fpl")}));
  EXPECT_EQ(waits.runs, 3);
  EXPECT_EQ(sources(),
            (std::vector<std::string>{listFixture("gamma.flac"), listFixture("sub/beta.wav"), listFixture("gamma.flac"),
                                      listFixture("sub/beta.wav"), listFixture("01 - Band - Alpha.wav")}));
  EXPECT_TRUE(list->dragEnabled());  // the FPL's cue sheet was skipped
}

TEST_F(ImportGuiTest, NestedAndSelfListingPlaylists) {
  start();
  WaitRecord waits;
  recordWaits(waits);
  const std::string a = dir.file("a.wav");
  fs::copy_file(listFixture("01 - Band - Alpha.wav"), a);
  test::writeFile(dir.file("self.m3u"), "a.wav\nself.m3u\nother.m3u\n");
  test::writeFile(dir.file("other.m3u"), "self.m3u\n");
  ASSERT_TRUE(dropFiles({dir.file("self.m3u")}));
  // self -> other -> self -> other: four levels, a.wav from each visit of self.
  EXPECT_EQ(sources(), (std::vector<std::string>{a, a}));
  EXPECT_EQ(waits.runs, 1);
  EXPECT_FALSE(program->waitWindow().isVisible());
  EXPECT_TRUE(window().isEnabled());
}

TEST_F(ImportGuiTest, UnreadablePlaylistIsListedAsSkippedAndRestoresTheWindows) {
  start();
  WaitRecord waits;
  recordWaits(waits);
  const std::string a = dir.file("a.wav");
  fs::copy_file(listFixture("01 - Band - Alpha.wav"), a);
  test::writeFile(dir.file("outer.m3u"), "a.wav\nabsent.m3u\na.wav\n");
  ASSERT_TRUE(dropFiles({dir.file("outer.m3u")}));
  // The list that cannot be read is named among the skipped files; the entries after it
  // are still taken in.
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(Dialogs::shownMessages()[0],
            q("These files were not added:\n" + dir.file("absent.m3u") + ": cannot be read"));
  EXPECT_EQ(sources(), (std::vector<std::string>{a, a}));
  EXPECT_FALSE(program->waitWindow().isVisible());
  EXPECT_TRUE(window().isEnabled());
  EXPECT_EQ(program->core().intake().playlistDepth(), 0);
}

TEST_F(ImportGuiTest, DroppedWebPageIsRenamed) {
  start();
  const std::string page = dir.file("page.html");
  test::writeFile(page, "<html>\n<head>\n<TITLE>Song: Lyrics</TITLE>\n</head>\n</html>\n");
  ASSERT_TRUE(dropFiles({page}));
  EXPECT_FALSE(fs::exists(page));
  EXPECT_TRUE(fs::exists(dir.file("Song_ Lyrics.htm")));
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

}  // namespace
}  // namespace scorch
