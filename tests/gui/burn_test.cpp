// A burn through the real windows of the whole program, from the burn button to OK: real
// decoders (flac, lame, oggdec) on files made at test time, the stand-in cdrdao in the
// program folder, and the real `cdrdao toc-info` reading the TOC file back.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/tracklistview.h"
#include "burn/gui/progresswindow.h"
#include "burn/model/cdaudio.h"
#include "disc/model/timetext.h"
#include "platform/gui/dialogs.h"
#include "settings/gui/settingsdialog.h"
#include "tests/gui/guisupport.h"
#include "tests/support/discaudio.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

// Decoders and the conversion run under the sanitizers: waits are generous, and only for
// events that must come.
constexpr int kWait = 60000;

QString q(const std::string& s) { return QString::fromStdString(s); }

class BurnGuiTest : public ::testing::Test {
 protected:
  // One source of each kind, 4.5 seconds of tone, made once for all tests; a drop lists
  // files by name, so the names give the order.
  static void SetUpTestSuite() {
    sources = new test::ScratchDir;
    const std::string tone = sources->file("tone.wav");
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "4.5", "sine", "440"}),
              0);
    fs::copy_file(tone, sources->file("A.wav"));
    ASSERT_EQ(test::run({"flac", "--silent", "-o", sources->file("B.flac"), tone}), 0);
    ASSERT_EQ(test::run({"lame", "--silent", tone, sources->file("C.mp3")}), 0);
    ASSERT_EQ(test::run({"oggenc", "-Q", "-o", sources->file("D.ogg"), tone}), 0);
  }
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }

  BurnGuiTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    qputenv("FAKE_CDRDAO_LOG", QByteArray::fromStdString(cdrdaoLog()));
    qunsetenv("FAKE_CDRDAO_FAIL");
    // The job folder inside this test's scratch folder, away from other runs.
    fs::create_directories(home.file("temp"));
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\n");
    test::installFakeCdrdao(home.path());
    Dialogs::resetForTest();
  }
  ~BurnGuiTest() override {
    program.reset();
    qunsetenv("SCORCH_HOME");
    qunsetenv("FAKE_CDRDAO_LOG");
    qunsetenv("FAKE_CDRDAO_FAIL");
    qunsetenv("FAKE_CDRDAO_WRITE_PACE");
    qunsetenv("FAKE_CDRDAO_WRITE_SECONDS");
    qunsetenv("FAKE_CDRDAO_STOP_SECONDS");
    qunsetenv("FAKE_CDRDAO_PID_FILE");
  }

  void start() {
    program = std::make_unique<ScorchProgram>(std::vector<std::string>{"scorch"});
    program->main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->main()));
  }

  MainWindow& window() { return program->main(); }
  ProgressWindow& progress() { return program->progressWindow(); }
  std::string cdrdaoLog() const { return home.file("cdrdao.log"); }
  // The program's own job folder, made by its first burn in the temporary folder.
  std::string jobFolder() const { return program->core().jobDirectory(); }
  std::string tocPath() const { return home.path() + "/scorch.toc"; }

  bool dropFiles(const std::vector<std::string>& paths) {
    return test::dropLocalFiles(test::child<TrackListView>(window(), "trackList")->viewport(), paths);
  }
  std::vector<std::string> mixedList() const {
    return {sources->file("A.wav"), sources->file("B.flac"), sources->file("C.mp3"), sources->file("D.ogg")};
  }

  // A decoder stand-in: a shell script in the scratch folder.
  std::string script(const std::string& name, const std::string& body) const {
    const std::string path = home.file(name);
    test::writeFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
    return path;
  }

  void pressBurn() { QTest::mouseClick(test::child<QPushButton>(window(), "burnButton"), Qt::LeftButton); }
  // The burn button, and the check of the disc in the writer that follows it on the event
  // loop (cdrdao disk-info, and a question when one is asked): true once it has ended.
  bool pressBurnAndWaitForTheCheck() {
    pressBurn();
    return QTest::qWaitFor([this] { return program->core().burnStage() != BurnStage::Checking; }, kWait);
  }
  bool waitForOk() {
    return QTest::qWaitFor([this] { return test::child<QPushButton>(progress(), "okButton")->isEnabled(); }, kWait);
  }
  // Waits until no tool or conversion runs any more.
  bool waitUntilCloseable() {
    return QTest::qWaitFor([this] { return !program->core().burnBusy(); }, kWait);
  }
  QStringList memoLines() const {
    return test::child<QPlainTextEdit>(program->progressWindow(), "log")->toPlainText().split(QLatin1Char('\n'));
  }
  QString memo() const { return test::child<QPlainTextEdit>(program->progressWindow(), "log")->toPlainText(); }
  QString text(int n) const { return q(program->core().strings().text(n)); }

  static test::ScratchDir* sources;
  test::ScratchDir home;
  std::unique_ptr<ScorchProgram> program;
};

test::ScratchDir* BurnGuiTest::sources = nullptr;

