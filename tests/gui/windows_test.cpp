// The windows beside the main window, built for real on the offscreen platform: their
// controls and start values, their texts taken from the string table when shown, the wait
// window around a long operation, and the About window.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/gui/aboutdialog.h"
#include "app/gui/waitwindow.h"
#include "burn/gui/progresswindow.h"
#include "cueeditor/gui/cueeditor.h"
#include "drive/gui/discinfodialog.h"
#include "drive/gui/erasedialog.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "settings/gui/settingsdialog.h"
#include "settings/model/stringtable.h"

namespace scorch {
namespace {

// A language in which string n reads "Ln", so every text shown can be traced to its entry
// and none can come from a built-in English literal.
StringTable tracedLanguage() {
  StringTable table;
  std::string file = "; traced language\r\n";
  for (int n = 0; n < StringTable::Count; ++n) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%03d L%d\r\n", n, n);
    file += entry;
  }
  table.LoadLanguageText(file);
  return table;
}

QString L(int n) { return QStringLiteral("L%1").arg(n); }

template <class W>
W* child(const QWidget& window, const char* name) {
  W* found = window.findChild<W*>(QLatin1String(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() : texts(tracedLanguage()) { Dialogs::resetForTest(); }

  void showAndWait(QWidget& w) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
  }

  StringTable texts;
  QWidget mainWindow;
};

TEST_F(WindowsTest, SettingsDialogHoldsItsSettingsAtTheirStartValues) {
  TfrmSettings dialog(texts, &mainWindow);
  // The holders the settings are bound to, reachable by name as well as by member.
  EXPECT_EQ(child<QComboBox>(dialog, "cmbxWriter"), dialog.cmbxWriter);
  EXPECT_EQ(child<QCheckBox>(dialog, "chckbxCDTEXT"), dialog.chckbxCDTEXT);
  EXPECT_EQ(child<QLineEdit>(dialog, "edtTemp"), dialog.edtTemp);
  EXPECT_EQ(child<QComboBox>(dialog, "cmbxLanguage"), dialog.cmbxLanguage);
  EXPECT_EQ(child<QCheckBox>(dialog, "chckbxAlbumAG"), dialog.chckbxAlbumAG);
  EXPECT_EQ(child<QLineEdit>(dialog, "edtTrackAG"), dialog.edtTrackAG);
  EXPECT_EQ(child<TUpDown>(dialog, "UpDownAlbumAG"), dialog.UpDownAlbumAG);
  EXPECT_EQ(child<QComboBox>(dialog, "cmbxTrackDither"), dialog.cmbxTrackDither);
  for (const char* name : {"btnOK", "btnDefault", "btnDefaultRG"}) child<QPushButton>(dialog, name);
  child<QToolButton>(dialog, "spdbtnSelect");

  EXPECT_TRUE(dialog.chckbxCDTEXT->isChecked());
  EXPECT_EQ(dialog.edtTemp->text().toStdString(), systemTempFolder());
  EXPECT_EQ(dialog.cmbxLanguage->count(), 1);
  EXPECT_EQ(dialog.cmbxLanguage->itemText(0), "English");
  EXPECT_EQ(dialog.cmbxLanguage->maxVisibleItems(), 14);
  EXPECT_FALSE(dialog.cmbxWriter->isEditable());

  const std::array<const char*, 9> names = {"lbldtAac", "lbldtApe", "lbldtFlac", "lbldtMp3", "lbldtMpc",
                                            "lbldtOfr", "lbldtOgg", "lbldtShn",  "lbldtWv"};
  const std::array<const char*, 9> defaults = {"faad -o %d %s",    "mac %s %d -d",     "flac -d -f -o %d %s",
                                               "lame --decode %s %d", "mpcdec %s %d", "ofr --decode %s --output %d",
                                               "oggdec -o %d %s",  "shorten -x %s %d", "wvunpack -y %s -o %d"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    QLineEdit* edit = child<QLineEdit>(dialog, names[i]);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit, dialog.decoderEdits()[i]);
    EXPECT_EQ(edit->text(), defaults[i]);
  }

  struct Group {
    QCheckBox* ag;
    QLineEdit* gain;
    TUpDown* upDown;
    QCheckBox* hl;
    QCheckBox* dither;
    QComboBox* ditherList;
  };
  for (const Group& g : {Group{dialog.chckbxAlbumAG, dialog.edtAlbumAG, dialog.UpDownAlbumAG, dialog.chckbxAlbumHL,
                               dialog.chckbxAlbumDither, dialog.cmbxAlbumDither},
                         Group{dialog.chckbxTrackAG, dialog.edtTrackAG, dialog.UpDownTrackAG, dialog.chckbxTrackHL,
                               dialog.chckbxTrackDither, dialog.cmbxTrackDither}}) {
    EXPECT_FALSE(g.ag->isChecked());
    EXPECT_EQ(g.gain->text(), "0.0");
    EXPECT_EQ(g.upDown->value(), 0);
    EXPECT_EQ(g.upDown->minimum(), -120);
    EXPECT_EQ(g.upDown->maximum(), 120);
    EXPECT_FALSE(g.hl->isChecked());
    EXPECT_TRUE(g.dither->isChecked());
    EXPECT_EQ(g.ditherList->count(), 4);
    EXPECT_EQ(g.ditherList->currentIndex(), 2);
  }
  EXPECT_EQ(dialog.edtAlbumAG->maxLength(), 5);
  EXPECT_EQ(dialog.edtTrackAG->maxLength(), QLineEdit().maxLength());  // no limit of its own
}

TEST_F(WindowsTest, SettingsDialogTakesItsTextsWhenShownAndKeepsTheDitherChoice) {
  TfrmSettings dialog(texts, &mainWindow);
  dialog.cmbxAlbumDither->setCurrentIndex(3);  // as loaded from the settings file
  dialog.cmbxTrackDither->setCurrentIndex(0);
  showAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), L(46));
  EXPECT_EQ(dialog.btnOK->text(), L(47));
  EXPECT_EQ(dialog.PageControl1->count(), 3);
  EXPECT_EQ(dialog.PageControl1->tabText(0), L(93));
  EXPECT_EQ(dialog.PageControl1->tabText(1), L(94));
  EXPECT_EQ(dialog.PageControl1->tabText(2), L(71));
  EXPECT_EQ(dialog.grpbxWriter->title(), L(50));
  EXPECT_EQ(dialog.grpbxTemp->title(), L(51));
  EXPECT_EQ(dialog.grpbxLanguage->title(), L(52));
  EXPECT_EQ(dialog.chckbxCDTEXT->text(), L(108));
  EXPECT_EQ(dialog.btnDefault->text(), L(49));
  EXPECT_EQ(dialog.btnDefaultRG->text(), L(49));
  EXPECT_EQ(dialog.grpbxRGAlbum->title(), L(73));
  EXPECT_EQ(dialog.grpbxRGTrack->title(), L(74));
  for (QCheckBox* box : {dialog.chckbxAlbumAG, dialog.chckbxTrackAG}) EXPECT_EQ(box->text(), L(95));
  for (QCheckBox* box : {dialog.chckbxAlbumHL, dialog.chckbxTrackHL}) EXPECT_EQ(box->text(), L(96));
  for (QCheckBox* box : {dialog.chckbxAlbumDither, dialog.chckbxTrackDither}) EXPECT_EQ(box->text(), L(97));
  for (QComboBox* list : {dialog.cmbxAlbumDither, dialog.cmbxTrackDither}) {
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->itemText(i), L(98 + i));
  }
  EXPECT_EQ(dialog.cmbxAlbumDither->currentIndex(), 3);
  EXPECT_EQ(dialog.cmbxTrackDither->currentIndex(), 0);
  // The fixed decoder labels are not translated.
  EXPECT_EQ(child<QLabel>(dialog, "lblWv")->text(), ".wv");
  // OK only closes.
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowsTest, UpDownStepsWithinItsRange) {
  TfrmSettings dialog(texts);
  TUpDown* upDown = dialog.UpDownAlbumAG;
  QSignalSpy clicks(upDown, &TUpDown::clicked);
  upDown->setValue(119);
  QTest::mouseClick(upDown->upButton(), Qt::LeftButton);
  QTest::mouseClick(upDown->upButton(), Qt::LeftButton);
  EXPECT_EQ(upDown->value(), 120);
  EXPECT_EQ(clicks.count(), 2);
  upDown->setValue(-500);
  EXPECT_EQ(upDown->value(), -120);
  QTest::mouseClick(upDown->downButton(), Qt::LeftButton);
  EXPECT_EQ(upDown->value(), -120);
  QTest::mouseClick(upDown->upButton(), Qt::LeftButton);
  EXPECT_EQ(upDown->value(), -119);
}

