// The track list's commands driven through the widgets: the popup menu, the keys, drags of
// rows, Play and Copy List.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <filesystem>

#include "app/core/programcore.h"
#include "app/gui/mainwindow.h"
#include "app/gui/tracklistview.h"
#include "platform/gui/dialogs.h"
#include "tests/gui/guisupport.h"
#include "tests/support/testsupport.h"
#include "texts/model/textid.h"

namespace scorch {
namespace {

class ListGuiTest : public ::testing::Test {
 protected:
  ListGuiTest() {
    qputenv("SCORCH_HOME", QByteArray::fromStdString(dir.path()));
    Dialogs::resetForTest();
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    list = test::child<TrackListView>(window, "trackList");
  }
  ~ListGuiTest() override { qunsetenv("SCORCH_HOME"); }

  std::string wav(const std::string& name, double seconds) {
    const std::string path = dir.file(name);
    test::writeSilentWav(path, 2, static_cast<std::uint32_t>(seconds * 176400));
    return path;
  }

  void dropFiles(const std::vector<std::string>& paths) { test::dropLocalFiles(list->viewport(), paths); }

  // A cue sheet of two tracks "A" and "B", 5 seconds each, in one 10-second file.
  void dropSheet() {
    wav("sheet.wav", 10);
    const std::string cue = dir.file("sheet.cue");
    test::writeFile(cue,
                    "FILE \"sheet.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"A\"\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 AUDIO\n    TITLE \"B\"\n    INDEX 01 00:05:00\n");
    dropFiles({cue});
  }

  // Five tracks "1" to "5" of 1 to 5 seconds.
  void dropFive() {
    std::vector<std::string> paths;
    for (int n = 1; n <= 5; ++n) paths.push_back(wav(std::to_string(n) + ".wav", n));
    dropFiles(paths);
    ASSERT_EQ(list->model()->rowCount(), 5);
  }

  bool sendDrop(const QMimeData* mime, QPoint pos) {
    QDragEnterEvent enter(pos, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(pos, Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(QPointF(pos), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    return drop.isAccepted();
  }

  QPoint rowPoint(int row) { return list->visualRect(list->model()->index(row, 0)).center(); }

  void selectRows(std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(r));
  }

  // Drags the selected rows onto a row (or below the last one) as the list itself would.
  bool dragSelectionTo(QPoint pos) {
    std::vector<int> rows = list->selectedRows();
    for (int& r : rows) ++r;
    std::unique_ptr<QMimeData> mime(rowsMimeData(rows));
    return sendDrop(mime.get(), pos);
  }

  QString names() const {
    QString out;
    for (int i = 0; i < list->model()->rowCount(); ++i) out += test::cellText(list, i, 1);
    return out;
  }

  // Opens the popup menu over the list and chooses an entry with the mouse.
  bool chooseFromMenu(QAction* action) {
    const QPoint pos = list->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(list->viewport(), &event);
    QMenu* menu = test::child<QMenu>(window, "listMenu");
    if (!QTest::qWaitForWindowExposed(menu)) return false;
    const bool enabled = action->isEnabled();
    if (enabled)
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
    else
      menu->close();
    return enabled;
  }

  test::ScratchDir dir;
  ProgramCore core;
  MainWindow window{core};
  TrackListView* list = nullptr;
};

TEST_F(ListGuiTest, MenuDeleteOfRowsTwoAndFour) {
  dropFive();
  selectRows({1, 3});
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "deleteAction")));
  EXPECT_EQ(names(), "135");
  EXPECT_EQ(test::cellText(list, 2, 0), "03");
  EXPECT_EQ(core.disc().track(2 - 1).title, "3");
  EXPECT_EQ(core.disc().trackCount(), 3);
  EXPECT_EQ(test::child<QLabel>(window, "lengthLabel")->text(), "00:09");
}

TEST_F(ListGuiTest, MenuEntriesFollowSelectionAndRows) {
  EXPECT_FALSE(test::child<QAction>(window, "selectAllAction")->isEnabled());
  EXPECT_FALSE(test::child<QAction>(window, "copyListAction")->isEnabled());
  dropFive();
  EXPECT_TRUE(test::child<QAction>(window, "selectAllAction")->isEnabled());
  EXPECT_TRUE(test::child<QAction>(window, "copyListAction")->isEnabled());
  list->clearSelection();
  EXPECT_FALSE(chooseFromMenu(test::child<QAction>(window, "playAction")));
  EXPECT_FALSE(test::child<QAction>(window, "deleteAction")->isEnabled());
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "selectAllAction")));
  EXPECT_EQ(list->selectedRows().size(), 5u);
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "deleteAction")));
  // Deleting every row ran Clear.
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_FALSE(test::child<QPushButton>(window, "burnButton")->isEnabled());
  EXPECT_FALSE(test::child<QAction>(window, "selectAllAction")->isEnabled());
  EXPECT_FALSE(test::child<QAction>(window, "copyListAction")->isEnabled());
  EXPECT_EQ(test::child<QLabel>(window, "lengthLabel")->text(), "00:00");
}