TEST_F(BurnGuiTest, AListNoDiscTakesIsRefusedBeforeAnythingStarts) {
  // A three-second track, and a disc that cannot hold the rest: each is told in a message
  // box, the window stays, and no decoder and no write ever starts.
  const std::string shortTrack = home.file("short.wav");
  ASSERT_EQ(
      test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", shortTrack, "synth", "3", "sine", "440"}), 0);
  script("logflac", "echo \"$1\" >> \"" + home.file("decoded.log") + "\"\nexec flac -s -d -f -o \"$2\" \"$1\"\n");
  test::writeFile(home.file("scorch.ini"),
                  "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\nFlac=logflac %s %d\n");
  start();
  ASSERT_TRUE(dropFiles({sources->file("B.flac"), shortTrack}));
  pressBurn();
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(progress().isVisible());
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages()[0].startsWith("Tracks shorter than 4 seconds cannot be written:\n02 00:03:00"))
      << Dialogs::shownMessages()[0].toStdString();

  program->core().deleteTracks({1});
  qputenv("FAKE_CDRDAO_CAPACITY", "300");
  ASSERT_TRUE(pressBurnAndWaitForTheCheck());
  qunsetenv("FAKE_CDRDAO_CAPACITY");
  ASSERT_EQ(Dialogs::shownMessages().size(), 2);
  EXPECT_TRUE(Dialogs::shownMessages()[1].startsWith("The list is longer than the disc in the writer holds"))
      << Dialogs::shownMessages()[1].toStdString();
  EXPECT_FALSE(progress().isVisible());
  EXPECT_FALSE(fs::exists(home.file("decoded.log")));
  const auto calls = test::fakeCdrdaoCalls(cdrdaoLog());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].front(), "disk-info");
}

TEST_F(BurnGuiTest, MixedListBurnsFromTheButtonToOk) {
  start();
  ASSERT_TRUE(dropFiles(mixedList()));
  ASSERT_EQ(program->core().disc().trackCount(), 4);
  ASSERT_TRUE(test::child<QPushButton>(window(), "burnButton")->isEnabled());

  ASSERT_TRUE(pressBurnAndWaitForTheCheck());
  EXPECT_FALSE(window().isVisible());
  EXPECT_TRUE(progress().isVisible());
  EXPECT_FALSE(test::child<QPushButton>(progress(), "okButton")->isEnabled());
  EXPECT_EQ(test::child<QLabel>(progress(), "stageLabel")->text(), text(35));  // "Processing files, please wait."
  EXPECT_TRUE(test::child<QLabel>(progress(), "stepLabel")->text().startsWith(text(41)));

  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stageLabel")->text(), text(44));
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();

  // The log: each track's end in order, then what cdrdao printed without its banner.
  const QStringList lines = memoLines();
  const QStringList finishedLines = lines.mid(0, 4);
  EXPECT_EQ(finishedLines, (QStringList{"Finished processing file #1.", "Finished processing file #2.",
                                        "Finished processing file #3.", "Finished processing file #4."}));
  EXPECT_FALSE(memo().contains("Cdrdao version"));
  EXPECT_FALSE(memo().contains("Using driver:"));
  EXPECT_FALSE(memo().contains("Process can be aborted"));
  EXPECT_TRUE(lines.contains("Starting write at speed 16...")) << memo().toStdString();
  EXPECT_TRUE(memo().contains("Writing track 04 (mode AUDIO/AUDIO )..."));
  EXPECT_TRUE(memo().contains("Writing finished successfully."));
  EXPECT_LT(lines.indexOf("Finished processing file #4."), lines.indexOf("Starting write at speed 16..."));

  // The TOC file beside the program, as the real cdrdao reads it.
  const test::TocReading toc = test::readBackToc(tocPath());
  EXPECT_EQ(toc.exitCode, 0) << toc.messages;
  EXPECT_EQ(toc.tracks.size(), 4u);
  // The WAV source is used where it is; the three others were decoded into the job folder.
  EXPECT_EQ(program->core().disc().track(0).wavFile, sources->file("A.wav"));
  for (const char* name : {"02_B.wav", "03_C.wav", "04_D.wav"}) {
    EXPECT_TRUE(fs::is_regular_file(jobFolder() + name)) << name;
    // CD audio, every sample of the 4.5 s tone and nothing more.
    const PcmFormat format = inspectWav(jobFolder() + name);
    EXPECT_TRUE(format.isCdAudio()) << name;
    EXPECT_EQ(format.frameCount, 198450u) << name;
  }
  EXPECT_EQ(program->core().disc().track(1).wavFile, jobFolder() + "02_B.wav");
  EXPECT_EQ(program->core().disc().track(3).wavFile, jobFolder() + "04_D.wav");

  // cdrdao was asked to write that TOC file on the chosen writer.
  // The blank disc was measured first (disk-info), then written.
  const auto calls = test::fakeCdrdaoCalls(cdrdaoLog());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].front(), "disk-info");
  const std::vector<std::string>& write = calls[1];
  ASSERT_FALSE(write.empty());
  EXPECT_EQ(write.front(), "write");
  EXPECT_EQ(write.back(), tocPath());
  const auto device = std::find(write.begin(), write.end(), "--device");
  ASSERT_NE(device, write.end());
  ASSERT_NE(device + 1, write.end());
  EXPECT_EQ(*(device + 1), "/dev/sr0");
  EXPECT_TRUE(program->core().disc().reburnReady());

  // The count ended with the write, which went well: the gauge is full, nothing remains.
  EXPECT_FALSE(test::child<QTimer>(progress(), "secondsTimer")->isActive());
  EXPECT_EQ(test::child<QProgressBar>(progress(), "progressBar")->value(),
            test::child<QProgressBar>(progress(), "progressBar")->maximum());
  EXPECT_EQ(progress().windowTitle(), "Progress - 100%");
  EXPECT_EQ(test::child<QLabel>(progress(), "remainingLabel")->text(), "00:00");
  EXPECT_FALSE(test::child<QLabel>(progress(), "elapsedLabel")->text().isEmpty());

  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  EXPECT_FALSE(progress().isVisible());
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(test::child<QTimer>(progress(), "secondsTimer")->isActive());
  EXPECT_TRUE(test::child<QPlainTextEdit>(progress(), "log")->toPlainText().isEmpty());
  EXPECT_TRUE(test::child<QLabel>(progress(), "elapsedLabel")->text().isEmpty());
}