TEST_F(WindowsTest, TempChooserShowsFoldersOnly) {
  TfrmTemp chooser(texts, &mainWindow);
  showAndWait(chooser);
  EXPECT_EQ(chooser.windowTitle(), L(60));
  EXPECT_EQ(chooser.btnOK->text(), L(47));
  ASSERT_EQ(child<QTreeView>(chooser, "shltrvwTemp"), chooser.shltrvwTemp);
  EXPECT_EQ(chooser.shltrvwTemp->model(), chooser.folderModel);
  const QDir::Filters filter = chooser.folderModel->filter();
  EXPECT_TRUE(filter.testFlag(QDir::AllDirs));
  EXPECT_FALSE(filter.testFlag(QDir::Files));
  EXPECT_EQ(chooser.folderModel->rootPath(), QString());
}

TEST_F(WindowsTest, EraseDialogQuickEraseStartsCheckedAndTextsComeFromTheTable) {
  TfrmErase dialog(texts, &mainWindow);
  EXPECT_EQ(child<QCheckBox>(dialog, "chckbxQuickErase"), dialog.chckbxQuickErase);
  EXPECT_TRUE(dialog.chckbxQuickErase->isChecked());
  EXPECT_EQ(child<QPlainTextEdit>(dialog, "memoErase"), dialog.memoErase);
  EXPECT_TRUE(dialog.memoErase->isReadOnly());
  child<QLabel>(dialog, "lblErase");
  showAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), L(55));
  EXPECT_EQ(dialog.lblErase->text(), L(56));
  EXPECT_EQ(dialog.chckbxQuickErase->text(), L(57));
  EXPECT_EQ(child<QPushButton>(dialog, "btnErase")->text(), L(58));
  EXPECT_EQ(child<QPushButton>(dialog, "btnNoErase")->text(), L(59));
  QTest::mouseClick(dialog.btnNoErase, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowsTest, DiscInfoDialogTextsAndReadOnlyReport) {
  TfrmDiscInfo dialog(texts, &mainWindow);
  EXPECT_EQ(child<QPlainTextEdit>(dialog, "memoDiscInfo"), dialog.memoDiscInfo);
  EXPECT_TRUE(dialog.memoDiscInfo->isReadOnly());
  EXPECT_TRUE(dialog.memoDiscInfo->toPlainText().isEmpty());
  showAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), L(54));
  EXPECT_EQ(child<QPushButton>(dialog, "btnOK")->text(), L(47));
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowsTest, CueEditorStartsWithNoSheetAndItsStoredOptions) {
  TfrmVIDuzuri editor(texts);
  EXPECT_EQ(editor.minimumSize(), QSize(460, 539));
  EXPECT_EQ(editor.size(), QSize(460, 539));
  EXPECT_EQ(editor.windowTitle(), "VIDuzuri");
  EXPECT_EQ(child<QCheckBox>(editor, "chckbx1Replace"), editor.chckbx1Replace);
  EXPECT_EQ(child<QLineEdit>(editor, "edt1From"), editor.edt1From);
  EXPECT_EQ(child<QLineEdit>(editor, "edt1To"), editor.edt1To);
  EXPECT_EQ(child<QCheckBox>(editor, "chckbx1Case"), editor.chckbx1Case);
  EXPECT_EQ(child<QCheckBox>(editor, "chckbx2Paths"), editor.chckbx2Paths);
  for (QCheckBox* box : {editor.chckbx1Replace, editor.chckbx1Case, editor.chckbx2Paths}) EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(editor.edt1From->text(), ".wav");
  EXPECT_EQ(editor.edt1To->text(), ".mpc");
  EXPECT_TRUE(child<QToolButton>(editor, "tlbtn1Open")->isEnabled());
  for (const char* name : {"tlbtn2Save", "tlbtn2Split", "tlbtn3Undo"}) {
    QToolButton* button = child<QToolButton>(editor, name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << name;
  }
  QPlainTextEdit* memo = child<QPlainTextEdit>(editor, "memoVIDuzuri");
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->isEnabled());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(child<QLineEdit>(editor, "lbldtCUEFile")->isReadOnly());
  EXPECT_EQ(editor.StatusBarPanel1->width(), 120);

  showAndWait(editor);
  EXPECT_EQ(editor.windowTitle(), "VIDuzuri");  // a design caption, not translated
  EXPECT_EQ(editor.lblCUEFile->text(), L(81));
  EXPECT_EQ(editor.lbldtCUEFile->text(), L(82));
  EXPECT_EQ(editor.grpbxVIDuzuri->title(), L(83));
  EXPECT_EQ(editor.chckbx1Replace->text(), L(84));
  EXPECT_EQ(editor.chckbx1Case->text(), L(85));
  EXPECT_EQ(editor.chckbx2Paths->text(), L(86));
  EXPECT_EQ(editor.tlbtn1Open->toolTip(), L(78));
  EXPECT_EQ(editor.tlbtn2Save->toolTip(), L(79));
  EXPECT_EQ(editor.tlbtn2Split->toolTip(), L(102));
  EXPECT_EQ(editor.tlbtn3Undo->toolTip(), L(80));
  EXPECT_EQ(child<QPushButton>(editor, "btbtnGo")->toolTip(), L(87));
  EXPECT_EQ(child<QLabel>(editor, "lbl1Arrow")->text(), "->");
  // The window can be made larger but not smaller.
  editor.resize(300, 300);
  EXPECT_EQ(editor.size(), QSize(460, 539));
  editor.resize(700, 800);
  EXPECT_EQ(editor.size(), QSize(700, 800));
}

