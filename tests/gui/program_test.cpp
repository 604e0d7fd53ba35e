// The whole program as a user meets it: start, settings file, language file, quit.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <sys/stat.h>
#include <csignal>
#include <filesystem>

#include "app/gui/aboutdialog.h"
#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/tracklistview.h"
#include "cueeditor/gui/cueeditor.h"
#include "drive/gui/erasedialog.h"
#include "platform/gui/dialogs.h"
#include "platform/model/inifile.h"
#include "runner/core/toolrunner.h"
#include "runner/model/toolcommand.h"
#include "settings/gui/settingsdialog.h"
#include "settings/model/settings.h"
#include "tests/gui/guisupport.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(dir.path()));
    Dialogs::resetForTest();
    // The writer scan of the first start finds the stand-in's one writer.
    test::installFakeCdrdao(dir.path());
  }
  ~ProgramTest() override { qunsetenv("SCORCH_HOME"); }

  std::unique_ptr<ScorchProgram> start(std::vector<std::string> args = {"scorch"}) {
    auto program = std::make_unique<ScorchProgram>(std::move(args));
    program->main().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program->main()));
    return program;
  }

  std::string ini() const { return dir.file("scorch.ini"); }

  test::ScratchDir dir;
};

// The keys of a settings file in the order they stand.
std::vector<std::string> keysInOrder(const std::string& path) {
  IniFile file;
  file.load(path);
  std::vector<std::string> out;
  for (const auto& section : file.sections())
    for (const auto& key : file.keys(section)) out.push_back(section + "/" + key);
  return out;
}

TEST_F(ProgramTest, FirstStartAsksForAWriterAndWritesEveryKey) {
  {
    auto program = start();
    EXPECT_EQ(Dialogs::shownMessages(), QStringList{"Please select a writer first!"});
    EXPECT_TRUE(program->settingsDialog().isVisible());
    EXPECT_EQ(program->main().pos(), QPoint(192, 107));
    EXPECT_EQ(test::child<QComboBox>(program->main(), "speedBox")->currentText(), "16");
    EXPECT_TRUE(test::child<QCheckBox>(program->main(), "ejectBox")->isChecked());
    EXPECT_TRUE(test::child<QCheckBox>(program->main(), "closeDiscBox")->isChecked());
    EXPECT_FALSE(test::child<QPushButton>(program->main(), "onTopButton")->isChecked());
    program->settingsDialog().close();
  }
  std::vector<std::string> expected;
  for (const auto& k : settingsWritingOrder()) expected.push_back(std::string(k.section) + "/" + std::string(k.key));
  ASSERT_EQ(expected.size(), 54u);
  EXPECT_EQ(keysInOrder(ini()), expected);
}