TEST_F(BurnGuiTest, TheGaugeFollowsWhatCdrdaoHasWritten) {
  // A drive that writes a megabyte every 0.4 s: the estimate from the speed would be far off.
  qputenv("FAKE_CDRDAO_WRITE_PACE", "0.4");
  start();
  std::vector<std::string> list;
  for (int i = 0; i < 4; ++i) list.insert(list.end(), {sources->file("A.wav"), sources->file("B.flac")});
  ASSERT_TRUE(dropFiles(list));
  pressBurn();
  // The first report sets the gauge's scale to the megabytes of the disc.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] {
        return test::child<QProgressBar>(progress(), "progressBar")->maximum() > 1 &&
               test::child<QProgressBar>(progress(), "progressBar")->value() > 0 &&
               test::child<QProgressBar>(progress(), "progressBar")->maximum() < 100;
      },
      kWait))
      << memo().toStdString();
  const int total = test::child<QProgressBar>(progress(), "progressBar")->maximum();
  EXPECT_GE(total, 5);
  // While cdrdao writes, the gauge moves with it and never shows the end.
  std::vector<int> seen;
  while (!test::child<QPushButton>(progress(), "okButton")->isEnabled()) {
    const int value = test::child<QProgressBar>(progress(), "progressBar")->value();
    if (seen.empty() || seen.back() != value) seen.push_back(value);
    EXPECT_LT(value, total);
    EXPECT_FALSE(progress().windowTitle().endsWith("100%")) << progress().windowTitle().toStdString();
    QTest::qWait(50);
    ASSERT_LT(seen.size(), 1000u);
  }
  qunsetenv("FAKE_CDRDAO_WRITE_PACE");
  EXPECT_GE(seen.size(), 3u);  // it moved step by step
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(test::child<QProgressBar>(progress(), "progressBar")->value(), total);
  EXPECT_EQ(progress().windowTitle(), "Progress - 100%");
  EXPECT_FALSE(test::child<QTimer>(progress(), "secondsTimer")->isActive());
  // The log still gets the last state of the line, once.
  EXPECT_EQ(memo().count("MB (Buffers"), 1) << memo().toStdString();
}

TEST_F(BurnGuiTest, ReplayGainRunsBeforeTheWrite) {
  test::installWavegain(home.path());
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  QTest::mouseClick(test::child<QCheckBox>(window(), "replayGainBox"), Qt::LeftButton, Qt::NoModifier,
                    QPoint(6, test::child<QCheckBox>(window(), "replayGainBox")->height() / 2));
  ASSERT_TRUE(test::child<QCheckBox>(window(), "replayGainBox")->isChecked());
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  const QStringList lines = memoLines();
  const auto recommended = std::find_if(lines.begin(), lines.end(),
                                        [](const QString& l) { return l.startsWith("Recommended Album Gain: "); });
  const auto completed = std::find_if(lines.begin(), lines.end(),
                                      [](const QString& l) { return l.startsWith("WaveGain processing completed"); });
  const auto writing =
      std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Starting write"); });
  ASSERT_NE(recommended, lines.end()) << memo().toStdString();
  ASSERT_NE(completed, lines.end());
  ASSERT_NE(writing, lines.end());
  EXPECT_LT(completed - lines.begin(), writing - lines.begin());  // the gain came before the write
  EXPECT_EQ(test::readBackToc(tocPath()).exitCode, 0);
  EXPECT_TRUE(fs::is_regular_file(jobFolder() + "01_A.wav"));  // the WAV source as a copy
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();
}

