// The program as a desktop user meets it: a readable selection, On Top, the editor and the
// window positions kept across runs, files named on the command line, Add…, the message
// about skipped files, a window that can be made larger, the keyboard.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <limits>

#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/tracklistview.h"
#include "cueeditor/gui/cueeditor.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/screenplacement.h"
#include "platform/model/inifile.h"
#include "settings/gui/settingsdialog.h"
#include "tests/gui/guisupport.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"

namespace scorch {
namespace {

class DesktopTest : public ::testing::Test {
 protected:
  DesktopTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    Dialogs::resetForTest();
    // A writer scan finds the stand-in's one writer.
    test::installFakeCdrdao(home.path());
  }
  ~DesktopTest() override { qunsetenv("SCORCH_HOME"); }

  void writeIni(const std::string& text) { test::writeFile(home.file("scorch.ini"), text); }
  std::string iniValue(const std::string& section, const std::string& key) {
    IniFile ini;
    ini.load(home.file("scorch.ini"));
    return ini.read(section, key).value_or("<none>");
  }

  std::unique_ptr<ScorchProgram> start(std::vector<std::string> args = {"scorch"}) {
    auto program = std::make_unique<ScorchProgram>(std::move(args));
    if (program->quitRequested()) return program;
    program->main().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program->main()));
    QApplication::processEvents();
    return program;
  }

  std::string wav(const std::string& name, int channels = 2, double seconds = 1.0) {
    const std::string path = files.file(name);
    test::writeSilentWav(path, static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(seconds * 176400));
    return path;
  }

  test::ScratchDir home;
  test::ScratchDir files;
};

// Colours that differ by no more than a style's shading.
bool near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 &&
         std::abs(a.blue() - b.blue()) <= 12;
}

// The colour most pixels of a cell show, the background behind its text.
QColor backgroundOf(const QImage& image, const QRect& cell) {
  std::map<QRgb, int> counts;
  for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
    for (int x = cell.left() + 2; x < cell.right() - 1; ++x) ++counts[image.pixel(x, y)];
  QRgb best = 0;
  int most = -1;
  for (const auto& [rgb, n] : counts)
    if (n > most) {
      most = n;
      best = rgb;
    }
  return QColor(best);
}

TEST_F(DesktopTest, SelectedRowsShowThePlatformHighlightWithAndWithoutFocus) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  auto program = start();
  MainWindow& m = program->main();
  ASSERT_TRUE(
      test::dropLocalFiles(test::child<TrackListView>(m, "trackList")->viewport(), {wav("a.wav"), wav("b.wav")}));
  test::selectRow(test::child<TrackListView>(m, "trackList"), 0);
  for (const bool focused : {true, false}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    if (focused) {
      m.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
      test::child<TrackListView>(m, "trackList")->setFocus();
    } else {
      test::child<QLineEdit>(m, "artistEdit")->setFocus();
    }
    QApplication::processEvents();
    ASSERT_EQ(test::child<TrackListView>(m, "trackList")->hasFocus(), focused);
    const QImage image = test::child<TrackListView>(m, "trackList")->viewport()->grab().toImage();
    const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
    const QRect selected = test::child<TrackListView>(m, "trackList")
                               ->visualRect(test::child<TrackListView>(m, "trackList")->model()->index(0, 1));
    const QRect plain = test::child<TrackListView>(m, "trackList")
                            ->visualRect(test::child<TrackListView>(m, "trackList")->model()->index(1, 1));
    const QColor highlight = test::child<TrackListView>(m, "trackList")->palette().color(group, QPalette::Highlight);
    const QColor base = test::child<TrackListView>(m, "trackList")->palette().color(group, QPalette::Base);
    EXPECT_TRUE(near(backgroundOf(image, selected), highlight))
        << backgroundOf(image, selected).name().toStdString() << " for " << highlight.name().toStdString();
    EXPECT_TRUE(near(backgroundOf(image, plain), base))
        << backgroundOf(image, plain).name().toStdString() << " for " << base.name().toStdString();
  }
}