TEST_F(WindowsTest, ProgressWindowStartsIdle) {
  mainWindow.setGeometry(100, 100, 452, 514);
  TfrmProgress progress(texts, &mainWindow);
  for (const char* name : {"lbl1", "lbl2", "lblEstimatedTime2", "lblElapsedTime2", "lblRemainingTime2"})
    child<QLabel>(progress, name);
  EXPECT_EQ(child<QTimer>(progress, "TimerScorching"), progress.TimerScorching);
  EXPECT_FALSE(progress.TimerScorching->isActive());
  EXPECT_EQ(progress.TimerScorching->interval(), 1000);
  EXPECT_EQ(child<QProgressBar>(progress, "GaugeScorching")->value(), 0);
  EXPECT_TRUE(child<QPlainTextEdit>(progress, "memoProgress")->isReadOnly());
  EXPECT_TRUE(progress.lblElapsedTime2->alignment().testFlag(Qt::AlignRight));
  EXPECT_TRUE(progress.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

  showAndWait(progress);
  EXPECT_EQ(progress.windowTitle(), L(53));
  EXPECT_EQ(child<QPushButton>(progress, "btnOK")->text(), L(47));
  EXPECT_EQ(progress.lblEstimatedTime->text(), L(66));
  EXPECT_EQ(progress.lblElapsedTime->text(), L(67));
  EXPECT_EQ(progress.lblRemainingTime->text(), L(68));
  EXPECT_LE((progress.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2);
  // Fixed size.
  EXPECT_EQ(progress.minimumSize(), progress.maximumSize());
}

TEST_F(WindowsTest, WaitWindowCoversALongOperation) {
  mainWindow.setGeometry(200, 150, 452, 514);
  showAndWait(mainWindow);
  TfrmWait wait(texts, &mainWindow);
  EXPECT_EQ(wait.size(), QSize(280, 44));
  EXPECT_TRUE(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(wait.isVisible());

  bool ran = false;
  wait.RunWithWait([&] {
    ran = true;
    EXPECT_TRUE(wait.isVisible());
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(wait.message(), L(35));
    EXPECT_EQ(child<QLabel>(wait, "Panel1")->text(), L(35));
    EXPECT_LE((wait.geometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 1);
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(WindowsTest, WaitWindowRestoresTheMainWindowWhenTheOperationFails) {
  showAndWait(mainWindow);
  TfrmWait wait(texts, &mainWindow);
  EXPECT_THROW(wait.RunWithWait([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(WindowsTest, AboutWindowShowsNameVersionTextsAndClosesOnItsButton) {
  TfrmAbout about(texts, &mainWindow);
  EXPECT_TRUE(about.isModal());
  about.open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_EQ(about.windowTitle(), L(61));
  EXPECT_EQ(about.lblLine1->text(), L(62));
  EXPECT_EQ(about.lblLine2->text(), L(63));
  EXPECT_EQ(about.btnOK->text(), L(64));
  EXPECT_EQ(about.lblName->text(), "Scorch");
  EXPECT_FALSE(TfrmAbout::versionText().isEmpty());
  EXPECT_TRUE(about.lblVersion->text().contains(TfrmAbout::versionText()));
  for (QLabel* link : {about.lblLink1, about.lblLink2}) {
    EXPECT_TRUE(link->text().contains("href=\"https://")) << link->text().toStdString();
    EXPECT_TRUE(link->openExternalLinks());
  }
  QTest::mouseClick(about.btnOK, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace scorch
