// The burn plan through the real windows: the disc and the settings frozen at the burn
// button, the disc in the writer checked while the window stays usable for nothing that
// would change the burn (a second click, Clear, Add, Delete), Cancel, Quit and a quit
// signal while it is checked, Cancel in the stages the other tests leave out (a hidden
// track's own file), a burn again after a source changed, and files named on the command
// line.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include <unistd.h>

#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/tracklistview.h"
#include "burn/gui/progresswindow.h"
#include "burn/model/cdaudio.h"
#include "platform/gui/dialogs.h"
#include "tests/gui/guisupport.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

constexpr int kWait = 60000;

QString q(const std::string& s) { return QString::fromStdString(s); }

class BurnPlanGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sources = new test::ScratchDir;
    const std::string tone = sources->file("A.wav");
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "4.5", "sine", "440"}),
              0);
    ASSERT_EQ(test::run({"flac", "--silent", "-o", sources->file("B.flac"), tone}), 0);
    fs::copy_file(tone, sources->file("C.wav"));
  }
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }

  BurnPlanGuiTest() {
    for (const char* name : {"SCORCH_HOME", "FAKE_CDRDAO_LOG", "FAKE_CDRDAO_DISKINFO_SECONDS",
                             "FAKE_CDRDAO_DISKINFO_PID_FILE", "FAKE_CDRDAO_PID_FILE", "FAKE_CDRDAO_WRITE_SECONDS"})
      saved_.emplace_back(name, qgetenv(name));
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    qputenv("FAKE_CDRDAO_LOG", QByteArray::fromStdString(home.file("cdrdao.log")));
    qputenv("FAKE_CDRDAO_DISKINFO_PID_FILE", QByteArray::fromStdString(home.file("diskinfo.pid")));
    qputenv("FAKE_CDRDAO_PID_FILE", QByteArray::fromStdString(home.file("cdrdao.pid")));
    qunsetenv("FAKE_CDRDAO_DISKINFO_SECONDS");
    qunsetenv("FAKE_CDRDAO_WRITE_SECONDS");
    fs::create_directories(home.file("temp"));
    writeIni();
    test::installFakeCdrdao(home.path());
    Dialogs::resetForTest();
  }
  ~BurnPlanGuiTest() override {
    program.reset();
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

  void writeIni(const std::string& extra = "") const {
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\n" + extra);
  }

  void start(std::vector<std::string> args = {"scorch"}) {
    program = std::make_unique<ScorchProgram>(std::move(args));
    program->main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->main()));
  }

  MainWindow& window() { return program->main(); }
  ProgressWindow& progress() { return program->progressWindow(); }
  QPushButton* button(const char* name) { return test::child<QPushButton>(window(), name); }
  TrackListView* list() { return test::child<TrackListView>(window(), "trackList"); }
  bool dropFiles(const std::vector<std::string>& paths) { return test::dropLocalFiles(list()->viewport(), paths); }
  void pressBurn() { QTest::mouseClick(button("burnButton"), Qt::LeftButton); }
  bool waitForOk() {
    return QTest::qWaitFor([this] { return test::child<QPushButton>(progress(), "okButton")->isEnabled(); }, kWait);
  }
  bool backAtTheList() {
    return QTest::qWaitFor([this] { return window().isVisible() && !progress().isVisible(); }, kWait);
  }
  // disk-info has begun and tells its process id.
  bool checking() {
    return QTest::qWaitFor([this] { return !test::firstLine(home.file("diskinfo.pid")).empty(); }, kWait);
  }
  QString memo() { return test::child<QPlainTextEdit>(progress(), "log")->toPlainText(); }
  QString step() { return test::child<QLabel>(progress(), "stepLabel")->text(); }
  int writes() const {
    int n = 0;
    for (const auto& call : test::fakeCdrdaoCalls(home.file("cdrdao.log")))
      n += !call.empty() && (call.front() == "write" || call.front() == "simulate");
    return n;
  }
  // A decoder script in the program folder: `body` runs before flac decodes "$1" into "$2".
  std::string decoder(const std::string& name, const std::string& body) const {
    const std::string path = home.file(name);
    test::writeFile(path, "#!/bin/sh\n" + body + "\nexec flac -s -d -f -o \"$2\" \"$1\"\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  std::vector<std::string> jobFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(program->core().jobDirectory()), ec))
      if (e.path().filename() != ".lock") names.push_back(e.path().filename().string());
    return names;
  }
  // Opens the list's popup menu and chooses an entry, when it is enabled.
  bool chooseFromMenu(const char* name) {
    QAction* action = test::child<QAction>(window(), name);
    const QPoint pos = list()->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list()->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list()->viewport(), &event);
    QMenu* menu = test::child<QMenu>(window(), "listMenu");
    if (!QTest::qWaitForWindowExposed(menu)) return false;
    const bool enabled = action->isEnabled();
    if (enabled)
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    else
      menu->close();
    return enabled;
  }

  static test::ScratchDir* sources;
  test::ScratchDir home;
  std::unique_ptr<ScorchProgram> program;

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