TEST_F(DesktopTest, OnTopNeitherAsksForAWriterNorOpensTheSettingsAgain) {
  auto program = start();  // no writer known: the first showing asks once
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  program->settingsDialog().close();
  Dialogs::resetForTest();
  QTest::mouseClick(test::child<QPushButton>(program->main(), "onTopButton"), Qt::LeftButton);
  QApplication::processEvents();
  QTest::qWait(0);
  QApplication::processEvents();
  EXPECT_TRUE(program->main().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(program->main().isVisible());
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
  EXPECT_FALSE(program->settingsDialog().isVisible());
  // Hidden and shown again by the program, the window does its first-show work again.
  program->main().hide();
  program->main().show();
  QApplication::processEvents();
  EXPECT_EQ(Dialogs::shownMessages().size(), 1);
  program->settingsDialog().close();
}

TEST_F(DesktopTest, AnOpenEditorIsOpenAgainAfterQuitOrAQuitSignal) {
  for (const bool bySignal : {false, true}) {
    SCOPED_TRACE(bySignal ? "quit signal" : "Quit button");
    writeIni("[Scorch]\nWriter=/dev/sr0\n[VIDuzuri]\nVisible=True\n");
    {
      auto program = start();
      ASSERT_TRUE(program->editor().isVisible());
      QTimer::singleShot(0, [&] {
        if (bySignal)
          std::raise(SIGTERM);
        else
          QTest::mouseClick(test::child<QPushButton>(program->main(), "quitButton"), Qt::LeftButton);
      });
      // A safety net only; it goes with the program, so that it never ends an event loop of
      // a later test (an exit outside of exec() makes every later nested loop return at once).
      QTimer::singleShot(5000, &program->main(), [] { QApplication::exit(99); });
      EXPECT_EQ(program->exec(), 0);
    }
    EXPECT_EQ(iniValue("VIDuzuri", "Visible"), "True");
    auto program = start();
    EXPECT_TRUE(program->editor().isVisible());
  }
}

TEST_F(DesktopTest, PositionsOffEveryScreenOpenOnTheNearestOne) {
  writeIni("[Scorch]\nWriter=/dev/sr0\nLeft=3000\nTop=2500\n[VIDuzuri]\nVisible=True\nLeft=-4000\nTop=40\n");
  auto program = start();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  for (QWidget* w : std::initializer_list<QWidget*>{&program->main(), &program->editor()}) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(screen.contains(QRect(w->pos(), QSize(std::min(w->width(), screen.width()), 24))))
        << w->pos().x() << "," << w->pos().y();
  }
  // The editor was left of the screen: it comes to its left edge at the height it had.
  EXPECT_EQ(program->editor().pos(), QPoint(screen.left(), 40));
}

TEST(ScreenPlacement, KeptPositionsAndTheNearestScreen) {
  const std::vector<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
  struct Case {
    QPoint wanted;
    QPoint placed;
  };
  const Case cases[] = {
      {{100, 100}, {100, 100}},     // on the first screen
      {{2000, 300}, {2000, 300}},   // on the second
      {{1250, 10}, {1250, 10}},     // across both: its title bar shows
      {{3000, 50}, {3000, 50}},     // partly past the second, its title bar shows
      {{3190, 50}, {2748, 50}},     // nearly all past the second: at its right edge
      {{5000, 2000}, {2748, 566}},  // below and right of everything
      {{-900, 500}, {0, 500}},      // left of the first
      {{300, -400}, {300, 0}},      // above: the title bar comes down
      {{200, 1020}, {200, 510}},    // only the frame's top line on the screen
  };
  for (const Case& c : cases)
    EXPECT_EQ(placeOnScreens(c.wanted, QSize(452, 514), screens), c.placed) << c.wanted.x() << "," << c.wanted.y();
  EXPECT_EQ(placeOnScreens({7000, 7000}, QSize(452, 514), {}), QPoint(7000, 7000));  // nothing known
}