TEST_F(ListGuiTest, DeleteKeysAndCueSheetTracks) {
  dropFive();
  selectRows({0});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(names(), "2345");
  selectRows({0});
  QTest::keyClick(list, Qt::Key_Backspace);
  EXPECT_EQ(names(), "345");
  selectRows({0});
  QTest::keyClick(list, Qt::Key_Period, Qt::KeypadModifier);
  EXPECT_EQ(names(), "45");
  selectRows({0});
  QTest::keyClick(list, Qt::Key_X);
  EXPECT_EQ(names(), "45");

  // The keys delete no track of a cue sheet (and say why); they still delete the others,
  // and the menu's Delete removes a sheet's tracks too.
  dropSheet();
  ASSERT_EQ(names(), "45AB");
  const QString why = QString::fromStdString(core.strings().text(TextId::OrderFixed));
  selectRows({2});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(names(), "45AB");
  EXPECT_EQ(Dialogs::shownMessages(), QStringList{why});
  selectRows({0});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(names(), "5AB");
  selectRows({1});
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "deleteAction")));
  EXPECT_EQ(names(), "5B");
}

TEST_F(ListGuiTest, DraggingRows) {
  dropFive();
  selectRows({3, 4});
  ASSERT_TRUE(dragSelectionTo(rowPoint(1)));
  EXPECT_EQ(names(), "14523");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(test::cellText(list, i, 0).toInt(), i + 1);
    EXPECT_EQ(QString::fromStdString(core.disc().track(i + 1 - 1).title), test::cellText(list, i, 1));
  }
  selectRows({0, 1});
  ASSERT_TRUE(dragSelectionTo(rowPoint(3)));
  EXPECT_EQ(names(), "52143");
  // Below the last row.
  selectRows({1});
  ASSERT_TRUE(dragSelectionTo(QPoint(5, list->viewport()->height() - 3)));
  EXPECT_EQ(names(), "51432");
  EXPECT_FALSE(core.disc().reburnReady());
  EXPECT_EQ(test::child<QLabel>(window, "lengthLabel")->text(), "00:15");
}

TEST_F(ListGuiTest, PlayWritesSelectedFilesInListOrder) {
  dropFive();
  selectRows({2, 0});
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "playAction")));
  const std::string m3u = dir.file("scorch.m3u");
  EXPECT_EQ(test::readFile(m3u), dir.file("1.wav") + "\r\n" + dir.file("3.wav") + "\r\n");
  ASSERT_EQ(Dialogs::openedFiles().size(), 1);
  EXPECT_EQ(Dialogs::openedFiles().front().toStdString(), m3u);
  // A double click plays as well.
  selectRows({4});
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowPoint(4));
  EXPECT_EQ(test::readFile(m3u), dir.file("5.wav") + "\r\n");
}

TEST_F(ListGuiTest, PlayThatCannotWriteItsListShowsTheErrorAndOpensNothing) {
  dropFive();
  // A folder where the list file should go: the write fails whoever runs the test.
  std::filesystem::create_directory(dir.file("scorch.m3u"));
  selectRows({0});
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "playAction")));
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(Dialogs::shownMessages().front().contains("scorch.m3u"));
  EXPECT_TRUE(Dialogs::openedFiles().isEmpty());
}