TEST_F(ProgramTest, SettingsSurviveARestart) {
  {
    auto program = start();
    MainWindow& m = program->main();
    program->settingsDialog().close();
    test::child<QComboBox>(m, "speedBox")->setCurrentIndex(test::child<QComboBox>(m, "speedBox")->findText("24"));
    QTest::mouseClick(test::child<QCheckBox>(m, "ejectBox"), Qt::LeftButton);
    QTest::mouseClick(test::child<QCheckBox>(m, "closeDiscBox"), Qt::LeftButton);
    QTest::mouseClick(test::child<QCheckBox>(m, "replayGainBox"), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, test::child<QCheckBox>(m, "replayGainBox")->height() / 2));
    EXPECT_TRUE(test::child<QComboBox>(m, "replayGainTypeBox")->isEnabled());
    test::child<QComboBox>(m, "replayGainTypeBox")->setCurrentIndex(1);
    QTest::mouseClick(test::child<QPushButton>(m, "onTopButton"), Qt::LeftButton);
    EXPECT_TRUE(m.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m.move(300, 200);
    SettingsDialog& d = program->settingsDialog();
    test::child<QLineEdit>(d, "flacDecoderEdit")->setText("flac -d -f -o %d %s");
    test::child<QLineEdit>(d, "tempFolderEdit")->setText(QString::fromStdString(dir.path() + "/tmp/"));
    test::child<QCheckBox>(d, "cdTextBox")->setChecked(false);
    test::child<QLineEdit>(d, "trackGainEdit")->setText("-2.5");
    test::child<QComboBox>(d, "albumDitherTypeBox")->setCurrentIndex(3);
    test::child<QCheckBox>(program->eraseDialog(), "quickEraseBox")->setChecked(false);
    test::child<QLineEdit>(program->editor(), "replaceToEdit")->setText(".flac");
    program->core().settings().set(&Settings::writer, "/dev/sr1");
  }
  Dialogs::resetForTest();
  auto program = start();
  MainWindow& m = program->main();
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());  // a writer is known now
  EXPECT_EQ(test::child<QComboBox>(m, "speedBox")->currentText(), "24");
  EXPECT_FALSE(test::child<QCheckBox>(m, "ejectBox")->isChecked());
  EXPECT_FALSE(test::child<QCheckBox>(m, "closeDiscBox")->isChecked());
  EXPECT_TRUE(test::child<QCheckBox>(m, "replayGainBox")->isChecked());
  EXPECT_TRUE(test::child<QComboBox>(m, "replayGainTypeBox")->isEnabled());
  EXPECT_EQ(test::child<QComboBox>(m, "replayGainTypeBox")->currentIndex(), 1);
  EXPECT_TRUE(test::child<QPushButton>(m, "onTopButton")->isChecked());
  EXPECT_TRUE(m.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(m.pos(), QPoint(300, 200));
  SettingsDialog& d = program->settingsDialog();
  EXPECT_EQ(test::child<QLineEdit>(d, "flacDecoderEdit")->text(), "flac -d -f -o %d %s");
  EXPECT_EQ(test::child<QLineEdit>(d, "tempFolderEdit")->text().toStdString(), dir.path() + "/tmp/");
  EXPECT_FALSE(test::child<QCheckBox>(d, "cdTextBox")->isChecked());
  EXPECT_EQ(test::child<QLineEdit>(d, "trackGainEdit")->text(), "-2.5");
  EXPECT_EQ(test::child<GainSpinner>(d, "trackGainSpinner")->value(), -25);
  EXPECT_EQ(test::child<QComboBox>(d, "albumDitherTypeBox")->currentIndex(), 3);
  EXPECT_FALSE(test::child<QCheckBox>(program->eraseDialog(), "quickEraseBox")->isChecked());
  EXPECT_EQ(test::child<QLineEdit>(program->editor(), "replaceToEdit")->text(), ".flac");
  EXPECT_EQ(program->core().settings().values().writer, "/dev/sr1");
}

TEST_F(ProgramTest, AnEmptyBooleanIsReportedAndTheLoadGoesOn) {
  test::writeFile(ini(),
                  "[Scorch]\r\nWriter=/dev/sr0\r\nSpeed=7\r\nLeft=10\r\nTop=20\r\nEject=\r\nQuickErase=False\r\n"
                  "OnTop=True\r\n[VIDuzuri]\r\nReplaceTo=.ogg\r\n");
  auto program = start();
  EXPECT_EQ(Dialogs::shownMessages(),
            QStringList{QString::fromStdString(
                "Some settings in \"" + ini() +
                "\" are not valid and were set to their defaults:\n"
                "[Scorch] Speed: '7' is not one of the values this setting takes (1, 2, 4, 6, 8, 10, 12, 16, 20, "
                "24, 32, 40, 48, 52)\n"
                "[Scorch] Eject: '' is not a valid boolean value")});
  MainWindow& m = program->main();
  EXPECT_EQ(test::child<QComboBox>(m, "speedBox")->currentText(), "16");  // 7 is not in the list: the default
  EXPECT_EQ(m.pos(), QPoint(10, 20));
  EXPECT_TRUE(test::child<QCheckBox>(m, "ejectBox")->isChecked());  // the default
  // The keys after it are read all the same.
  EXPECT_FALSE(test::child<QCheckBox>(program->eraseDialog(), "quickEraseBox")->isChecked());
  EXPECT_TRUE(test::child<QPushButton>(m, "onTopButton")->isChecked());
  EXPECT_EQ(test::child<QLineEdit>(program->editor(), "replaceToEdit")->text(), ".ogg");
  EXPECT_EQ(program->editor().pos().x(), 650);  // no Left in [VIDuzuri]: the default
}

TEST_F(ProgramTest, BooleanAndIntegerForms) {
  test::writeFile(ini(),
                  "[scorch]\nwriter=/dev/sr0\nEJECT=0\nOnTop=tRuE\nCloseCD=1\n[Pre-Processing]\n"
                  "ReplayGainType=x\n");
  auto program = start();
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(
      Dialogs::shownMessages().front().endsWith("\n[Pre-Processing] ReplayGainType: 'x' is not a valid integer value"));
  EXPECT_FALSE(test::child<QCheckBox>(program->main(), "ejectBox")->isChecked());
  EXPECT_TRUE(test::child<QPushButton>(program->main(), "onTopButton")->isChecked());
}