// Kept places at the ends of the integer range (a hand-edited or damaged scorch.ini) are
// brought onto a screen like any other, with no arithmetic that could overflow.
TEST(ScreenPlacement, PlacesAtTheEndsOfTheIntegerRangeComeOntoAScreen) {
  const std::vector<QRect> screens = {QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
  constexpr int most = std::numeric_limits<int>::max();
  constexpr int least = std::numeric_limits<int>::min();
  for (const QPoint wanted : {QPoint(most, most), QPoint(least, least), QPoint(most, least), QPoint(least, 100),
                              QPoint(most - 100, 10), QPoint(100, most - 10)}) {
    for (const QSize size : {QSize(452, 514), QSize(most, most), QSize(0, 0), QSize(-5, -5)}) {
      const QPoint placed = placeOnScreens(wanted, size, screens);
      const bool onOne =
          std::any_of(screens.begin(), screens.end(), [&](const QRect& s) { return s.contains(placed); });
      EXPECT_TRUE(onOne) << wanted.x() << "," << wanted.y() << " " << size.width() << " -> " << placed.x() << ","
                         << placed.y();
    }
  }
}

TEST_F(DesktopTest, KeptPlacesAtTheEndsOfTheIntegerRangeOpenOnAScreen) {
  for (const char* place : {"Left=2147483647\nTop=2147483647\n", "Left=-2147483648\nTop=-2147483648\n"}) {
    writeIni("[Scorch]\nWriter=/dev/sr0\n" + std::string(place) +
             "Width=2147483647\n[VIDuzuri]\nVisible=True\nLeft=2147483600\nTop=-2147483600\nWidth=2147483647\n");
    auto program = start();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (QWidget* w : std::initializer_list<QWidget*>{&program->main(), &program->editor()})
      EXPECT_TRUE(screen.contains(w->pos())) << place << " " << w->pos().x() << "," << w->pos().y();
  }
}

TEST_F(DesktopTest, FilesNamedOnTheCommandLineComeInAsOneDrop) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  const std::string b = wav("b.wav"), a = wav("a.wav"), surround = files.file("surround.flac");
  std::filesystem::copy_file(test::fixture("admission/surround51.flac"), surround);
  auto program = start({"scorch", b, surround, a});
  EXPECT_EQ(test::columnTexts(test::child<TrackListView>(program->main(), "trackList"), 1), QStringList({"a", "b"}));
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages().front().contains(QString::fromStdString(surround)));
}

