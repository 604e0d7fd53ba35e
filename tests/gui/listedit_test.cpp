// Editing the list through the real windows: titles and performers in place (F2, a double
// click), the track dialog with every CD-TEXT item and the pause, all of it reaching the TOC
// file and the image's cue sheet; Save List… and the same list opened again; the question
// before quitting with unsaved edits; undo and redo, Clear included; copies of a disc; and
// the disc's typed fields against a dropped cue sheet.
#include <gtest/gtest.h>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

#include <filesystem>

#include "app/gui/mainwindow.h"
#include "app/gui/program.h"
#include "app/gui/trackdialog.h"
#include "app/gui/tracklistmodel.h"
#include "app/gui/tracklistview.h"
#include "burn/gui/progresswindow.h"
#include "platform/gui/dialogs.h"
#include "tests/gui/guisupport.h"
#include "tests/support/fakecdrdao.h"
#include "tests/support/testsupport.h"
#include "tests/support/tocreadback.h"
#include "texts/model/textid.h"

namespace scorch {
namespace {

namespace fs = std::filesystem;

constexpr int kWait = 60000;

QString q(const std::string& s) { return QString::fromStdString(s); }

class ListEditGuiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sources = new test::ScratchDir;
    const std::string tone = sources->file("A.wav");
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "4.5", "sine", "440"}),
              0);
    ASSERT_EQ(test::run({"flac", "--silent", "-o", sources->file("B.flac"), tone}), 0);
    // An album of two 5-second tracks in one file, with a gap before the second.
    ASSERT_EQ(test::run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", sources->file("Album.wav"), "synth",
                         "10", "sine", "330"}),
              0);
    test::writeFile(sources->file("Album.cue"),
                    "CATALOG 0724384960650\nPERFORMER \"Sheet Band\"\nTITLE \"Sheet Album\"\n"
                    "FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Sheet One\"\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 AUDIO\n    TITLE \"Sheet Two\"\n    INDEX 00 00:04:00\n    INDEX 01 00:05:00\n");
  }
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }

  ListEditGuiTest() {
    for (const char* name : {"SCORCH_HOME", "FAKE_CDRDAO_LOG"}) saved_.emplace_back(name, qgetenv(name));
    qputenv("SCORCH_HOME", QByteArray::fromStdString(home.path()));
    qputenv("FAKE_CDRDAO_LOG", QByteArray::fromStdString(home.file("cdrdao.log")));
    fs::create_directories(home.file("temp"));
    test::installFakeCdrdao(home.path());
    Dialogs::resetForTest();
  }
  ~ListEditGuiTest() override {
    program.reset();
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

  void start(const std::string& more = {}) {
    test::writeFile(home.file("scorch.ini"), "[Scorch]\nWriter=/dev/sr0\nTemp=" + home.file("temp") + "/\n" + more);
    program = std::make_unique<ScorchProgram>(std::vector<std::string>{"scorch"});
    program->main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&program->main()));
    list = test::child<TrackListView>(window(), "trackList");
  }

  MainWindow& window() { return program->main(); }
  ProgressWindow& progress() { return program->progressWindow(); }
  const Disc& disc() { return program->core().disc(); }
  bool dropFiles(const std::vector<std::string>& paths) { return test::dropLocalFiles(list->viewport(), paths); }
  QStringList column(int c) const { return test::columnTexts(list, c); }
  QPoint cellPoint(int row, int column) { return list->visualRect(list->model()->index(row, column)).center(); }
  QString text(TextId id) { return q(program->core().strings().text(id)); }

  // A double click as the window system delivers it: the press and release of the first
  // click, then the double click.
  void doubleClick(QPoint point) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
  }
  // The editor the list has open in place, if any.
  QLineEdit* openEditor() const {
    for (QLineEdit* e : list->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  // The editor the list opened in place, typed into and committed with Enter.
  void typeIntoEditor(const QString& typed) {
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      editor = openEditor();
      return editor != nullptr;
    }));
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on the event loop, and closes the editor.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openEditor() == nullptr; }));
  }
  // The main window active and the list with the focus, as after a click into it.
  void focusList() {
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    list->setFocus();
  }
  // Track Properties… for a row, by its key on the list.
  TrackDialog* openDialog(int row) {
    focusList();
    list->setCurrentIndex(list->model()->index(row, TrackListModel::NameColumn));
    QTest::keyClick(list, Qt::Key_Return, Qt::AltModifier);
    auto* dialog = test::child<TrackDialog>(window(), "trackDialog");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
  }
  static void fill(QWidget* dialog, const char* name, const QString& value) {
    auto* edit = test::child<QLineEdit>(dialog, name);
    edit->selectAll();
    if (value.isEmpty())
      QTest::keyClick(edit, Qt::Key_Delete);
    else
      QTest::keyClicks(edit, value);
  }
  void pressBurn() { QTest::mouseClick(test::child<QPushButton>(window(), "burnButton"), Qt::LeftButton); }
  bool waitForOk() {
    return QTest::qWaitFor([this] { return test::child<QPushButton>(progress(), "okButton")->isEnabled(); }, kWait);
  }
  std::vector<std::vector<std::string>> writes() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& call : test::fakeCdrdaoCalls(home.file("cdrdao.log")))
      if (!call.empty() && call[0] == "write") out.push_back(call);
    return out;
  }
  static bool has(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  }

  static test::ScratchDir* sources;
  test::ScratchDir home;
  test::ScratchDir out;
  std::unique_ptr<ScorchProgram> program;
  TrackListView* list = nullptr;

 private:
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