// Eject=Maybe early in the file: one message names the file and every bad key, and the
// settings after it survive the next shutdown.
TEST_F(ProgramTest, InvalidValuesAreReportedAndLaterSettingsSurviveAShutdown) {
  test::writeFile(ini(),
                  "[Scorch]\nWriter=/dev/sr1\nSpeed=24\nEject=Maybe\nQuickErase=False\nOnTop=True\nCloseCD=False\n"
                  "Language=English\n[Pre-Processing]\nReplayGain=True\nReplayGainType=1\nAlbumDitherType=three\n"
                  "[VIDuzuri]\nReplaceTo=.flac\nPaths=False\n");
  {
    auto program = start();
    EXPECT_EQ(
        Dialogs::shownMessages(),
        QStringList{QString::fromStdString("Some settings in \"" + ini() +
                                           "\" are not valid and were set to their defaults:\n"
                                           "[Scorch] Eject: 'Maybe' is not a valid boolean value\n"
                                           "[Pre-Processing] AlbumDitherType: 'three' is not a valid integer value")});
    MainWindow& m = program->main();
    EXPECT_TRUE(test::child<QCheckBox>(m, "ejectBox")->isChecked());
    EXPECT_FALSE(test::child<QCheckBox>(program->eraseDialog(), "quickEraseBox")->isChecked());
    EXPECT_TRUE(test::child<QPushButton>(m, "onTopButton")->isChecked());
    EXPECT_FALSE(test::child<QCheckBox>(m, "closeDiscBox")->isChecked());
    EXPECT_EQ(test::child<QComboBox>(m, "replayGainTypeBox")->currentIndex(), 1);
    EXPECT_EQ(test::child<QComboBox>(program->settingsDialog(), "albumDitherTypeBox")->currentIndex(), 2);
    EXPECT_EQ(test::child<QLineEdit>(program->editor(), "replaceToEdit")->text(), ".flac");
  }
  IniFile saved;
  ASSERT_TRUE(saved.load(ini()));
  EXPECT_EQ(saved.read("Scorch", "Writer"), "/dev/sr1");
  EXPECT_EQ(saved.read("Scorch", "Speed"), "24");
  EXPECT_EQ(saved.read("Scorch", "Eject"), "True");
  EXPECT_EQ(saved.read("Scorch", "QuickErase"), "False");
  EXPECT_EQ(saved.read("Scorch", "OnTop"), "True");
  EXPECT_EQ(saved.read("Scorch", "CloseCD"), "False");
  EXPECT_EQ(saved.read("Pre-Processing", "ReplayGain"), "True");
  EXPECT_EQ(saved.read("Pre-Processing", "ReplayGainType"), "1");
  EXPECT_EQ(saved.read("Pre-Processing", "AlbumDitherType"), "2");
  EXPECT_EQ(saved.read("VIDuzuri", "ReplaceTo"), ".flac");
  EXPECT_EQ(saved.read("VIDuzuri", "Paths"), "False");
}

TEST_F(ProgramTest, AnUnwritableSettingsFileIsReported) {
  // A program folder whose settings file's path is just short enough to be used, while
  // the temporary file beside it has too long a path: the save fails, even for root.
  std::string folder = dir.path();
  const std::size_t wanted = 4090 - std::string("/scorch.ini").size();
  while (wanted - folder.size() > 250) folder += "/" + std::string(200, 'd');
  folder += "/" + std::string(wanted - folder.size() - 1, 'd');
  ASSERT_EQ(folder.size(), wanted);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/scorch.ini";
  test::writeFile(path, "[Scorch]\nWriter=/dev/sr0\nSpeed=8\n");
  test::installFakeCdrdao(folder);
  qputenv("SCORCH_HOME", QByteArray::fromStdString(folder));
  {
    auto program = start();
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
    test::child<QComboBox>(program->main(), "speedBox")
        ->setCurrentIndex(test::child<QComboBox>(program->main(), "speedBox")->findText("24"));
    Dialogs::resetForTest();
  }
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(Dialogs::shownMessages().front().toStdString(), "Unable to write to " + path);
  EXPECT_EQ(test::readFile(path), "[Scorch]\nWriter=/dev/sr0\nSpeed=8\n");
}