test::ScratchDir* BurnPlanGuiTest::sources = nullptr;

// While cdrdao tells what disc the writer holds (seconds on a real drive), the progress
// window says so and offers Cancel; nothing in the main window that would change the burn
// can be used, and a second click on the burn button starts nothing.
TEST_F(BurnPlanGuiTest, WhileTheDiscIsCheckedASecondClickStartsNothing) {
  qputenv("FAKE_CDRDAO_DISKINFO_SECONDS", "2");
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  bool controlsDisabled = false;
  bool checkShown = false;
  // The second click comes while the first one's check runs.
  QTimer::singleShot(300, &window(), [&] {
    checkShown = progress().isVisible() && window().isVisible() &&
                 test::child<QPushButton>(progress(), "cancelButton")->isEnabled() &&
                 test::child<QLabel>(progress(), "stageLabel")->text() == "Checking the disc in the writer...";
    controlsDisabled = !button("burnButton")->isEnabled() && !button("clearButton")->isEnabled() &&
                       !button("settingsButton")->isEnabled() && !button("discInfoButton")->isEnabled() &&
                       !test::child<QComboBox>(window(), "speedBox")->isEnabled() &&
                       !test::child<QAction>(window(), "addFilesAction")->isEnabled();
    pressBurn();
  });
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  QTest::qWait(300);
  EXPECT_TRUE(checkShown);
  EXPECT_TRUE(controlsDisabled);
  EXPECT_EQ(step(), "Finished!") << memo().toStdString();
  EXPECT_EQ(writes(), 1);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  EXPECT_TRUE(backAtTheList());
  EXPECT_TRUE(button("burnButton")->isEnabled());
  EXPECT_TRUE(button("clearButton")->isEnabled());
}

// Clear, Add and Delete while the disc is checked: the list as it was at the click is what
// is burned (the commands are not offered meanwhile, and the burn holds its own copy).
TEST_F(BurnPlanGuiTest, ListEditsWhileTheDiscIsCheckedNeverReachTheBurn) {
  qputenv("FAKE_CDRDAO_DISKINFO_SECONDS", "2");
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  QTimer::singleShot(300, &window(), [&] {
    QTest::mouseClick(button("clearButton"), Qt::LeftButton);
    Dialogs::setNextFileNames({q(sources->file("C.wav"))});
    QTest::keyClick(&window(), Qt::Key_O, Qt::ControlModifier);
    test::selectRow(list(), 0);
    chooseFromMenu("deleteAction");
    QTest::keyClick(list(), Qt::Key_Delete);
  });
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(step(), "Finished!") << memo().toStdString();
  const test::TocReading toc = test::readBackToc(home.file("scorch.toc"));
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  EXPECT_EQ(toc.tracks.size(), 2u);
  EXPECT_EQ(writes(), 1);
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  ASSERT_TRUE(backAtTheList());
  EXPECT_EQ(program->core().disc().trackCount(), 2);
}

// Cancel while the disc is checked: disk-info stops, nothing is decoded or written, and the
// list is back as it was.
TEST_F(BurnPlanGuiTest, CancelWhileTheDiscIsCheckedStopsIt) {
  qputenv("FAKE_CDRDAO_DISKINFO_SECONDS", "30");
  start();
  ASSERT_TRUE(dropFiles({sources->file("B.flac")}));
  QTimer::singleShot(0, &window(), [&] {
    ASSERT_TRUE(checking());
    QTest::mouseClick(test::child<QPushButton>(progress(), "cancelButton"), Qt::LeftButton);
  });
  pressBurn();
  ASSERT_TRUE(backAtTheList());
  EXPECT_TRUE(QTest::qWaitFor([this] { return !test::processRuns(test::firstLine(home.file("diskinfo.pid"))); }, 5000));
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();
  EXPECT_EQ(writes(), 0);
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_TRUE(button("burnButton")->isEnabled());
  // The next click checks and burns as usual.
  qunsetenv("FAKE_CDRDAO_DISKINFO_SECONDS");
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(step(), "Finished!");
}