TEST_F(BurnGuiTest, ChecksBeforeAnythingStarts) {
  start();
  auto longTrack = [](const std::string& source, int seconds) {
    Track t;
    t.sourceFile = source;
    t.fileType = ".flac";
    t.title = "long";
    t.seconds = seconds;
    return t;
  };
  // A list longer than 80 minutes on a disc whose capacity the drive cannot tell: asked
  // first; No starts nothing. (The length is a cue sheet's, which is taken as it reads.)
  qputenv("FAKE_CDRDAO_NO_DISC", "1");
  ASSERT_TRUE(dropFiles({sources->file("B.flac")}));
  Track eighty = longTrack(sources->file("B.flac"), 80 * 60);
  eighty.index00 = Frames(0);
  eighty.index01 = Frames(0);
  eighty.pieces = {TrackPiece{sources->file("B.flac"), Frames(0), Frames(80 * 60 * 75)}};
  program->core().disc().append(eighty);
  Dialogs::setNextAnswer(QMessageBox::No);
  ASSERT_TRUE(pressBurnAndWaitForTheCheck());
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages()[0].startsWith(
      "The list is longer than 80 minutes and may not fit on the disc. Burn it anyway? (80:0"))
      << Dialogs::shownMessages()[0].toStdString();
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(progress().isVisible());
  EXPECT_FALSE(fs::exists(jobFolder() + "01_B.wav"));
  qunsetenv("FAKE_CDRDAO_NO_DISC");
  fs::remove(cdrdaoLog());

  // Far more than the temp folder holds: told, with the figures; nothing started.
  Dialogs::resetForTest();
  program->core().disc().append(longTrack(sources->file("B.flac"), 2000000000 - 80 * 60 - 10));
  pressBurn();
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages()[0].startsWith("Not enough room in the temp folder for the decoded files"))
      << Dialogs::shownMessages()[0].toStdString();
  EXPECT_TRUE(window().isVisible());
  EXPECT_FALSE(progress().isVisible());
  EXPECT_FALSE(fs::exists(home.file("cdrdao.log")));
}

TEST_F(BurnGuiTest, FailedWriteSaysSoAndKeepsTheOutput) {
  qputenv("FAKE_CDRDAO_FAIL", "1");
  start();
  ASSERT_TRUE(dropFiles(mixedList()));

  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stageLabel")->text(), text(44));
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Writing failed!");
  EXPECT_TRUE(memo().contains("Finished processing file #4."));
  EXPECT_TRUE(memo().contains("ERROR: Unable to open SCSI device /dev/sr0")) << memo().toStdString();
  EXPECT_TRUE(memo().contains("Cannot setup device /dev/sr0."));
  EXPECT_FALSE(memo().contains("Cdrdao version"));
  // cdrdao's long error lines are read in full: they wrap instead of running out of sight.
  QCoreApplication::processEvents();
  EXPECT_EQ(test::child<QPlainTextEdit>(progress(), "log")->horizontalScrollBar()->maximum(), 0);
  EXPECT_FALSE(test::child<QPlainTextEdit>(progress(), "log")->horizontalScrollBar()->isVisible());
  // No speed line: no count.
  EXPECT_FALSE(test::child<QTimer>(progress(), "secondsTimer")->isActive());
  EXPECT_TRUE(test::child<QLabel>(progress(), "elapsedLabel")->text().isEmpty());
  EXPECT_EQ(test::fakeCdrdaoCalls(cdrdaoLog()).size(), 2u);  // disk-info, then the write

  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  EXPECT_FALSE(progress().isVisible());
  EXPECT_TRUE(window().isVisible());
}

TEST_F(BurnGuiTest, SecondPressWritesAgainWithoutDecoding) {
  start();
  ASSERT_TRUE(dropFiles(mixedList()));
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  ASSERT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  ASSERT_TRUE(window().isVisible());
  const auto tocTime = fs::last_write_time(tocPath());
  const auto decodedTime = fs::last_write_time(jobFolder() + "02_B.wav");

  ASSERT_TRUE(pressBurnAndWaitForTheCheck());
  EXPECT_FALSE(window().isVisible());
  EXPECT_TRUE(progress().isVisible());
  EXPECT_FALSE(test::child<QPushButton>(progress(), "okButton")->isEnabled());
  EXPECT_EQ(test::child<QLabel>(progress(), "stageLabel")->text(), text(33));  // "Scorching..."
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), text(34));   // "Please wait."
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  EXPECT_FALSE(memo().contains("Finished processing")) << memo().toStdString();
  EXPECT_TRUE(memo().contains("Starting write at speed 16..."));

  // The writes (disk-info measures the blank disc before each burn).
  std::vector<std::vector<std::string>> calls;
  for (const auto& call : test::fakeCdrdaoCalls(cdrdaoLog()))
    if (!call.empty() && call.front() == "write") calls.push_back(call);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_EQ(fs::last_write_time(tocPath()), tocTime);
  EXPECT_EQ(fs::last_write_time(jobFolder() + "02_B.wav"), decodedTime);
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  EXPECT_TRUE(window().isVisible());
}

TEST_F(BurnGuiTest, CloseBoxWaitsForTheRunningTool) {
  start();
  // A flac decoder that takes its time.
  const std::string slow = script("slow-flac", "sleep 2\nexec flac \"$@\"\n");
  test::child<QLineEdit>(program->settingsDialog(), "flacDecoderEdit")->setText(q(slow + " --silent -d -o %d %s"));
  ASSERT_TRUE(dropFiles({sources->file("B.flac")}));

  ASSERT_TRUE(pressBurnAndWaitForTheCheck());
  ASSERT_TRUE(program->core().burnBusy());  // the decoder runs
  EXPECT_FALSE(progress().close());
  EXPECT_TRUE(progress().isVisible());
  EXPECT_FALSE(window().isVisible());

  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  EXPECT_TRUE(fs::is_regular_file(jobFolder() + "01_B.wav"));
  ASSERT_TRUE(waitUntilCloseable());
  EXPECT_TRUE(progress().close());
  EXPECT_FALSE(progress().isVisible());
  EXPECT_TRUE(window().isVisible());
}