test::ScratchDir* ListEditGuiTest::sources = nullptr;

TEST_F(ListEditGuiTest, EditsInTheListAndTheTrackDialogReachTheTocAndTheImage) {
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  ASSERT_EQ(column(TrackListModel::NameColumn), (QStringList{"A", "B"}));

  // F2 edits the title in place.
  list->setFocus();
  list->setCurrentIndex(list->model()->index(0, TrackListModel::NameColumn));
  QTest::keyClick(list, Qt::Key_F2);
  typeIntoEditor("First Song");
  // A double click edits the performer; a double click on the number plays.
  doubleClick(cellPoint(1, TrackListModel::PerformerColumn));
  typeIntoEditor("Guest \"Star\"");
  EXPECT_EQ(column(TrackListModel::NameColumn), (QStringList{"First Song", "B"}));
  EXPECT_EQ(disc().track(1).performer, "Guest \"Star\"");
  EXPECT_TRUE(Dialogs::openedFiles().isEmpty());

  // The track dialog shows the track and the disc, and refuses codes and times that are none.
  TrackDialog* dialog = openDialog(1);
  EXPECT_EQ(dialog->windowTitle(), "Track Properties");
  EXPECT_EQ(test::child<QGroupBox>(dialog, "trackGroup")->title(), "Track 02");
  EXPECT_EQ(test::child<QLineEdit>(dialog, "trackPerformerEdit")->text(), "Guest \"Star\"");
  fill(dialog, "songwriterEdit", "Song Writer");
  fill(dialog, "composerEdit", "Com Poser");
  fill(dialog, "arrangerEdit", "Arr Anger");
  fill(dialog, "trackMessageEdit", "Hello");
  fill(dialog, "isrcEdit", "XX-1");
  QTest::mouseClick(test::child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(Dialogs::shownMessages()[0], text(TextId::IsrcInvalid));
  fill(dialog, "isrcEdit", "us-s1z-99-00001");
  fill(dialog, "pauseEdit", "2 s");
  QTest::mouseClick(test::child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Dialogs::shownMessages().last(), text(TextId::PauseInvalid));
  fill(dialog, "pauseEdit", "00:02:00");
  fill(dialog, "discTitleEdit", "Disc Title");
  fill(dialog, "discPerformerEdit", "Disc Band");
  fill(dialog, "catalogEdit", "4006381333931");
  fill(dialog, "discMessageEdit", "Disc Message");
  QTest::mouseClick(test::child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(Dialogs::shownMessages().size(), 2);
  const Track& t = disc().track(1);
  EXPECT_EQ(t.songwriter, "Song Writer");
  EXPECT_EQ(t.isrc, "USS1Z9900001");
  EXPECT_EQ(t.pause(), Frames(150));
  // The pause counts in the track's length and the disc's; the disc's fields are shown.
  EXPECT_EQ(column(TrackListModel::LengthColumn), (QStringList{"00:05", "00:07"}));
  EXPECT_EQ(test::child<QLabel>(window(), "lengthLabel")->text(), "00:12");
  EXPECT_EQ(test::child<QLineEdit>(window(), "titleEdit")->text(), "Disc Title");
  EXPECT_EQ(test::child<QLineEdit>(window(), "artistEdit")->text(), "Disc Band");
  EXPECT_EQ(test::child<QLineEdit>(window(), "catalogEdit")->text(), "4006381333931");

  // Into a disc image: the TOC file and the image's three files hold every edit.
  QComboBox* writeTo = test::child<QComboBox>(window(), "writeToBox");
  writeTo->setFocus();
  QTest::keyClick(writeTo, Qt::Key_Down);
  Dialogs::setNextFileNames({q(out.file("Edited.cue"))});
  pressBurn();
  ASSERT_TRUE(waitForOk()) << test::child<QPlainTextEdit>(progress(), "log")->toPlainText().toStdString();
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  for (const std::string& toc : {home.file("scorch.toc"), out.file("Edited.toc")}) {
    SCOPED_TRACE(toc);
    const test::TocReading reading = test::readBackToc(toc);
    EXPECT_EQ(reading.exitCode, 0) << reading.messages;
    ASSERT_EQ(reading.tracks.size(), 2u);
    EXPECT_EQ(reading.tracks[1].pregap, 150);
    EXPECT_EQ(reading.discTitle, "Disc Band / Disc Title");
    EXPECT_EQ(reading.trackTitles, (std::vector<std::string>{"First Song", "B"}));
    const std::string text = test::readFile(toc);
    EXPECT_NE(text.find("TITLE \"B\" PERFORMER \"Guest 'Star'\" SONGWRITER \"Song Writer\" COMPOSER \"Com Poser\" "
                        "ARRANGER \"Arr Anger\" MESSAGE \"Hello\" ISRC \"USS1Z9900001\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("MESSAGE \"Disc Message\""), std::string::npos) << text;
    EXPECT_NE(text.find("CATALOG \"4006381333931\""), std::string::npos) << text;
    std::string shown;
    test::run({"cdrdao", "show-toc", toc}, &shown);
    EXPECT_NE(shown.find("ISRC US S1Z 99 00001"), std::string::npos) << shown;
  }
  const std::string cue = test::readFile(out.file("Edited.cue"));
  for (const char* line :
       {"CATALOG 4006381333931", "REM MESSAGE \"Disc Message\"", "    SONGWRITER \"Song Writer\"",
        "    REM COMPOSER \"Com Poser\"", "    REM ARRANGER \"Arr Anger\"", "    REM MESSAGE \"Hello\"",
        "    ISRC USS1Z9900001", "    INDEX 00 00:04:37", "    INDEX 01 00:06:37"})
    EXPECT_NE(cue.find(std::string(line) + "\r\n"), std::string::npos) << line << "\n" << cue;
  // Other readers see the texts the cue format has commands for.
  std::string printed;
  ASSERT_EQ(test::run({"cueprint", "-i", "cue", "-t", "%n|%t|%p|%s|%i\\n", out.file("Edited.cue")}, &printed), 0);
  EXPECT_NE(printed.find("2|B|Guest 'Star'|Song Writer|USS1Z9900001"), std::string::npos) << printed;
  // And the image's cue sheet dropped again gives the texts back.
  QTest::mouseClick(test::child<QPushButton>(window(), "clearButton"), Qt::LeftButton);
  ASSERT_TRUE(dropFiles({out.file("Edited.cue")}));
  ASSERT_EQ(disc().trackCount(), 2);
  EXPECT_EQ(disc().track(1).composer, "Com Poser");
  EXPECT_EQ(disc().track(1).arranger, "Arr Anger");
  EXPECT_EQ(disc().track(1).message, "Hello");
  EXPECT_EQ(disc().message(), "Disc Message");
}

TEST_F(ListEditGuiTest, ASavedListOpensAsTheSameListAndQuittingAsksOnlyAboutUnsavedEdits) {
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  ASSERT_TRUE(dropFiles({sources->file("Album.cue")}));
  ASSERT_EQ(disc().trackCount(), 4);
  auto* saveList = test::child<QAction>(window(), "saveListAction");
  EXPECT_TRUE(saveList->isEnabled());
  // Only files added: quitting asks nothing. (The question would be answered with Cancel.)
  EXPECT_TRUE(window().settleListChanges());

  // The gapped track and a loose one change places around the sheet, and texts change.
  list->setFocus();
  list->setCurrentIndex(list->model()->index(3, TrackListModel::NameColumn));
  QTest::keyClick(list, Qt::Key_F2);
  typeIntoEditor("Renamed Two");
  focusList();
  list->clearSelection();
  test::selectRow(list, 0);
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);  // past the sheet, as one
  EXPECT_EQ(column(TrackListModel::NameColumn), (QStringList{"B", "Sheet One", "Renamed Two", "A"}));
  TrackDialog* dialog = openDialog(3);
  fill(dialog, "pauseEdit", "00:01:30");
  fill(dialog, "composerEdit", "Someone");
  QTest::mouseClick(test::child<QPushButton>(dialog, "okButton"), Qt::LeftButton);

  // Quitting with these edits asks; Cancel stays.
  Dialogs::setNextAnswer(QMessageBox::Cancel);
  program->quit();
  EXPECT_FALSE(program->quitRequested());
  EXPECT_TRUE(window().isVisible());
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(Dialogs::shownMessages()[0], text(TextId::UnsavedListQuestion));

  // Save List… (Ctrl+S): the name proposed from the disc, in UTF-8.
  const std::string path = out.file(
      "Mixed \xC3\x9C"
      "ber.cue");
  Dialogs::setNextFileNames({q(path)});
  focusList();
  QTest::keyClick(list, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(Dialogs::lastFileCaption(), text(TextId::SaveListTitle));
  EXPECT_TRUE(Dialogs::lastFileDirectory().endsWith("Sheet Band - Sheet Album.cue"));
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(program->core().listFile(), path);
  EXPECT_TRUE(window().settleListChanges());
  EXPECT_EQ(Dialogs::shownMessages().size(), 1);
  const QStringList names = column(TrackListModel::NameColumn);
  const QStringList performers = column(TrackListModel::PerformerColumn);
  const QStringList lengths = column(TrackListModel::LengthColumn);
  const Disc::Contents saved = disc().contents();

  // Cleared and opened again: the same list, which counts as saved and is the list's file.
  QTest::mouseClick(test::child<QPushButton>(window(), "clearButton"), Qt::LeftButton);
  ASSERT_TRUE(dropFiles({path}));
  EXPECT_EQ(column(TrackListModel::NameColumn), names);
  EXPECT_EQ(column(TrackListModel::PerformerColumn), performers);
  EXPECT_EQ(column(TrackListModel::LengthColumn), lengths);
  EXPECT_EQ(test::child<QLineEdit>(window(), "catalogEdit")->text(), "0724384960650");
  Disc::Contents reopened = disc().contents();
  reopened.artistTyped = reopened.titleTyped = reopened.catalogTyped = false;
  Disc::Contents expected = saved;
  expected.artistTyped = expected.titleTyped = expected.catalogTyped = false;
  EXPECT_TRUE(reopened == expected);
  EXPECT_EQ(program->core().listFile(), path);
  EXPECT_TRUE(window().settleListChanges());
  // The sheet's tracks still move together, the others around them.
  EXPECT_NE(disc().track(1).group, 0);
  EXPECT_EQ(disc().track(2).group, disc().track(1).group);
  EXPECT_TRUE(Dialogs::shownMessages().size() == 1) << Dialogs::shownMessages().join('|').toStdString();

  // A name typed without ".cue" gets it; a file of that name is replaced only when the user
  // says so.
  test::writeFile(out.file("Other.cue"), "mine");
  Dialogs::setNextFileNames({q(out.file("Other"))});
  Dialogs::setNextAnswer(QMessageBox::No);
  EXPECT_FALSE(window().saveList());
  EXPECT_EQ(test::readFile(out.file("Other.cue")), "mine");
  ASSERT_EQ(Dialogs::shownMessages().size(), 2);
  EXPECT_TRUE(Dialogs::shownMessages()[1].endsWith(q(out.file("Other.cue"))));
  EXPECT_EQ(program->core().listFile(), path);

  // An edit, then Discard: the program quits without saving.
  list->setCurrentIndex(list->model()->index(0, TrackListModel::NameColumn));
  QTest::keyClick(list, Qt::Key_F2);
  typeIntoEditor("Not Kept");
  const std::string before = test::readFile(path);
  Dialogs::setNextAnswer(QMessageBox::Discard);
  program->quit();
  EXPECT_TRUE(program->quitRequested());
  EXPECT_EQ(Dialogs::shownMessages().size(), 3);
  EXPECT_EQ(test::readFile(path), before);
}

TEST_F(ListEditGuiTest, UndoAndRedoOfListEditsClearIncluded) {
  start();
  auto* undo = test::child<QAction>(window(), "undoAction");
  auto* redo = test::child<QAction>(window(), "redoAction");
  EXPECT_FALSE(undo->isEnabled());
  ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
  ASSERT_TRUE(dropFiles({sources->file("Album.cue")}));
  QTest::keyClicks(test::child<QLineEdit>(window(), "catalogEdit"), "");
  list->setFocus();
  list->setCurrentIndex(list->model()->index(1, TrackListModel::NameColumn));
  QTest::keyClick(list, Qt::Key_F2);
  typeIntoEditor("Bee");
  const QStringList names = column(TrackListModel::NameColumn);
  EXPECT_EQ(names, (QStringList{"A", "Bee", "Sheet One", "Sheet Two"}));
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());

  // Clear, then Ctrl+Z: everything is back, the disc's fields too.
  QTest::mouseClick(test::child<QPushButton>(window(), "clearButton"), Qt::LeftButton);
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_FALSE(test::child<QPushButton>(window(), "burnButton")->isEnabled());
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(column(TrackListModel::NameColumn), names);
  EXPECT_EQ(test::child<QLineEdit>(window(), "titleEdit")->text(), "Sheet Album");
  EXPECT_EQ(test::child<QLabel>(window(), "lengthLabel")->text(), "00:20");
  EXPECT_TRUE(test::child<QPushButton>(window(), "burnButton")->isEnabled());
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_NE(disc().track(2).group, 0);
  // Ctrl+Shift+Z clears again; Ctrl+Z twice more undoes the rename too.
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(list->model()->rowCount(), 0);
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(column(TrackListModel::NameColumn), (QStringList{"A", "B", "Sheet One", "Sheet Two"}));
  // The menu's entries do the same.
  QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);  // the sheet's drop
  EXPECT_EQ(column(TrackListModel::NameColumn), (QStringList{"A", "B"}));
  EXPECT_EQ(test::child<QLineEdit>(window(), "catalogEdit")->text(), "");
  redo->trigger();
  EXPECT_EQ(list->model()->rowCount(), 4);
  // Typing in an edit keeps its own Ctrl+Z for the letters typed.
  QLineEdit* artist = test::child<QLineEdit>(window(), "artistEdit");
  artist->setFocus();
  artist->end(false);
  QTest::keyClicks(artist, "X");
  QTest::keyClick(artist, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(artist->text(), "Sheet Band");
  EXPECT_EQ(list->model()->rowCount(), 4);
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty()) << Dialogs::shownMessages().join('|').toStdString();
}