// A cue sheet's tracks keep their order together and move as one; every other track moves
// freely around them. Move Up and Move Down are offered exactly when they move something.
TEST_F(ListGuiTest, CueSheetTracksMoveTogetherAroundTheOthers) {
  dropFive();
  dropSheet();
  ASSERT_EQ(names(), "12345AB");
  Dialogs::resetForTest();
  const QString why = QString::fromStdString(core.strings().text(TextId::OrderFixed));
  QAction* up = test::child<QAction>(window, "moveUpAction");
  QAction* down = test::child<QAction>(window, "moveDownAction");
  list->setFocus();
  EXPECT_TRUE(list->dragEnabled());

  // A loose track dropped onto a sheet's track goes after the sheet (moving down) ...
  selectRows({0});
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  ASSERT_TRUE(dragSelectionTo(rowPoint(5)));
  EXPECT_EQ(names(), "2345AB1");
  // ... and before it (moving up).
  selectRows({6});
  ASSERT_TRUE(dragSelectionTo(rowPoint(5)));
  EXPECT_EQ(names(), "23451AB");

  // One of the sheet's tracks takes the whole sheet along, one place at a time, past the
  // neighbouring track.
  selectRows({6});
  EXPECT_TRUE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());  // the sheet ends the list
  QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(names(), "2345AB1");
  EXPECT_EQ(list->selectedRows(), (std::vector<int>{4, 5}));
  ASSERT_TRUE(chooseFromMenu(down));
  EXPECT_EQ(names(), "23451AB");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(test::cellText(list, i, 0).toInt(), i + 1);

  // A drag within the sheet moves nothing, and says why.
  selectRows({6});
  ASSERT_TRUE(dragSelectionTo(rowPoint(5)));
  EXPECT_EQ(names(), "23451AB");
  EXPECT_EQ(Dialogs::shownMessages(), QStringList{why});

  // The sheet's tracks still point into their file as before.
  const Disc& d = core.disc();
  EXPECT_EQ(d.track(5).pieces.front().start, Frames(0));
  EXPECT_EQ(d.track(6).pieces.front().start, Frames(5 * 75));
  EXPECT_EQ(test::child<QLabel>(window, "lengthLabel")->text(), "00:25");

  // A list that is one cue sheet alone: nothing can move, and a drag says why.
  QTest::mouseClick(test::child<QPushButton>(window, "clearButton"), Qt::LeftButton);
  dropSheet();
  EXPECT_FALSE(list->dragEnabled());
  selectRows({0});
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());
  const QPoint from = rowPoint(0);
  const QPoint to = rowPoint(1);
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), list->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_EQ(names(), "AB");
  EXPECT_EQ(Dialogs::shownMessages(), (QStringList{why, why}));
}

// Move Up and Move Down (Ctrl+Up, Ctrl+Down, or the list menu) move the selection one row
// as a drag onto that row would, and keep it selected there.
TEST_F(ListGuiTest, MoveUpAndDownByKeysAndMenu) {
  dropFive();
  list->setFocus();
  selectRows({2});
  QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(names(), "13245");
  EXPECT_EQ(list->selectedRows(), std::vector<int>{1});
  QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(names(), "31245");
  QTest::keyClick(list, Qt::Key_Up, Qt::ControlModifier);  // already at the top
  EXPECT_EQ(names(), "31245");
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(names(), "13245");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(test::cellText(list, i, 0).toInt(), i + 1);

  // Two rows at once, through the menu.
  selectRows({3, 4});
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "moveUpAction")));
  EXPECT_EQ(names(), "13452");
  EXPECT_EQ(list->selectedRows(), (std::vector<int>{2, 3}));
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "moveDownAction")));
  EXPECT_EQ(names(), "13245");
  EXPECT_EQ(list->selectedRows(), (std::vector<int>{3, 4}));
  QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);  // already at the bottom
  EXPECT_EQ(names(), "13245");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(QString::fromStdString(core.disc().track(i).title), test::cellText(list, i, 1));
  EXPECT_FALSE(core.disc().reburnReady());
  EXPECT_EQ(test::child<QLabel>(window, "lengthLabel")->text(), "00:15");
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

// Play with no program set for play lists says so and names the play list.
TEST_F(ListGuiTest, PlayWithNoPlayerSaysSoAndNamesTheList) {
  dropFive();
  Dialogs::setDesktopOpens(false);
  selectRows({0});
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "playAction")));
  ASSERT_EQ(Dialogs::shownMessages().size(), 1);
  EXPECT_TRUE(
      Dialogs::shownMessages().front().startsWith(QString::fromStdString(core.strings().text(TextId::NoPlayer))));
  EXPECT_TRUE(Dialogs::shownMessages().front().endsWith(QString::fromStdString(dir.file("scorch.m3u"))));
  EXPECT_EQ(test::readFile(dir.file("scorch.m3u")), dir.file("1.wav") + "\r\n");
}

TEST_F(ListGuiTest, CopyListToClipboard) {
  const std::vector<std::string> paths = {wav("01 - Band - One.wav", 1), wav("Two.wav", 2)};
  dropFiles(paths);
  QTest::keyClicks(test::child<QLineEdit>(window, "titleEdit"), "Album");
  ASSERT_TRUE(chooseFromMenu(test::child<QAction>(window, "copyListAction")));
  EXPECT_EQ(QApplication::clipboard()->text(),
            "Artist: Band\nTitle: Album\n==========================================\n"
            "01 - Band - One\n02 -  - Two\n");
  // Ctrl+C on the list does the same; in the edit it copies the edit's text.
  QApplication::clipboard()->clear();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Artist: Band"));
}

}  // namespace
}  // namespace scorch