TEST_F(BurnGuiTest, FailingDecoderStopsWithItsWords) {
  start();
  const std::string failing = script("failing-flac", "echo boom\nexit 3\n");
  test::child<QLineEdit>(program->settingsDialog(), "flacDecoderEdit")->setText(q(failing + " -d -o %d %s"));
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac"), sources->file("C.mp3")}));

  pressBurn();
  ASSERT_TRUE(QTest::qWaitFor([] { return !Dialogs::shownMessages().isEmpty(); }, kWait)) << memo().toStdString();
  ASSERT_TRUE(waitUntilCloseable());
  const QStringList shown = Dialogs::shownMessages();
  ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
  EXPECT_TRUE(shown[0].contains("track 2")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains(q(sources->file("B.flac")))) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("boom")) << shown[0].toStdString();
  EXPECT_TRUE(shown[0].contains("3")) << shown[0].toStdString();
  // The chain stopped there: track 1 finished, no write; the window says it failed and
  // offers OK.
  EXPECT_TRUE(memo().contains("Finished processing file #1."));
  EXPECT_FALSE(memo().contains("Finished processing file #2."));
  EXPECT_TRUE(test::child<QPushButton>(progress(), "okButton")->isEnabled());
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Failed!");
  for (const auto& call : test::fakeCdrdaoCalls(cdrdaoLog())) EXPECT_NE(call.front(), "write");
  EXPECT_FALSE(fs::exists(tocPath()));
  EXPECT_FALSE(program->core().disc().reburnReady());

  EXPECT_TRUE(progress().close());
  EXPECT_FALSE(progress().isVisible());
  EXPECT_TRUE(window().isVisible());

  // With a working decoder the next burn picks up at the failed track.
  test::child<QLineEdit>(program->settingsDialog(), "flacDecoderEdit")->setText("flac --silent -d -o %d %s");
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  EXPECT_TRUE(memo().startsWith("Finished processing file #1.\nFinished processing file #2.")) << memo().toStdString();
  EXPECT_EQ(test::readBackToc(tocPath()).exitCode, 0);
}

using test::firstLine;
using test::processRuns;

class BurnCancelGuiTest : public BurnGuiTest {
 protected:
  QPushButton* cancelButton() { return test::child<QPushButton>(progress(), "cancelButton"); }
  QString step() { return test::child<QLabel>(progress(), "stepLabel")->text(); }
  bool backAtTheList() {
    return QTest::qWaitFor([this] { return window().isVisible() && !progress().isVisible(); }, kWait);
  }
  // The files of Scorch's own in the job folder (the lock file is the folder's).
  std::vector<std::string> jobFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(jobFolder()), ec))
      if (e.path().filename() != ".lock") names.push_back(e.path().filename().string());
    return names;
  }
  // Starts a burn of B.flac whose write takes a minute and waits until cdrdao writes.
  void startLongWrite() {
    qputenv("FAKE_CDRDAO_WRITE_SECONDS", "60");
    qputenv("FAKE_CDRDAO_PID_FILE", QByteArray::fromStdString(home.file("cdrdao.pid")));
    start();
    ASSERT_TRUE(dropFiles({sources->file("B.flac")}));
    pressBurn();
    ASSERT_TRUE(QTest::qWaitFor([this] { return memo().contains("Writing track 01"); }, kWait)) << memo().toStdString();
    ASSERT_EQ(program->core().burnStage(), BurnStage::Writing);
  }
};

TEST_F(BurnCancelGuiTest, CancelDuringTheDecodingStopsTheDecoderAndReturnsToTheList) {
  // A decoder that never ends (a source that never gives its data does the same).
  const std::string decoder =
      script("hangdec", "echo partial > \"$3\"\nsleep 300 &\necho $! > \"" + home.file("helper.pid") +
                            "\"\necho $$ > \"" + home.file("decoder.pid") + "\"\nwait\n");
  test::writeFile(home.file("scorch.ini"),
                  "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\nFlac=" + decoder + " -d -o %d %s\n");
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac"), sources->file("C.mp3")}));
  pressBurn();
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return fs::exists(home.file("helper.pid")) && fs::exists(home.file("decoder.pid")); }, kWait));
  ASSERT_TRUE(cancelButton()->isVisible());
  ASSERT_TRUE(cancelButton()->isEnabled());
  EXPECT_EQ(cancelButton()->text(), "Cancel");
  EXPECT_FALSE(test::child<QPushButton>(progress(), "okButton")->isEnabled());

  QTest::mouseClick(cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(backAtTheList());
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << "nothing is asked before the write";
  EXPECT_FALSE(processRuns(firstLine(home.file("decoder.pid"))));
  EXPECT_FALSE(processRuns(firstLine(home.file("helper.pid"))));
  // Track 1 (a WAV used as it is) counts as decoded; the half-written file of track 2 is gone.
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_EQ(program->core().disc().decodePosition(), 1);
  for (const auto& call : test::fakeCdrdaoCalls(cdrdaoLog())) EXPECT_NE(call.front(), "write");
  EXPECT_FALSE(program->core().burnBusy());
}