// A scorch.ini that is there but cannot be read: told at start, defaults used, and the
// file is not replaced at exit.
TEST_F(ProgramTest, AnUnreadableSettingsFileIsReportedAndKept) {
  struct Case {
    const char* reason;
    std::filesystem::file_type type;
  };
  const Case cases[] = {{"Is a directory", std::filesystem::file_type::directory},
                        {"Not a regular file", std::filesystem::file_type::fifo}};
  for (const Case& c : cases) {
    std::filesystem::remove(ini());
    if (c.type == std::filesystem::file_type::directory)
      std::filesystem::create_directory(ini());
    else
      ASSERT_EQ(::mkfifo(ini().c_str(), 0644), 0);
    Dialogs::resetForTest();
    {
      auto program = start();
      ASSERT_GE(Dialogs::shownMessages().size(), 1) << c.reason;
      EXPECT_EQ(Dialogs::shownMessages().front().toStdString(),
                "Cannot read the settings file \"" + ini() + "\" (" + c.reason +
                    "). Scorch runs with the default settings and leaves the file as it is.");
      EXPECT_EQ(program->main().pos(), QPoint(192, 107));  // the defaults
      EXPECT_EQ(test::child<QComboBox>(program->main(), "speedBox")->currentText(), "16");
      program->settingsDialog().close();
      test::child<QComboBox>(program->main(), "speedBox")
          ->setCurrentIndex(test::child<QComboBox>(program->main(), "speedBox")->findText("4"));
      Dialogs::resetForTest();
    }
    EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << c.reason;  // nothing tried at exit
    EXPECT_EQ(std::filesystem::status(ini()).type(), c.type) << c.reason;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty());
  }
}

TEST_F(ProgramTest, LanguageFileReplacesTheTexts) {
  std::filesystem::create_directories(dir.file("Language"));
  // All 110 entries, comment lines and blank lines between them.
  std::string all = "Comment line\r\n\r\n";
  for (int i = 0; i < 110; ++i) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", i);
    all += std::string(num) + " T" + std::to_string(i) + "\r\n";
    if (i % 20 == 0) all += "\r\n; note\r\n";
  }
  test::writeFile(dir.file("Language/Test.lng"), all);
  test::writeFile(ini(), "[Scorch]\nWriter=/dev/sr0\nLanguage=Test\n");
  auto program = start();
  MainWindow& m = program->main();
  EXPECT_EQ(test::child<QPushButton>(m, "burnButton")->text().remove(QLatin1Char('&')), "T4");
  EXPECT_EQ(test::child<QPushButton>(m, "quitButton")->toolTip(), "T31");
  EXPECT_EQ(test::child<QCheckBox>(m, "closeDiscBox")->text().remove(QLatin1Char('&')), "T106");
  EXPECT_EQ(test::child<TrackListView>(m, "trackList")->model()->headerData(1, Qt::Horizontal).toString(), "T19");
  EXPECT_EQ(test::child<QAction>(m, "crlfAction")->text(), "T109");

  // Without the entry numbered 050 every later text moves down by one.
  std::string missing;
  for (int i = 0; i < 110; ++i) {
    if (i == 50) continue;
    char num[8];
    std::snprintf(num, sizeof num, "%03d", i);
    missing += std::string(num) + " T" + std::to_string(i) + "\n";
  }
  test::writeFile(dir.file("Language/Test.lng"), missing);
  m.hide();
  m.show();  // texts are applied each time the window is shown
  EXPECT_EQ(test::child<QCheckBox>(m, "closeDiscBox")->text().remove(QLatin1Char('&')), "T107");
  EXPECT_EQ(test::child<QAction>(m, "crlfAction")->text().toStdString(), program->core().strings().defaultTexts[109]);
  EXPECT_EQ(test::child<QPushButton>(m, "burnButton")->text().remove(QLatin1Char('&')), "T4");
}

TEST_F(ProgramTest, UnpaddedNumbersShuffleTheTexts) {
  std::filesystem::create_directories(dir.file("Language"));
  std::string file;
  for (int i = 0; i < 110; ++i) file += std::to_string(i) + " Text" + std::to_string(i) + "\n";
  test::writeFile(dir.file("Language/Raw.lng"), file);
  test::writeFile(ini(), "[Scorch]\nWriter=/dev/sr0\nLanguage=Raw\n");
  auto program = start();
  // Sorted as text, "10 Text10" is the third line; four characters are dropped.
  EXPECT_EQ(test::child<QLineEdit>(program->main(), "artistEdit")->parentWidget()->findChildren<QLabel*>().isEmpty(),
            false);
  EXPECT_EQ(program->core().strings().text(2), "ext10");
}