TEST_F(ListEditGuiTest, TwoCopiesAskForTheSecondBlank) {
  start("Eject=False\n");
  ASSERT_TRUE(dropFiles({sources->file("A.wav")}));
  QSpinBox* copies = test::child<QSpinBox>(window(), "copiesBox");
  EXPECT_EQ(copies->value(), 1);
  copies->setFocus();
  QTest::keyClick(copies, Qt::Key_Up);
  EXPECT_EQ(program->core().copies(), 2);
  pressBurn();
  ASSERT_TRUE(waitForOk()) << test::child<QPlainTextEdit>(progress(), "log")->toPlainText().toStdString();
  // The second blank was asked for (and OK given), then written from the same TOC file.
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages()[0].startsWith("Disc 1 of 2 is written."))
      << Dialogs::shownMessages()[0].toStdString();
  const auto calls = writes();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(has(calls[0], "--eject"));   // the tray opens for the next blank
  EXPECT_FALSE(has(calls[1], "--eject"));  // the last disc follows the Eject box
  EXPECT_EQ(calls[0].back(), home.file("scorch.toc"));
  EXPECT_EQ(calls[1].back(), home.file("scorch.toc"));
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "Finished!");
  const QString log = test::child<QPlainTextEdit>(progress(), "log")->toPlainText();
  EXPECT_EQ(log.count("Writing finished successfully."), 2) << log.toStdString();
  EXPECT_TRUE(log.contains("Disc 1 of 2 is written.")) << log.toStdString();
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);

  // Three copies, and Cancel when the second blank is asked for: one disc, and says so.
  copies->setValue(3);
  Dialogs::setNextAnswer(QMessageBox::Cancel);
  pressBurn();
  ASSERT_TRUE(waitForOk());
  EXPECT_EQ(writes().size(), 3u);
  EXPECT_EQ(test::child<QLabel>(progress(), "stepLabel")->text(), "1 of 3 discs written.");
  QTest::mouseClick(test::child<QPushButton>(progress(), "okButton"), Qt::LeftButton);
  // A simulation makes no copies.
  test::child<QCheckBox>(window(), "simulateBox")->setChecked(true);
  EXPECT_FALSE(copies->isEnabled());
}