TEST_F(DesktopTest, AddAsksForFilesAndTakesThemInAsADrop) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  auto program = start();
  MainWindow& m = program->main();
  EXPECT_EQ(test::child<QAction>(m, "addFilesAction")->text(), "Add…");
  EXPECT_EQ(test::child<QMenu>(m, "listMenu")->actions().front(), test::child<QAction>(m, "addFilesAction"));
  Dialogs::setNextFileNames({QString::fromStdString(wav("Two.wav")), QString::fromStdString(wav("One.wav"))});
  test::child<QLineEdit>(m, "artistEdit")->setFocus();
  QTest::keyClick(&m, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(test::columnTexts(test::child<TrackListView>(m, "trackList"), 1), QStringList({"One", "Two"}));
  // A cancelled chooser adds nothing and says nothing.
  test::child<QAction>(m, "addFilesAction")->trigger();
  EXPECT_EQ(program->core().disc().trackCount(), 2);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

// The Add dialog offers everything the list takes first, then each kind, then all files,
// with short names: the patterns stay out of sight (the audio ones alone are wider than a
// screen).
TEST_F(DesktopTest, AddDialogFiltersEverythingFirstWithShortNames) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  auto program = start();
  test::child<QAction>(program->main(), "addFilesAction")->trigger();
  EXPECT_TRUE(Dialogs::lastFilterDetailsHidden());
  const QStringList filters = Dialogs::lastFileFilter().split(QStringLiteral(";;"));
  ASSERT_EQ(filters.size(), 5) << Dialogs::lastFileFilter().toStdString();
  QStringList names;
  std::vector<QStringList> globs;
  for (const QString& f : filters) {
    const qsizetype open = f.indexOf(QStringLiteral(" ("));
    ASSERT_GT(open, 0) << f.toStdString();
    ASSERT_TRUE(f.endsWith(QLatin1Char(')'))) << f.toStdString();
    names << f.left(open);
    globs.push_back(f.mid(open + 2, f.size() - open - 3).split(QLatin1Char(' ')));
  }
  EXPECT_EQ(names, (QStringList{"All supported files", "Audio files", "Cue sheets", "Playlists", "All files"}));
  for (const QString& name : names) EXPECT_LE(name.size(), 24) << name.toStdString();
  for (const char* g : {"*.m3u", "*.m3u8", "*.pls", "*.xspf", "*.fpl", "*.XSPF", "*.M3U8"}) {
    EXPECT_TRUE(globs[3].contains(QLatin1String(g))) << g;
    EXPECT_TRUE(globs[0].contains(QLatin1String(g))) << g;
  }
  for (const char* g : {"*.cue", "*.wav", "*.flac", "*.mp3", "*.ogg", "*.m4a"})
    EXPECT_TRUE(globs[0].contains(QLatin1String(g))) << g;
  for (const char* g : {"*.opus", "*.oga", "*.aif", "*.aiff", "*.aifc", "*.w64", "*.AIFF", "*.OPUS"}) {
    EXPECT_TRUE(globs[0].contains(QLatin1String(g))) << g;
    EXPECT_TRUE(globs[1].contains(QLatin1String(g))) << g;
  }
  EXPECT_TRUE(globs[1].contains(QStringLiteral("*.wav")));
  EXPECT_FALSE(globs[1].contains(QStringLiteral("*.cue")));
  EXPECT_EQ(globs[2], (QStringList{"*.cue", "*.CUE"}));
  EXPECT_EQ(globs[4], QStringList{"*"});
}

TEST_F(DesktopTest, OneMessageListsTheSkippedFilesWithTheirReasons) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  auto program = start();
  const std::string text = files.file("notes.txt"), broken = files.file("broken.wav");
  const std::string surround = files.file("surround.flac");
  std::filesystem::copy_file(test::fixture("admission/surround51.flac"), surround);
  test::writeFile(text, "hello");
  // Longer than a WAV header, so that it is damaged rather than too short.
  test::writeFile(broken, "RIFF....not a wave" + std::string(64, '.'));
  const std::string missing = files.file("gone.mp3");
  ASSERT_TRUE(test::dropLocalFiles(test::child<TrackListView>(program->main(), "trackList")->viewport(),
                                   {wav("ok.wav"), surround, text, broken, missing}));
  EXPECT_EQ(program->core().disc().trackCount(), 1);
  const QString expected =
      QString::fromStdString("These files were not added:\n" + broken + ": damaged header\n" + missing +
                             ": cannot be read\n" + text + ": unknown type\n" + surround + ": more than two channels");
  EXPECT_EQ(Dialogs::shownMessages(), QStringList{expected});
}

// A file whose decoder program is not installed is not taken in. The message names the
// program: with its Debian package for a default template (OptimFROG has none), with the
// setting for a template of the user's own (an old settings file's Monkey's Audio). Once
// the program is there, the next drop takes the file in.
TEST_F(DesktopTest, FilesWhoseDecoderIsMissingAreNamedWithTheProgram) {
  writeIni("[Scorch]\nWriter=/dev/sr0\nApe=mac %s %d -d\n");
  auto program = start();
  const std::string ape = files.file("monkey.ape"), ofr = files.file("frog.ofr");
  std::filesystem::copy_file(test::fixture("admission/tagged.ape"), ape);
  std::filesystem::copy_file(test::fixture("admission/tagged.ofr"), ofr);
  QWidget* list = test::child<TrackListView>(program->main(), "trackList")->viewport();
  ASSERT_TRUE(test::dropLocalFiles(list, {ape, ofr, wav("ok.wav")}));
  EXPECT_EQ(program->core().disc().trackCount(), 1);
  EXPECT_EQ(Dialogs::shownMessages(),
            QStringList{QString::fromStdString("These files were not added:\n" + ofr +
                                               ": its decoder program is not installed (ofr, which Debian "
                                               "does not package)\n" +
                                               ape +
                                               ": its decoder program is not installed (mac, as Settings, Decoders "
                                               "names it for Monkey's Audio)")});
  test::writeFile(home.file("mac"), "#!/bin/sh\nexit 1\n");
  std::filesystem::permissions(home.file("mac"), std::filesystem::perms::owner_all);
  Dialogs::resetForTest();
  ASSERT_TRUE(test::dropLocalFiles(list, {ape}));
  EXPECT_EQ(program->core().disc().trackCount(), 2);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join("|").toStdString();
  EXPECT_EQ(program->core().disc().track(1).decoder, Decoder::Ape);
}