TEST_F(ProgramTest, QuitSignalEndsTheProgramLikeQuitEvenWithADialogOpen) {
  // The job folder in the test's own temporary folder.
  test::writeFile(ini(), "[Scorch]\nTemp=" + dir.path() + "/\n");
  auto program = start();
  program->settingsDialog().close();
  std::string error;
  ASSERT_TRUE(program->core().prepareJobFolder(&error)) << error;
  const std::string job = program->core().jobDirectory();
  ASSERT_EQ(job.rfind(dir.path() + "/scorch-", 0), 0u) << job;
  test::writeFile(job + "01_x.wav", "x");
  bool aboutWasOpen = false;
  QTimer::singleShot(
      50, [&] { QTest::mouseClick(test::child<QPushButton>(program->main(), "aboutButton"), Qt::LeftButton); });
  QTimer::singleShot(400, [&] {
    aboutWasOpen = program->about().isVisible();
    std::raise(SIGTERM);
  });
  // A safety net only; it goes with the program, so that it never ends an event loop of a
  // later test.
  QTimer::singleShot(5000, &program->main(), [] { QApplication::exit(99); });
  EXPECT_EQ(program->exec(), 0);
  EXPECT_TRUE(aboutWasOpen);
  EXPECT_FALSE(program->main().isVisible());
  program.reset();
  EXPECT_TRUE(std::filesystem::exists(ini()));
  EXPECT_FALSE(std::filesystem::exists(job));
}

TEST_F(ProgramTest, ExtrasButtonShowsAndHidesTheEditor) {
  auto program = start();
  program->settingsDialog().close();
  QToolButton* extras = test::child<QToolButton>(program->main(), "extrasButton");
  EXPECT_FALSE(program->editor().isVisible());
  QTest::mouseClick(extras, Qt::LeftButton, Qt::NoModifier, QPoint(5, extras->height() / 2));
  EXPECT_TRUE(program->editor().isVisible());
  QTest::mouseClick(extras, Qt::LeftButton, Qt::NoModifier, QPoint(5, extras->height() / 2));
  EXPECT_FALSE(program->editor().isVisible());
}

TEST_F(ProgramTest, EditorShownAtStartWhenTheSettingsSaySo) {
  test::writeFile(ini(),
                  "[Scorch]\nWriter=/dev/sr0\n[VIDuzuri]\nVisible=True\nLeft=40\nTop=50\nWidth=600\n"
                  "Height=100\n");
  auto program = start();
  EXPECT_TRUE(program->editor().isVisible());
  EXPECT_EQ(program->editor().pos(), QPoint(40, 50));
  EXPECT_EQ(program->editor().size(), QSize(600, 539));
}

}  // namespace
}  // namespace scorch

