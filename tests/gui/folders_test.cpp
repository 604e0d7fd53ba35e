// Album folders dropped on the real main window as a file manager drops them, chosen with
// Add Folder…, and named on the command line; messages are answered through the dialog seam.
#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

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

QString q(const std::string& s) { return QString::fromStdString(s); }

class FolderGuiTest : public ::testing::Test {
 protected:
  FolderGuiTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\n");  // no writer prompt
    Dialogs::resetForTest();
  }
  ~FolderGuiTest() override { qunsetenv("SCORCH_HOME"); }

  // A tone and a CD image, made once for all tests by sox and flac.
  static void SetUpTestSuite() {
    shared = new test::ScratchDir;
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", shared->file("tone.wav"), "synth",
                         "2", "sine", "440", "vol", "0.1"}),
              0);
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

  // A FLAC file of the tone with Vorbis comments, in its folder.
  std::string flac(const std::string& path, const std::vector<std::string>& tags) {
    fs::create_directories(fs::path(path).parent_path());
    std::vector<std::string> argv = {"flac", "-s", "-f", "-o", path};
    for (const std::string& tag : tags) argv.push_back("-T" + tag);
    argv.push_back(shared->file("tone.wav"));
    EXPECT_EQ(test::run(argv), 0);
    return path;
  }
  std::string wav(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    fs::copy_file(shared->file("tone.wav"), path);
    return path;
  }
  std::string text(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    test::writeFile(path, content);
    return path;
  }

  // A collection as people keep one: an album with covers, a log and its playlist, two
  // discs in folders, a disc image with its sheet, a folder of scans, a link back up.
  std::string collection() {
    const std::string music = dir.file("Music");
    flac(music + "/Album/10 - Ten.flac", {"TRACKNUMBER=3", "TITLE=Third"});
    flac(music + "/Album/2 - Two.flac", {"TRACKNUMBER=1", "TITLE=First"});
    flac(music + "/Album/1 - One.flac", {"TRACKNUMBER=2", "TITLE=Second"});
    text(music + "/Album/cover.jpg", "jpg");
    text(music + "/Album/Album.m3u", "1 - One.flac\n");
    text(music + "/Album/rip.log", "log");
    flac(music + "/Box/CD 10/a.flac", {"TITLE=Disc Ten"});
    flac(music + "/Box/CD 2/b.flac", {"TRACKNUMBER=2", "TITLE=Disc Two B"});
    flac(music + "/Box/CD 2/a.flac", {"TRACKNUMBER=1", "TITLE=Disc Two A"});
    fs::create_directories(music + "/Image");
    fs::copy_file(shared->file("CD.flac"), music + "/Image/Image.flac");
    text(music + "/Image/Image.cue",
         "FILE \"Image.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Sheet One\"\n    INDEX 01 00:00:00\n"
         "  TRACK 02 AUDIO\n    TITLE \"Sheet Two\"\n    INDEX 00 03:58:10\n    INDEX 01 04:00:10\n");
    text(music + "/Scans/front.png", "png");
    fs::create_directory_symlink("..", music + "/Box/CD 2/up");
    return music;
  }

  const QStringList kCollectionTitles = {"First",      "Second",   "Third",     "Disc Two A",
                                         "Disc Two B", "Disc Ten", "Sheet One", "Sheet Two"};

  static test::ScratchDir* shared;
  test::ScratchDir home;
  test::ScratchDir dir;
  std::unique_ptr<ScorchProgram> program;
  TrackListView* list = nullptr;
};

test::ScratchDir* FolderGuiTest::shared = nullptr;

