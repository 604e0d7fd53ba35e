// Not part of the suite: pictures of what a new user meets, in English and in German, for a
// person to look at: the main window with its fill gauge and Performer column, the Add
// dialog, the erase dialog before, while and after blanking, the settings dialog's pages and
// the dialog right after a language switch, and the progress window of a simulation. Run on a display with
// a window manager, for instance:
//   SCORCH_SCREENSHOT_DIR=/tmp/shots xvfb-run -a -s '-screen 0 1280x800x24' sh -c
//     'openbox & sleep 1; QT_QPA_PLATFORM=xcb tests/scorch_gui_tests
//      --gtest_also_run_disabled_tests --gtest_filter="*TourScreenshots"'
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/tracklistview.h"
#include "burn/gui/progresswindow.h"
#include "drive/gui/erasedialog.h"
#include "platform/gui/dialogs.h"
#include "settings/gui/settingsdialog.h"
#include "tests/gui/guisupport.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

TEST(Tour, DISABLED_TourScreenshots) {
  const QString folder = qEnvironmentVariable("SCORCH_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "SCORCH_SCREENSHOT_DIR names no folder";
  fs::create_directories(folder.toStdString());
  test::ScratchDir home, files;
  qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
  qputenv("FAKE_CDRDAO_BLANK_SECONDS", "3");
  fs::copy(std::string(SCORCH_SOURCE_DIR) + "/Language", home.file("Language"), fs::copy_options::recursive);
  fs::create_directories(home.file("temp"));
  test::installFakeCdrdao(home.path());
  const auto shot = [&](QWidget& w, const QString& name) {
    QTest::qWait(300);
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(
        w.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(folder + "/" + name));
  };
  // A mixed list of 75 minutes (sparse silence): the gauge shows amber.
  const auto longWav = [&](const std::string& name, int seconds) {
    const std::string path = files.file(name);
    const auto bytes = static_cast<std::uint32_t>(seconds) * 176400u;
    test::writeFile(path, test::wavHeader(2, 44100, 16, bytes));
    fs::resize_file(path, 44 + static_cast<std::uintmax_t>(bytes));
    return path;
  };
  const std::vector<std::string> songs = {longWav("01 - The Quiet Harbour - Harbour Lights.wav", 21 * 60 + 12),
                                          longWav("02 - Mira Okafor - Northern Line.wav", 17 * 60 + 47),
                                          longWav("03 - The Quiet Harbour - Paper Boats.wav", 15 * 60 + 3),
                                          longWav("04 - Salt and Iron - The Long Way Round.wav", 21 * 60 + 38)};
  std::string shortOne = files.file("05 - Mira Okafor - Coda.wav");
  ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", shortOne, "synth", "4", "sine", "440"}),
            0);

  for (const auto& [language, suffix, other] :
       {std::tuple{"English", "en", "Deutsch"}, std::tuple{"German", "de", "English"}}) {
    Dialogs::resetForTest();
    test::writeFile(home.file("scorch.ini"),
                    std::string("[Scorch]\nWriter=/dev/sr0\nLeft=40\nTop=40\nWidth=760\nHeight=560\nTemp=") +
                        home.file("temp") + "/\nLanguage=" + language + "\n");
    auto program = std::make_unique<ScorchProgram>(std::vector<std::string>{"scorch"});
    MainWindow& m = program->main();
    m.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    std::vector<std::string> all = songs;
    all.push_back(shortOne);
    ASSERT_TRUE(test::dropLocalFiles(test::child<TrackListView>(m, "trackList")->viewport(), all));
    shot(m, QStringLiteral("main-%1.png").arg(suffix));

    // The Add dialog as the program asks for it: its filters, their names alone.
    test::child<QAction>(m, "addFilesAction")->trigger();
    {
      QFileDialog dialog(&m, QString::fromStdString(program->core().strings().text(TextId::AddFilesTitle)),
                         QString::fromStdString(files.path()), Dialogs::lastFileFilter());
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setOption(QFileDialog::HideNameFilterDetails, Dialogs::lastFilterDetailsHidden());
      dialog.setFileMode(QFileDialog::ExistingFiles);
      dialog.resize(760, 460);
      dialog.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
      shot(dialog, QStringLiteral("add-%1.png").arg(suffix));
      auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      if (types) {
        types->showPopup();
        QTest::qWait(300);
        const QRect all = dialog.frameGeometry().united(types->view()->window()->frameGeometry());
        EXPECT_TRUE(dialog.screen()
                        ->grabWindow(0, all.x(), all.y(), all.width(), all.height())
                        .save(folder + QStringLiteral("/add-%1-types.png").arg(suffix)));
        types->hidePopup();
      }
      dialog.close();
    }

    // The erase dialog before, while and after blanking.
    QTest::mouseClick(test::child<QPushButton>(m, "eraseButton"), Qt::LeftButton);
    EraseDialog& erase = program->eraseDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&erase));
    shot(erase, QStringLiteral("erase-%1-before.png").arg(suffix));
    QTest::mouseClick(test::child<QPushButton>(erase, "eraseButton"), Qt::LeftButton);
    QTest::qWait(1300);
    shot(erase, QStringLiteral("erase-%1-while.png").arg(suffix));
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::child<QPushButton>(erase, "eraseButton")->isEnabled(); }, 30000));
    shot(erase, QStringLiteral("erase-%1-after.png").arg(suffix));
    erase.close();

    // The settings dialog right after a switch to the other language.
    QTest::mouseClick(test::child<QPushButton>(m, "settingsButton"), Qt::LeftButton);
    SettingsDialog& settings = program->settingsDialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    // Its pages, the decoders of every format among them.
    auto* pages = test::child<QTabWidget>(settings, "pages");
    for (const auto& [page, name] : {std::pair{0, "general"}, std::pair{1, "decoders"}, std::pair{2, "replaygain"}}) {
      pages->setCurrentIndex(page);
      shot(settings, QStringLiteral("settings-%1-%2.png").arg(suffix, QLatin1String(name)));
    }
    pages->setCurrentIndex(0);
    QComboBox* languages = test::child<QComboBox>(settings, "languageBox");
    const int index = languages->findText(QString::fromUtf8(other));
    ASSERT_GE(index, 0);
    languages->setCurrentIndex(index);
    emit languages->activated(index);
    shot(settings, QStringLiteral("settings-%1-switched.png").arg(suffix));
    shot(m, QStringLiteral("main-%1-switched.png").arg(suffix));
    // And back.
    const int back = languages->findText(QString::fromUtf8(std::string(language) == "German" ? "Deutsch" : "English"));
    languages->setCurrentIndex(back);
    emit languages->activated(back);
    settings.close();

    // The progress window of a simulation, of the short track alone.
    QTest::mouseClick(test::child<QPushButton>(m, "clearButton"), Qt::LeftButton);
    ASSERT_TRUE(test::dropLocalFiles(test::child<TrackListView>(m, "trackList")->viewport(), {shortOne}));
    test::child<QCheckBox>(m, "simulateBox")->setChecked(true);
    QTest::mouseClick(test::child<QPushButton>(m, "burnButton"), Qt::LeftButton);
    ProgressWindow& progress = program->progressWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::child<QPushButton>(progress, "okButton")->isEnabled(); }, 60000));
    shot(progress, QStringLiteral("progress-%1-simulation.png").arg(suffix));
    QTest::mouseClick(test::child<QPushButton>(progress, "okButton"), Qt::LeftButton);
    program.reset();
  }
  qunsetenv("SCORCH_HOME");
  qunsetenv("FAKE_CDRDAO_BLANK_SECONDS");
}

}  // namespace
}  // namespace scorch