namespace scorch {
namespace {

TEST_F(ProgramTest, LanguageListAndChoosingALanguage) {
  {
    // No Language folder: only "English", disabled.
    auto program = start();
    QComboBox* list = test::child<QComboBox>(program->settingsDialog(), "languageBox");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->itemText(0), "English");
    EXPECT_FALSE(list->isEnabled());
    program->settingsDialog().close();
  }
  std::filesystem::create_directories(dir.file("Language"));
  test::writeFile(dir.file("Language/zulu.lng"), "000 Zulu\n001 x\n002 Z-Artist\n");
  test::writeFile(dir.file("Language/Alpha.lng"), "000 Alpha\n001 x\n002 A-Artist\n");
  test::writeFile(dir.file("Language/readme.txt"), "not a language");
  Dialogs::resetForTest();
  auto program = start();
  QTest::mouseClick(test::child<QPushButton>(program->main(), "settingsButton"), Qt::LeftButton);
  QComboBox* list = test::child<QComboBox>(program->settingsDialog(), "languageBox");
  ASSERT_EQ(list->count(), 2);
  // Each language by its own name (string 0 of its file).
  EXPECT_EQ(list->itemText(0), "Alpha");
  EXPECT_EQ(list->itemText(1), "Zulu");
  EXPECT_TRUE(list->isEnabled());
  EXPECT_EQ(list->currentIndex(), 0);  // "English" is not listed
  EXPECT_EQ(program->core().settings().values().language, "English");
  // Choosing an entry switches the main window's texts at once.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(program->core().settings().values().language, "zulu");
  EXPECT_EQ(test::child<QLabel>(program->main(), "artistLabel")->text().remove(QLatin1Char('&')), "Z-Artist");
  program->settingsDialog().close();
}

// German, chosen in the open settings dialog, changes that dialog at once, the main window,
// the editor's status line, Qt's own buttons and the tool runner's messages; the right
// column of the main window grows to its longest caption.
TEST_F(ProgramTest, GermanIsCompleteAndAppliesAtOnce) {
  std::filesystem::copy(std::string(SCORCH_SOURCE_DIR) + "/Language", dir.file("Language"),
                        std::filesystem::copy_options::recursive);
  test::writeFile(ini(), "[Scorch]\nWriter=/dev/sr0\n");
  auto program = start();
  MainWindow& m = program->main();
  const int englishWidth = test::child<QPushButton>(m, "burnButton")->width();
  QTest::mouseClick(test::child<QPushButton>(m, "settingsButton"), Qt::LeftButton);
  SettingsDialog& d = program->settingsDialog();
  QComboBox* list = test::child<QComboBox>(d, "languageBox");
  EXPECT_EQ(list->currentText(), "English");
  const int german = list->findText("Deutsch");
  ASSERT_GE(german, 0);
  EXPECT_EQ(list->findText("German"), -1);
  list->setFocus();
  list->setCurrentIndex(german);
  emit list->activated(german);
  EXPECT_EQ(program->core().settings().values().language, "German");

  // The open dialog speaks German now, not only the next time it is shown.
  EXPECT_EQ(d.windowTitle(), "Einstellungen");
  EXPECT_EQ(test::child<QGroupBox>(d, "languageGroup")->title(), "Sprache");
  EXPECT_EQ(list->currentText(), "Deutsch");
  EXPECT_EQ(test::child<QPushButton>(m, "clearButton")->text().remove(QLatin1Char('&')), "Leeren");

  // Qt's own texts: the buttons of a message box, a file dialog's.
  QMessageBox box(QMessageBox::Question, "Scorch", "?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), "Ja");
  EXPECT_EQ(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), "Nein");
  // The runner's reason a decoder could not start.
  ToolRunner runner;
  ToolCommand nothing;
  EXPECT_FALSE(runner.run(nothing, [](const ToolExit&) {}));
  EXPECT_EQ(runner.lastError(), "Kein Programm lässt sich starten: Die Befehlszeile nennt keins.");
  EXPECT_EQ(QCoreApplication::translate("scorch::ToolRunner", "Cannot start %1: %2").arg("lame", "x"),
            "lame lässt sich nicht starten: x");
  // The editor's status line.
  EXPECT_TRUE(test::child<QLabel>(program->editor(), "caretLabel")->text().startsWith("Zeile: 1, Spalte: 1"))
      << test::child<QLabel>(program->editor(), "caretLabel")->text().toStdString();

  // Every caption of the right column fits; the column grew for the longest.
  for (const char* name : {"burnButton", "clearButton", "discInfoButton", "eraseButton", "unlockButton",
                           "settingsButton", "onTopButton", "aboutButton", "quitButton"}) {
    QPushButton* b = test::child<QPushButton>(m, name);
    EXPECT_GE(b->width(), b->sizeHint().width()) << name;
  }
  for (const char* name : {"ejectBox", "closeDiscBox", "simulateBox"}) {
    QCheckBox* b = test::child<QCheckBox>(m, name);
    EXPECT_GE(b->width(), b->sizeHint().width()) << name << " " << b->text().toStdString();
  }
  EXPECT_GE(test::child<QPushButton>(m, "burnButton")->width(), englishWidth);
  EXPECT_GE(m.width(), m.minimumWidth());
  // The list gave the room up and its columns still all fit.
  TrackListView* tracks = test::child<TrackListView>(m, "trackList");
  EXPECT_LE(tracks->header()->length(), tracks->viewport()->width());

  // Back to English: Qt's buttons follow, quietly.
  list->setCurrentIndex(list->findText("English"));
  emit list->activated(list->currentIndex());
  QMessageBox english(QMessageBox::Question, "Scorch", "?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(english.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), "Yes");
  EXPECT_EQ(d.windowTitle(), "Settings");
  EXPECT_EQ(test::child<QPushButton>(m, "burnButton")->width(), englishWidth);
  d.close();
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

}  // namespace
}  // namespace scorch