TEST_F(DesktopTest, TheWindowGrowsWithTheListAndKeepsItsSize) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  {
    auto program = start();
    MainWindow& m = program->main();
    EXPECT_EQ(m.size(), QSize(MainWindow::kMinimumWidth, 514));
    const int listWidth = test::child<TrackListView>(m, "trackList")->width(),
              listHeight = test::child<TrackListView>(m, "trackList")->height();
    const int nameWidth = test::child<TrackListView>(m, "trackList")->columnWidth(1);
    const int rightWidth = test::child<QPushButton>(m, "burnButton")->width();
    const int quitToBottom = m.height() - test::child<QPushButton>(m, "quitButton")->geometry().bottom();
    m.resize(MainWindow::kMinimumWidth + 200, 714);
    QApplication::processEvents();
    EXPECT_EQ(test::child<TrackListView>(m, "trackList")->width(), listWidth + 200);
    EXPECT_EQ(test::child<TrackListView>(m, "trackList")->height(), listHeight + 200);
    EXPECT_EQ(test::child<TrackListView>(m, "trackList")->columnWidth(1), nameWidth + 200);
    EXPECT_EQ(test::child<QPushButton>(m, "burnButton")->width(), rightWidth);
    EXPECT_EQ(m.height() - test::child<QPushButton>(m, "quitButton")->geometry().bottom(), quitToBottom);
    EXPECT_EQ(m.minimumSize(), QSize(MainWindow::kMinimumWidth, 514));
  }
  EXPECT_EQ(iniValue("Scorch", "Width"), std::to_string(MainWindow::kMinimumWidth + 200));
  EXPECT_EQ(iniValue("Scorch", "Height"), "714");
  auto program = start();
  EXPECT_EQ(program->main().size(), QSize(MainWindow::kMinimumWidth + 200, 714));
}

TEST_F(DesktopTest, TabReachesTheListAndTheButtonsHaveAccelerators) {
  writeIni("[Scorch]\nWriter=/dev/sr0\n");
  auto program = start();
  MainWindow& m = program->main();
  ASSERT_TRUE(test::dropLocalFiles(test::child<TrackListView>(m, "trackList")->viewport(), {wav("a.wav")}));
  m.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
  test::child<QLineEdit>(m, "titleEdit")->setFocus();
  QTest::keyClick(test::child<QLineEdit>(m, "titleEdit"), Qt::Key_Tab);
  // The disc's catalog number comes after its title, then the list.
  EXPECT_TRUE(test::child<QLineEdit>(m, "catalogEdit")->hasFocus());
  QTest::keyClick(test::child<QLineEdit>(m, "catalogEdit"), Qt::Key_Tab);
  EXPECT_TRUE(test::child<TrackListView>(m, "trackList")->hasFocus());
  // Every main button shows a letter of its own (Alt with it presses the button).
  QStringList letters;
  for (QPushButton* b : {test::child<QPushButton>(m, "burnButton"), test::child<QPushButton>(m, "clearButton"),
                         test::child<QPushButton>(m, "discInfoButton"), test::child<QPushButton>(m, "eraseButton"),
                         test::child<QPushButton>(m, "unlockButton"), test::child<QPushButton>(m, "settingsButton"),
                         test::child<QPushButton>(m, "onTopButton"), test::child<QPushButton>(m, "quitButton")}) {
    const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(amp, 0) << b->text().toStdString();
    letters << b->text().mid(amp + 1, 1).toLower();
  }
  letters.removeDuplicates();
  EXPECT_EQ(letters.size(), 8);
}