TEST_F(BurnCancelGuiTest, EscDuringReplayGainStopsItAndRemovesTheDecodedFiles) {
  script("wavegain", "echo $$ > \"" + home.file("wavegain.pid") + "\"\nexec sleep 300\n");
  test::writeFile(home.file("scorch.ini"),
                  "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\n[Pre-Processing]\nReplayGain=True\n");
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  pressBurn();
  ASSERT_TRUE(QTest::qWaitFor([this] { return fs::exists(home.file("wavegain.pid")); }, kWait)) << memo().toStdString();
  ASSERT_EQ(program->core().burnStage(), BurnStage::ReplayGain);
  // The two decoded files, each with the loudness measured of it as it was decoded.
  std::vector<std::string> before = jobFiles();
  std::sort(before.begin(), before.end());
  EXPECT_EQ(before, (std::vector<std::string>{".01_A.wav.loudness", ".02_B.wav.loudness", "01_A.wav", "02_B.wav"}));
  QTest::keyClick(&progress(), Qt::Key_Escape);
  ASSERT_TRUE(backAtTheList());
  EXPECT_FALSE(processRuns(firstLine(home.file("wavegain.pid"))));
  EXPECT_EQ(jobFiles(), std::vector<std::string>{});
  EXPECT_EQ(program->core().disc().decodePosition(), 0);
  EXPECT_TRUE(fs::exists(sources->file("A.wav")));
}

TEST_F(BurnCancelGuiTest, CancelDuringTheWriteAsksFirstAndThenStopsCdrdaoInOrder) {
  startLongWrite();
  const std::string cdrdao = firstLine(home.file("cdrdao.pid"));
  // The question's default is No: the write goes on.
  QTest::mouseClick(cancelButton(), Qt::LeftButton);
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(Dialogs::shownMessages()[0], "The disc being written will be unusable. Stop the write anyway?");
  QTest::qWait(300);
  EXPECT_EQ(program->core().burnStage(), BurnStage::Writing);
  EXPECT_TRUE(processRuns(cdrdao));
  EXPECT_TRUE(cancelButton()->isEnabled());

  // Esc asks the same; Yes stops cdrdao with SIGTERM, and what it said is shown.
  Dialogs::setNextAnswer(QMessageBox::Yes);
  QTest::keyClick(&progress(), Qt::Key_Escape);
  ASSERT_EQ(Dialogs::shownMessages().size(), 2);
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_FALSE(processRuns(cdrdao));
  EXPECT_TRUE(memo().contains("WARNING: Writing/simulation/read-test aborted on user request."))
      << memo().toStdString();
  EXPECT_TRUE(memo().endsWith("ERROR: Writing failed.")) << memo().toStdString();
  EXPECT_EQ(step(), "The write was stopped, the disc is unusable.");
  EXPECT_FALSE(cancelButton()->isVisible());
  // The decoded files are whole: the list can go on a new disc without decoding.
  EXPECT_TRUE(program->core().disc().reburnReady());
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  EXPECT_TRUE(backAtTheList());
}

TEST_F(BurnCancelGuiTest, AQuitSignalDuringTheWriteWaitsForItsEnd) {
  startLongWrite();
  const std::string cdrdao = firstLine(home.file("cdrdao.pid"));
  std::raise(SIGTERM);  // as a logout would send
  ASSERT_TRUE(QTest::qWaitFor([this] { return memo().contains("Scorch quits when the write has ended."); }, kWait));
  QTest::qWait(500);
  EXPECT_FALSE(program->quitRequested());
  EXPECT_TRUE(processRuns(cdrdao)) << "the write was broken off";
  EXPECT_EQ(program->core().burnStage(), BurnStage::Writing);
  std::raise(SIGHUP);  // said once
  QTest::qWait(300);
  EXPECT_EQ(memo().count("Scorch quits when the write has ended."), 1);

  // The write ends (here: stopped by the user after all), and Scorch quits.
  Dialogs::setNextAnswer(QMessageBox::Yes);
  QTest::mouseClick(cancelButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([this] { return program->quitRequested(); }, kWait)) << memo().toStdString();
  EXPECT_TRUE(memo().contains("aborted on user request")) << memo().toStdString();
  EXPECT_FALSE(processRuns(cdrdao));
}

TEST_F(BurnCancelGuiTest, AProgramGoingAwayDuringTheWriteStopsCdrdaoInOrderAndWaits) {
  startLongWrite();
  const std::string cdrdao = firstLine(home.file("cdrdao.pid"));
  const std::string folder = jobFolder();
  program.reset();
  EXPECT_FALSE(processRuns(cdrdao));
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(BurnCancelGuiTest, AfterAFailureTheWindowSaysSoAndCanBeClosed) {
  test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\nFlac=" +
                                               script("failing-flac", "echo boom\nexit 3\n") + " -d -o %d %s\n");
  start();
  ASSERT_TRUE(dropFiles({sources->file("B.flac"), sources->file("C.mp3")}));
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(step(), "Failed!");
  EXPECT_FALSE(cancelButton()->isVisible());
  QTest::keyClick(&progress(), Qt::Key_Escape);  // Esc is OK once the burn has ended
  EXPECT_TRUE(backAtTheList());
}