TEST_F(ListEditGuiTest, TypedFieldsStayAndTheCatalogNumberIsShownAndCanBeCleared) {
  start();
  ASSERT_TRUE(dropFiles({sources->file("A.wav")}));
  QTest::keyClicks(test::child<QLineEdit>(window(), "artistEdit"), "My Artist");
  QTest::keyClicks(test::child<QLineEdit>(window(), "titleEdit"), "My Compilation");
  ASSERT_TRUE(dropFiles({sources->file("Album.cue")}));
  EXPECT_EQ(test::child<QLineEdit>(window(), "artistEdit")->text(), "My Artist");
  EXPECT_EQ(test::child<QLineEdit>(window(), "titleEdit")->text(), "My Compilation");
  QLineEdit* catalog = test::child<QLineEdit>(window(), "catalogEdit");
  EXPECT_EQ(catalog->text(), "0724384960650");
  EXPECT_TRUE(catalog->isEnabled());
  EXPECT_EQ(test::child<QLabel>(window(), "catalogLabel")->buddy(), catalog);

  // Only part of a number: the burn says so before anything starts.
  catalog->setFocus();
  catalog->selectAll();
  QTest::keyClicks(catalog, "123x");
  EXPECT_EQ(catalog->text(), "123");
  pressBurn();
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_EQ(Dialogs::shownMessages()[0], q(program->core().strings().text(TextId::CatalogNotValid, {"123"})));
  EXPECT_TRUE(writes().empty());
  // Cleared, the disc has none.
  catalog->selectAll();
  QTest::keyClick(catalog, Qt::Key_Delete);
  EXPECT_EQ(disc().catalog(), "");
  pressBurn();
  ASSERT_TRUE(waitForOk());
  const std::string toc = test::readFile(home.file("scorch.toc"));
  EXPECT_EQ(toc.find("CATALOG"), std::string::npos) << toc;
  EXPECT_NE(toc.find("TITLE \"My Compilation\" PERFORMER \"My Artist\""), std::string::npos) << toc;
}