TEST_F(DesktopTest, LanguageFilesBesideTheExecutableWhenTheProgramFolderHasNone) {
  test::ScratchDir exe;
  std::filesystem::create_directories(exe.file("Language"));
  test::writeFile(exe.file("Language/German.lng"), "000 x\n");
  const std::string own = home.path() + "/", beside = exe.path() + "/";
  EXPECT_EQ(languageFolderOf(own, beside), beside + "Language/");
  std::filesystem::create_directories(home.file("Language"));
  EXPECT_EQ(languageFolderOf(own, beside), beside + "Language/");  // an empty folder of one's own
  test::writeFile(home.file("Language/Mine.lng"), "000 x\n");
  EXPECT_EQ(languageFolderOf(own, beside), own + "Language/");
}

// Pictures of the main window in English and German, at its default size and enlarged with
// a selected row, and of the message about skipped files, for a person to look at. Run under
// Xvfb:
//   SCORCH_SCREENSHOT_DIR=/tmp/shots xvfb-run -a -s "-screen 0 1280x900x24" env QT_QPA_PLATFORM=xcb
//     tests/scorch_gui_tests --gtest_also_run_disabled_tests --gtest_filter='*DesktopScreenshots'
TEST_F(DesktopTest, DISABLED_DesktopScreenshots) {
  const QString folder = qEnvironmentVariable("SCORCH_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "SCORCH_SCREENSHOT_DIR names no folder";
  std::filesystem::create_directories(folder.toStdString());
  std::filesystem::copy(std::string(SCORCH_SOURCE_DIR) + "/Language", home.file("Language"),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const auto shot = [&](QWidget& w, const QString& name) {
    QTest::qWait(200);
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(
        w.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(folder + "/" + name));
  };
  const std::vector<std::string> songs = {wav("01 - The Band - Opening Song.wav", 2, 184),
                                          wav("02 - The Band - A Longer Title Than Most.wav", 2, 241),
                                          wav("03 - The Band - Closing.wav", 2, 302)};
  const std::string mono = wav("Mono Recording.wav", 1), text = files.file("cover notes.txt");
  test::writeFile(text, "x");
  const std::string broken = files.file("Party.xspf"), huge = files.file("Everything.m3u");
  test::writeFile(broken, "<?xml version=\"1.0\"?>\n<playlist><trackList><track>\n");
  test::writeFile(huge, "a.wav\n");
  std::filesystem::resize_file(huge, (16u << 20) + 1);
  for (const auto& [language, suffix] : {std::pair{"English", "en"}, std::pair{"German", "de"}}) {
    Dialogs::resetForTest();
    writeIni(std::string("[Scorch]\nWriter=/dev/sr0\nLanguage=") + language + "\n");
    auto program = start();
    MainWindow& m = program->main();
    shot(m, QStringLiteral("main-%1.png").arg(suffix));
    ASSERT_TRUE(test::dropLocalFiles(test::child<TrackListView>(m, "trackList")->viewport(),
                                     {songs[0], songs[1], songs[2], mono, text, broken, huge}));
    const QString message = Dialogs::shownMessages().value(0);
    test::selectRow(test::child<TrackListView>(m, "trackList"), 1);
    m.activateWindow();
    test::child<TrackListView>(m, "trackList")->setFocus();
    shot(m, QStringLiteral("main-%1-selected.png").arg(suffix));
    m.resize(760, 640);
    shot(m, QStringLiteral("main-%1-large.png").arg(suffix));
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Scorch"), message, QMessageBox::Ok, &m);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    shot(box, QStringLiteral("skipped-%1.png").arg(suffix));
    box.close();
  }
}

}  // namespace
}  // namespace scorch