TEST_F(BurnCancelGuiTest, ASourceReplacedByANamedPipeNeverHangsTheWindow) {
  const std::string source = home.file("piped.flac");
  fs::copy_file(sources->file("B.flac"), source);
  start();
  ASSERT_TRUE(dropFiles({source}));
  fs::remove(source);
  ASSERT_EQ(::mkfifo(source.c_str(), 0644), 0);
  pressBurn();
  // Either the burn refuses the pipe, or its decoder waits on it and Cancel ends that.
  QTest::qWait(1500);
  if (program->core().burnBusy()) {
    ASSERT_TRUE(cancelButton()->isEnabled());
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(backAtTheList());
  } else {
    ASSERT_TRUE(waitForOk());
    QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
    EXPECT_TRUE(backAtTheList());
  }
  EXPECT_FALSE(program->core().burnBusy());
  EXPECT_EQ(fs::status(source).type(), fs::file_type::fifo);
}

// The Simulate box (kept in scorch.ini) makes the burn button run cdrdao simulate; the end
// says "Simulation finished", and the list stays as it was, ready for the real write.
TEST_F(BurnGuiTest, SimulateRunsCdrdaoSimulateAndKeepsTheList) {
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  QCheckBox* simulate = test::child<QCheckBox>(window(), "simulateBox");
  EXPECT_FALSE(simulate->isChecked());
  QTest::mouseClick(simulate, Qt::LeftButton);
  EXPECT_TRUE(program->core().settings().values().simulate);

  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Simulation finished");
  EXPECT_TRUE(memo().contains("Starting write simulation at speed")) << memo().toStdString();
  // The one write call (disk-info measures the blank disc before each burn).
  std::vector<std::vector<std::string>> calls;
  for (const auto& call : test::fakeCdrdaoCalls(cdrdaoLog()))
    if (!call.empty() && call.front() != "disk-info") calls.push_back(call);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].front(), "simulate");
  EXPECT_EQ(calls[0].back(), tocPath());
  // The platform's own colours on the gauge, so its percentage can be read.
  QProgressBar* bar = test::child<QProgressBar>(progress(), "progressBar");
  EXPECT_EQ(bar->palette().color(QPalette::Highlight), QApplication::palette(bar).color(QPalette::Highlight));
  EXPECT_FALSE(bar->testAttribute(Qt::WA_SetPalette));

  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  ASSERT_TRUE(window().isVisible());
  EXPECT_EQ(program->core().disc().trackCount(), 2);
  EXPECT_TRUE(test::child<QPushButton>(window(), "burnButton")->isEnabled());

  // Unchecked, the next press writes.
  QTest::mouseClick(simulate, Qt::LeftButton);
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  EXPECT_EQ(test::fakeCdrdaoCalls(cdrdaoLog()).back().front(), "write");
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);

  // The box's state is kept in scorch.ini.
  QTest::mouseClick(simulate, Qt::LeftButton);
  program.reset();
  EXPECT_NE(test::readFile(home.file("scorch.ini")).find("Simulate=True"), std::string::npos);
  start();
  EXPECT_TRUE(test::child<QCheckBox>(window(), "simulateBox")->isChecked());
}