// Pictures of the list being edited and of the track dialog, in English and German, for a
// person to look at: SCORCH_SCREENSHOT_DIR names the folder (run under Xvfb with a window
// manager, QT_QPA_PLATFORM=xcb).
TEST_F(ListEditGuiTest, DISABLED_ListEditScreenshots) {
  const QString folder = qEnvironmentVariable("SCORCH_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "SCORCH_SCREENSHOT_DIR names no folder";
  fs::create_directories(folder.toStdString());
  fs::copy(std::string(SCORCH_SOURCE_DIR) + "/Language", home.file("Language"),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const auto shot = [&](QWidget& w, const QString& name) {
    QTest::qWait(400);
    const QRect area = w.frameGeometry();
    EXPECT_TRUE(w.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(folder + "/" + name));
  };
  for (const auto& [language, suffix] : {std::pair{"English", "en"}, std::pair{"German", "de"}}) {
    program.reset();
    Dialogs::resetForTest();
    start("Language=" + std::string(language) + "\nLeft=40\nTop=40\nWidth=820\n");
    ASSERT_TRUE(dropFiles({sources->file("A.wav"), sources->file("B.flac")}));
    ASSERT_TRUE(dropFiles({sources->file("Album.cue")}));
    window().activateWindow();
    list->setFocus();
    list->setCurrentIndex(list->model()->index(1, TrackListModel::NameColumn));
    QTest::keyClick(list, Qt::Key_F2);
    QLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Harbour Lights (live)"));
    shot(window(), QStringLiteral("list-edit-%1-in-place.png").arg(suffix));
    QTest::keyClick(editor, Qt::Key_Return);
    TrackDialog* dialog = openDialog(3);
    fill(dialog, "songwriterEdit", "Ann Writer");
    fill(dialog, "composerEdit", "Bo Composer");
    fill(dialog, "isrcEdit", "GBAYE9900002");
    fill(dialog, "pauseEdit", "00:02:00");
    fill(dialog, "discMessageEdit", "Recorded live at the harbour");
    shot(*dialog, QStringLiteral("list-edit-%1-track-dialog.png").arg(suffix));
    QTest::mouseClick(test::child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
    shot(window(), QStringLiteral("list-edit-%1-edited.png").arg(suffix));
  }
}

}  // namespace
}  // namespace scorch