// Quit, or a quit signal (a logout), while the disc is checked ends the program: the check
// stops with it and nothing is written.
TEST_F(BurnPlanGuiTest, QuitWhileTheDiscIsCheckedEndsTheProgram) {
  qputenv("FAKE_CDRDAO_DISKINFO_SECONDS", "30");
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "quit signal" : "Quit button");
    fs::remove(home.file("diskinfo.pid"));
    start();
    ASSERT_TRUE(dropFiles({sources->file("B.flac")}));
    std::string diskInfo;
    QTimer::singleShot(0, &window(), [&] {
      pressBurn();
      if (!checking()) return;
      diskInfo = test::firstLine(home.file("diskinfo.pid"));
      if (bySignal)
        std::raise(SIGTERM);
      else
        QTest::mouseClick(button("quitButton"), Qt::LeftButton);
    });
    // A safety net only; it goes with the program, so that it never ends an event loop of
    // a later test.
    QTimer::singleShot(20000, &window(), [] { QApplication::exit(99); });
    EXPECT_EQ(program->exec(), 0);
    EXPECT_FALSE(window().isVisible());
    program.reset();
    EXPECT_FALSE(diskInfo.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !test::processRuns(diskInfo); }, 5000));
    EXPECT_EQ(writes(), 0);
  }
}

// A cue sheet whose hidden first track lies in a file of its own: Cancel while that file
// decodes stops its decoder, and nothing is written.
TEST_F(BurnPlanGuiTest, CancelStopsTheDecoderOfAHiddenTrack) {
  test::ScratchDir sheet;
  fs::copy_file(sources->file("B.flac"), sheet.file("hidden.flac"));
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", sheet.file("album.wav"), "synth", "10",
                       "sine", "330"}),
            0);
  ASSERT_EQ(test::run({"flac", "--silent", "-o", sheet.file("album.flac"), sheet.file("album.wav")}), 0);
  test::writeFile(sheet.file("sheet.cue"),
                  "FILE \"hidden.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n"
                  "FILE \"album.flac\" WAVE\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:05:00\n");
  writeIni("Flac=" +
           decoder("slowdec",
                   "case \"$1\" in *hidden.flac) echo $$ > \"" + home.file("hidden.pid") + "\"; sleep 30;; esac") +
           " %s %d\n");
  start();
  ASSERT_TRUE(dropFiles({sheet.file("sheet.cue")}));
  ASSERT_EQ(program->core().disc().trackCount(), 2);
  pressBurn();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !test::firstLine(home.file("hidden.pid")).empty(); }, kWait))
      << memo().toStdString();
  QTest::keyClick(&progress(), Qt::Key_Escape);
  ASSERT_TRUE(backAtTheList()) << memo().toStdString();
  EXPECT_FALSE(test::processRuns(test::firstLine(home.file("hidden.pid"))));
  EXPECT_EQ(writes(), 0);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();
  for (const std::string& name : jobFiles()) EXPECT_EQ(name.find("pregap"), std::string::npos) << name;
}