TEST_F(FolderGuiTest, DroppedCollectionComesInInAlbumOrderUnderTheWaitWindow) {
  start();
  int waits = 0;
  bool waitShown = false;
  QObject::connect(&program->core(), &ProgramCore::longOperationBegan, &window(), [&] {
    ++waits;
    waitShown = program->waitWindow().isVisible();
  });
  const std::string music = collection();
  ASSERT_TRUE(test::dropLocalFiles(list->viewport(), {music}));
  EXPECT_EQ(test::columnTexts(list, TrackListModel::NameColumn), kCollectionTitles);
  EXPECT_EQ(test::columnTexts(list, TrackListModel::NumberColumn).size(), kCollectionTitles.size());
  // The folder of scans holds no track, but the collection does: nothing to say.
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join('|').toStdString();
  EXPECT_EQ(waits, 1);
  EXPECT_TRUE(waitShown);
  EXPECT_FALSE(program->waitWindow().isVisible());
  EXPECT_TRUE(window().isEnabled());
  // The sheet's two tracks keep their order together; the other tracks move around them.
  EXPECT_TRUE(list->dragEnabled());
  const Disc& d = program->core().disc();
  EXPECT_NE(d.track(6).group, 0);
  EXPECT_EQ(d.track(7).group, d.track(6).group);
  EXPECT_EQ(d.track(0).group, 0);
}

TEST_F(FolderGuiTest, AFolderWithNothingToTakeIsNamedInTheSkippedFiles) {
  start();
  const std::string pictures = dir.file("Pictures");
  text(pictures + "/a.jpg", "jpg");
  text(pictures + "/b.png", "png");
  ASSERT_TRUE(test::dropLocalFiles(list->viewport(), {pictures}));
  EXPECT_EQ(Dialogs::shownMessages(),
            QStringList({q("These files were not added:\n" + pictures + ": holds no audio files")}));
  EXPECT_EQ(list->model()->rowCount(), 0);
}

TEST_F(FolderGuiTest, AddFolderAsksForAFolderAndTakesItInAsADrop) {
  start();
  QAction* add = test::child<QAction>(window(), "addFolderAction");
  EXPECT_EQ(add->text(), "Add Folder…");
  // Beside Add… in the list's menu, and on Ctrl+Shift+O anywhere in the window.
  const QList<QAction*> menu = test::child<QMenu>(window(), "listMenu")->actions();
  ASSERT_GE(menu.size(), 2);
  EXPECT_EQ(menu[1], add);
  const std::string music = collection();
  Dialogs::setNextFileNames({q(music + "/Box")});
  test::child<QLineEdit>(window(), "artistEdit")->setFocus();
  QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Dialogs::lastFileCaption(), "Add a folder");
  // The link in CD 2 back up to the box reaches nothing new.
  EXPECT_EQ(test::columnTexts(list, TrackListModel::NameColumn), QStringList({"Disc Two A", "Disc Two B", "Disc Ten"}));
  // A cancelled chooser adds nothing and says nothing.
  add->trigger();
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

TEST_F(FolderGuiTest, FoldersNamedOnTheCommandLine) {
  const std::string music = collection();
  const std::string loose = wav(dir.file("Loose.wav"));
  start({"scorch", music + "/Image", loose, music + "/Album"});
  // The loose file first, then the folders in natural order of their names.
  EXPECT_EQ(test::columnTexts(list, TrackListModel::NameColumn),
            QStringList({"Loose", "First", "Second", "Third", "Sheet One", "Sheet Two"}));
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

TEST_F(FolderGuiTest, GermanTexts) {
  fs::copy(std::string(SCORCH_SOURCE_DIR) + "/Language", home.file("Language"), fs::copy_options::recursive);
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nLanguage=German\n");
  start();
  EXPECT_EQ(test::child<QAction>(window(), "addFolderAction")->text(), QString::fromUtf8("Ordner hinzufügen…"));
  const std::string pictures = dir.file("Bilder");
  text(pictures + "/a.jpg", "jpg");
  ASSERT_TRUE(test::dropLocalFiles(list->viewport(), {pictures}));
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages().front().endsWith(q(pictures + ": enthält keine Audiodateien")))
      << Dialogs::shownMessages().front().toStdString();
}

}  // namespace
}  // namespace scorch