// Mono files of every format come in like any track and go to the disc as stereo, the one
// channel on both sides, sample for sample.
TEST_F(BurnGuiTest, MonoSourcesBurnAsStereoWithBothChannelsEqual) {
  test::ScratchDir mono;
  const std::string wav = mono.file("1 mono.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "4.2", "sine", "300",
                       "vol", "0.5"}),
            0);
  const std::string flac = mono.file("2 mono.flac");
  ASSERT_EQ(test::run({"flac", "--silent", "-o", flac, wav}), 0);
  const std::string mp3 = mono.file("3 mono.mp3");
  ASSERT_EQ(test::run({"lame", "--silent", "-m", "m", wav, mp3}), 0);
  // What the MP3 decoder makes of it is the audio the disc should carry.
  const std::string mp3Decoded = mono.file("mp3-decoded.wav");
  ASSERT_EQ(test::run({"lame", "--silent", "--decode", mp3, mp3Decoded}), 0);
  const auto monoSamples = [&](const std::string& path) {
    const std::string raw = path + ".raw";
    EXPECT_EQ(test::run({"sox", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw}), 0);
    const std::string bytes = test::readFile(raw);
    std::vector<std::int16_t> out(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                         (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return out;
  };
  for (const std::string& path : {wav, mp3Decoded}) ASSERT_EQ(inspectWav(path).channels, 1) << path;

  start();
  ASSERT_TRUE(dropFiles({wav, flac, mp3}));
  ASSERT_EQ(program->core().disc().trackCount(), 3) << Dialogs::shownMessages().join("|").toStdString();
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
  EXPECT_EQ(test::columnTexts(test::child<TrackListView>(window(), "trackList"), 1),
            (QStringList{"1 mono", "2 mono", "3 mono"}));
  pressBurn();
  ASSERT_TRUE(waitForOk()) << memo().toStdString();
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();

  const test::DiscAudio disc = test::rebuildDiscAudio(tocPath());
  ASSERT_EQ(disc.error, "");
  ASSERT_EQ(disc.trackStarts.size(), 3u);
  const std::vector<std::int16_t> sources[3] = {monoSamples(wav), monoSamples(wav), monoSamples(mp3Decoded)};
  for (std::size_t t = 0; t < 3; ++t) {
    const std::vector<std::int16_t>& source = sources[t];
    ASSERT_GT(source.size(), 44100u) << t;
    const std::int64_t start = disc.trackStarts[t];
    ASSERT_LE(start + static_cast<std::int64_t>(source.size()), disc.frames()) << t;
    std::int64_t unequal = 0, different = 0;
    for (std::size_t k = 0; k < source.size(); ++k) {
      const std::int16_t left = disc.samples[static_cast<std::size_t>((start + static_cast<std::int64_t>(k)) * 2)];
      const std::int16_t right = disc.samples[static_cast<std::size_t>((start + static_cast<std::int64_t>(k)) * 2 + 1)];
      unequal += left != right;
      different += left != source[k];
    }
    EXPECT_EQ(unequal, 0) << "track " << t + 1;
    EXPECT_EQ(different, 0) << "track " << t + 1;
  }
}

// Not part of the suite: pictures of the progress window after a burn, in English and in
// German, for a person to look at. Run on a real display, for instance:
//   SCORCH_SCREENSHOT_DIR=/tmp/shots xvfb-run -a env QT_QPA_PLATFORM=xcb
//     tests/scorch_gui_tests --gtest_also_run_disabled_tests --gtest_filter='*Screenshots'
TEST_F(BurnGuiTest, DISABLED_ProgressWindowScreenshots) {
  const QString folder = qEnvironmentVariable("SCORCH_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "SCORCH_SCREENSHOT_DIR names no folder";
  fs::create_directories(folder.toStdString());
  fs::copy(std::string(SCORCH_SOURCE_DIR) + "/Language", home.file("Language"),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // What the screen shows of the window.
  auto shot = [this] {
    const QRect frame = progress().frameGeometry();
    return progress().screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  };
  for (const auto& [language, suffix] : {std::pair{"English", "en"}, std::pair{"German", "de"}}) {
    program.reset();
    Dialogs::resetForTest();
    test::writeFile(home.file("scorch.ini"),
                    "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\nLanguage=" + language + "\n");
    start();
    ASSERT_TRUE(dropFiles(mixedList()));
    // A write of a few seconds, so that the count has run when it ends.
    qputenv("FAKE_CDRDAO_WRITE_SECONDS", "4");
    pressBurn();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return test::child<QPlainTextEdit>(progress(), "log")->blockCount() >= 3; }, kWait));
    QTest::qWait(100);
    EXPECT_TRUE(shot().save(folder + "/progress-" + suffix + "-decoding.png"));
    ASSERT_TRUE(waitForOk());
    qunsetenv("FAKE_CDRDAO_WRITE_SECONDS");
    QTest::qWait(100);
    EXPECT_TRUE(shot().save(folder + "/progress-" + suffix + ".png"));
    QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);

    // A writer that fails: cdrdao's long error lines.
    qputenv("FAKE_CDRDAO_FAIL", "1");
    pressBurn();
    ASSERT_TRUE(waitForOk());
    QTest::qWait(100);
    EXPECT_TRUE(shot().save(folder + "/progress-" + suffix + "-failed.png"));
    QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
    qunsetenv("FAKE_CDRDAO_FAIL");

    // A decoder that fails: the message names a long path.
    test::child<QLineEdit>(program->settingsDialog(), "flacDecoderEdit")
        ->setText(q(script("failing-flac", "echo boom\nexit 3\n") + " -d -o %d %s"));
    test::child<QPushButton>(window(), "clearButton")->click();
    ASSERT_TRUE(dropFiles(mixedList()));
    pressBurn();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Dialogs::shownMessages().isEmpty(); }, kWait));
    QTest::qWait(100);
    EXPECT_TRUE(shot().save(folder + "/progress-" + suffix + "-decoder-failed.png"));
    progress().close();

    // A write being stopped: the drive takes a few seconds to end it in order.
    test::child<QLineEdit>(program->settingsDialog(), "flacDecoderEdit")->setText("flac --silent -d -o %d %s");
    qputenv("FAKE_CDRDAO_WRITE_SECONDS", "60");
    qputenv("FAKE_CDRDAO_STOP_SECONDS", "4");
    Dialogs::resetForTest();
    pressBurn();
    ASSERT_TRUE(QTest::qWaitFor([this] { return memo().contains("Writing track 01"); }, kWait));
    ASSERT_TRUE(QTest::qWaitFor([this] { return progress().elapsedSeconds() >= 2; }, kWait));
    Dialogs::setNextAnswer(QMessageBox::Yes);
    QTest::mouseClick(test::child<QPushButton>(progress(), "cancelButton"), Qt::LeftButton);
    QTest::qWait(1000);
    EXPECT_TRUE(shot().save(folder + "/progress-" + suffix + "-stopping-write.png"));
    ASSERT_TRUE(waitForOk());
    QTest::qWait(100);
    EXPECT_TRUE(shot().save(folder + "/progress-" + suffix + "-write-stopped.png"));
    qunsetenv("FAKE_CDRDAO_WRITE_SECONDS");
    qunsetenv("FAKE_CDRDAO_STOP_SECONDS");
    progress().close();
  }
}

}  // namespace
}  // namespace scorch