// Cancel while a source that is not CD audio is converted, and while the disc image is
// written: the conversion's temporary file goes; the image either stops and leaves none of
// its files, or its files were being put in place already and it is written, and said to be.
TEST_F(BurnPlanGuiTest, CancelDuringTheConversionAndTheImageLeavesNoHalfFile) {
  test::ScratchDir media;
  const std::string big = media.file("big.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "96000", "-c", "2", "-b", "24", "-e", "signed-integer", big, "synth",
                       "120", "sine", "300"}),
            0);
  start();
  ASSERT_TRUE(dropFiles({big}));
  pressBurn();
  const auto converting = [this] {
    for (const std::string& name : jobFiles())
      if (name.find(".tmp-") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return converting() || test::child<QPushButton>(progress(), "okButton")->isEnabled(); }, kWait));
  ASSERT_TRUE(converting()) << "the conversion ended before it was caught";
  QTest::mouseClick(test::child<QPushButton>(progress(), "cancelButton"), Qt::LeftButton);
  ASSERT_TRUE(backAtTheList()) << memo().toStdString();
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_EQ(writes(), 0);

  // Twenty minutes of CD audio used where it is, into an image.
  QTest::mouseClick(button("clearButton"), Qt::LeftButton);
  const std::string long20 = media.file("long.wav");
  test::writeSilentWav(long20, 2, 20 * 60 * 176400);
  ASSERT_TRUE(dropFiles({long20}));
  program->core().setWriteTarget(WriteTarget::Image);
  Dialogs::setNextFileNames({q(media.file("Image.cue"))});
  pressBurn();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return program->core().burnStage() == BurnStage::Imaging ||
               test::child<QPushButton>(progress(), "okButton")->isEnabled();
      },
      kWait));
  ASSERT_EQ(program->core().burnStage(), BurnStage::Imaging) << "the image was written before it was caught";
  QTest::mouseClick(test::child<QPushButton>(progress(), "cancelButton"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return program->core().burnStage() == BurnStage::Ended; }, kWait));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(media.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  if (test::child<QPushButton>(progress(), "okButton")->isEnabled() && progress().isVisible()) {
    // Too late: written whole, and the log says so.
    EXPECT_TRUE(memo().contains("The cancel came too late")) << memo().toStdString();
    EXPECT_EQ(names, (std::vector<std::string>{"Image.bin", "Image.cue", "Image.toc", "big.wav", "long.wav"}));
  } else {
    ASSERT_TRUE(backAtTheList());
    EXPECT_EQ(names, (std::vector<std::string>{"big.wav", "long.wav"}));
  }
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();
}

// A burn again after the source of a written track was replaced decodes the new source;
// a WAV file used where it is and cut below four seconds since is refused before cdrdao.
TEST_F(BurnPlanGuiTest, ABurnAgainUsesTheSourcesAsTheyAreNow) {
  test::ScratchDir list;
  fs::copy_file(sources->file("A.wav"), list.file("in place.wav"));
  fs::copy_file(sources->file("B.flac"), list.file("song.flac"));
  start();
  ASSERT_TRUE(dropFiles({list.file("in place.wav"), list.file("song.flac")}));
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  ASSERT_EQ(step(), "Finished!");
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  ASSERT_TRUE(backAtTheList());

  // Another song of the same name and length.
  const std::string other = list.file("other.wav");
  ASSERT_EQ(
      test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", other, "synth", "4.5", "square", "220"}), 0);
  ASSERT_EQ(test::run({"flac", "--silent", "-f", "-o", list.file("song.flac"), other}), 0);
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(step(), "Finished!");
  EXPECT_TRUE(memo().contains("Finished processing file #2.")) << memo().toStdString();
  const std::string decoded = program->core().disc().track(1).wavFile;
  EXPECT_TRUE(test::readFile(decoded).substr(44) == test::readFile(other).substr(44)) << "not the new song's audio";
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  ASSERT_TRUE(backAtTheList());

  // The WAV file cut to three seconds.
  const std::string cut = list.file("cut.wav");
  ASSERT_EQ(test::run({"sox", list.file("in place.wav"), cut, "trim", "0", "3"}), 0);
  fs::rename(cut, list.file("in place.wav"));
  const int before = writes();
  pressBurn();
  ASSERT_TRUE(QTest::qWaitFor([] { return !Dialogs::shownMessages().isEmpty(); }, kWait));
  EXPECT_TRUE(
      Dialogs::shownMessages().back().startsWith("Tracks shorter than 4 seconds cannot be written:\n01 00:03:00"))
      << Dialogs::shownMessages().back().toStdString();
  EXPECT_TRUE(backAtTheList());
  EXPECT_EQ(writes(), before);
}

// Files named on the command line of the window (a file manager's "Open with", relative to
// the folder it started in) are named by their full paths in the TOC file.
TEST_F(BurnPlanGuiTest, FilesNamedOnTheCommandLineAreBurnedByTheirFullPaths) {
  test::ScratchDir folder;
  fs::create_directories(folder.file("media"));
  fs::copy_file(sources->file("A.wav"), folder.file("media/alpha.wav"));
  const fs::path was = fs::current_path();
  fs::current_path(folder.path());
  start({"scorch", "media/alpha.wav"});
  fs::current_path(was);
  ASSERT_EQ(program->core().disc().trackCount(), 1);
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(step(), "Finished!");
  const std::string toc = test::readFile(home.file("scorch.toc"));
  EXPECT_NE(toc.find("FILE \"" + folder.file("media/alpha.wav") + "\""), std::string::npos) << toc;
}

}  // namespace
}  // namespace scorch
