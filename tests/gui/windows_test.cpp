// The windows beside the main window, built for real on the offscreen platform: their
// controls and start values, their texts taken from the string table when shown, the wait
// window around a long operation, and the About window.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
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

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/gui/aboutdialog.h"
#include "burn/gui/progresswindow.h"
#include "cueeditor/gui/cueeditor.h"
#include "drive/gui/discinfodialog.h"
#include "drive/gui/erasedialog.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/waitwindow.h"
#include "settings/gui/settingsdialog.h"
#include "tests/gui/guisupport.h"
#include "texts/model/stringtable.h"

namespace scorch {
namespace {

// A language in which string n reads "Ln", so every text shown can be traced to its entry
// and none can come from a built-in English literal.
StringTable tracedLanguage() {
  StringTable table;
  std::string file = "; traced language\r\n";
  for (int n = 0; n < StringTable::kTextCount; ++n) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%03d L%d\r\n", n, n);
    file += entry;
  }
  table.loadLanguageText(file);
  return table;
}

QString tracedText(int n) { return QStringLiteral("L%1").arg(n); }

using test::child;

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() : texts(tracedLanguage()) { Dialogs::resetForTest(); }

  void showAndWait(QWidget& w) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
  }

  StringTable texts;
  SettingsModel settings{systemTempFolder()};
  QWidget mainWindow;
};

TEST_F(WindowsTest, SettingsDialogHoldsItsSettingsAtTheirStartValues) {
  SettingsDialog dialog(texts, settings, &mainWindow);
  // The controls that show the settings, reachable by name.
  child<QComboBox>(dialog, "writerBox");
  child<QCheckBox>(dialog, "cdTextBox");
  child<QLineEdit>(dialog, "tempFolderEdit");
  child<QComboBox>(dialog, "languageBox");
  child<QCheckBox>(dialog, "albumGainBox");
  child<QLineEdit>(dialog, "trackGainEdit");
  child<GainSpinner>(dialog, "albumGainSpinner");
  child<QComboBox>(dialog, "trackDitherTypeBox");
  for (const char* name : {"okButton", "defaultDecodersButton", "defaultGainButton"}) child<QPushButton>(dialog, name);
  child<QToolButton>(dialog, "tempFolderButton");

  EXPECT_TRUE(child<QCheckBox>(dialog, "cdTextBox")->isChecked());
  EXPECT_EQ(child<QLineEdit>(dialog, "tempFolderEdit")->text().toStdString(), systemTempFolder());
  EXPECT_EQ(child<QComboBox>(dialog, "languageBox")->count(), 1);
  EXPECT_EQ(child<QComboBox>(dialog, "languageBox")->itemText(0), "English");
  EXPECT_EQ(child<QComboBox>(dialog, "languageBox")->maxVisibleItems(), 14);
  EXPECT_FALSE(child<QComboBox>(dialog, "writerBox")->isEditable());

  // Every decoder Debian ships for its files by default; ffmpeg where Debian has no program
  // of the format's own (Monkey's Audio, Shorten) or faad cannot decode (ALAC).
  const char* const ffmpeg =
      "ffmpeg -nostdin -v error -i file:%s -map 0:a:0 -c:a pcm_s32le -rf64 auto -f wav -y file:%d";
  const std::array<std::pair<const char*, const char*>, 12> defaults = {{
      {"aacDecoderEdit", "faad -o %d %s"},
      {"apeDecoderEdit", ffmpeg},
      {"flacDecoderEdit", "flac -d -f -o %d %s"},
      {"mp3DecoderEdit", "lame --decode %s %d"},
      {"mpcDecoderEdit", "mpcdec %s %d"},
      {"ofrDecoderEdit", "ofr --decode %s --output %d"},
      {"oggDecoderEdit", "oggdec -o %d %s"},
      {"shnDecoderEdit", ffmpeg},
      {"wvDecoderEdit", "wvunpack -y %s -o %d"},
      {"opusDecoderEdit", "opusdec --quiet --rate 48000 %s %d"},
      {"alacDecoderEdit", ffmpeg},
      {"otherDecoderEdit", ffmpeg},
  }};
  for (const auto& [name, value] : defaults) {
    SCOPED_TRACE(name);
    EXPECT_EQ(child<QLineEdit>(dialog, name)->text(), value);
  }

  struct Group {
    QCheckBox* gainBox;
    QLineEdit* gain;
    GainSpinner* upDown;
    QCheckBox* limiter;
    QCheckBox* dither;
    QComboBox* ditherList;
  };
  for (const Group& g :
       {Group{child<QCheckBox>(dialog, "albumGainBox"), child<QLineEdit>(dialog, "albumGainEdit"),
              child<GainSpinner>(dialog, "albumGainSpinner"), child<QCheckBox>(dialog, "albumLimiterBox"),
              child<QCheckBox>(dialog, "albumDitherBox"), child<QComboBox>(dialog, "albumDitherTypeBox")},
        Group{child<QCheckBox>(dialog, "trackGainBox"), child<QLineEdit>(dialog, "trackGainEdit"),
              child<GainSpinner>(dialog, "trackGainSpinner"), child<QCheckBox>(dialog, "trackLimiterBox"),
              child<QCheckBox>(dialog, "trackDitherBox"), child<QComboBox>(dialog, "trackDitherTypeBox")}}) {
    EXPECT_FALSE(g.gainBox->isChecked());
    EXPECT_EQ(g.gain->text(), "0.0");
    EXPECT_EQ(g.upDown->value(), 0);
    EXPECT_EQ(g.upDown->minimum(), -120);
    EXPECT_EQ(g.upDown->maximum(), 120);
    EXPECT_FALSE(g.limiter->isChecked());
    EXPECT_TRUE(g.dither->isChecked());
    EXPECT_EQ(g.ditherList->count(), 4);
    EXPECT_EQ(g.ditherList->currentIndex(), 2);
  }
  EXPECT_EQ(child<QLineEdit>(dialog, "albumGainEdit")->maxLength(), 5);
  EXPECT_EQ(child<QLineEdit>(dialog, "trackGainEdit")->maxLength(), QLineEdit().maxLength());  // no limit of its own
}

TEST_F(WindowsTest, SettingsDialogTakesItsTextsWhenShownAndKeepsTheDitherChoice) {
  SettingsDialog dialog(texts, settings, &mainWindow);
  settings.set(&Settings::albumDitherType, 3);  // as loaded from the settings file
  settings.set(&Settings::trackDitherType, 0);
  showAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), tracedText(46));
  EXPECT_EQ(child<QPushButton>(dialog, "okButton")->text(), tracedText(47));
  EXPECT_EQ(child<QTabWidget>(dialog, "pages")->count(), 3);
  EXPECT_EQ(child<QTabWidget>(dialog, "pages")->tabText(0), tracedText(93));
  EXPECT_EQ(child<QTabWidget>(dialog, "pages")->tabText(1), tracedText(94));
  EXPECT_EQ(child<QTabWidget>(dialog, "pages")->tabText(2), tracedText(71));
  EXPECT_EQ(child<QGroupBox>(dialog, "writerGroup")->title(), tracedText(50));
  EXPECT_EQ(child<QGroupBox>(dialog, "tempFolderGroup")->title(), tracedText(51));
  EXPECT_EQ(child<QGroupBox>(dialog, "languageGroup")->title(), tracedText(52));
  EXPECT_EQ(child<QCheckBox>(dialog, "cdTextBox")->text(), tracedText(108));
  EXPECT_EQ(child<QPushButton>(dialog, "defaultDecodersButton")->text(), tracedText(49));
  EXPECT_EQ(child<QPushButton>(dialog, "defaultGainButton")->text(), tracedText(49));
  EXPECT_EQ(child<QGroupBox>(dialog, "albumGainGroup")->title(), tracedText(73));
  EXPECT_EQ(child<QGroupBox>(dialog, "trackGainGroup")->title(), tracedText(74));
  for (QCheckBox* box : {child<QCheckBox>(dialog, "albumGainBox"), child<QCheckBox>(dialog, "trackGainBox")})
    EXPECT_EQ(box->text(), tracedText(95));
  for (QCheckBox* box : {child<QCheckBox>(dialog, "albumLimiterBox"), child<QCheckBox>(dialog, "trackLimiterBox")})
    EXPECT_EQ(box->text(), tracedText(96));
  for (QCheckBox* box : {child<QCheckBox>(dialog, "albumDitherBox"), child<QCheckBox>(dialog, "trackDitherBox")})
    EXPECT_EQ(box->text(), tracedText(97));
  for (QComboBox* list :
       {child<QComboBox>(dialog, "albumDitherTypeBox"), child<QComboBox>(dialog, "trackDitherTypeBox")}) {
    ASSERT_EQ(list->count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->itemText(i), tracedText(98 + i));
  }
  EXPECT_EQ(child<QComboBox>(dialog, "albumDitherTypeBox")->currentIndex(), 3);
  EXPECT_EQ(child<QComboBox>(dialog, "trackDitherTypeBox")->currentIndex(), 0);
  // Each decoder is labelled with the name of its files, in the language, and their extensions.
  EXPECT_EQ(child<QLabel>(dialog, "wvDecoderLabel")->text(),
            tracedText(static_cast<int>(TextId::DecoderNameWv)) + " (.wv)");
  EXPECT_EQ(child<QLabel>(dialog, "alacDecoderLabel")->text(), tracedText(static_cast<int>(TextId::DecoderNameAlac)));
  EXPECT_EQ(child<QLabel>(dialog, "decodersHint")->text(), tracedText(static_cast<int>(TextId::DecodersPageHint)));
  // OK only closes.
  QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowsTest, UpDownStepsWithinItsRange) {
  SettingsDialog dialog(texts, settings);
  GainSpinner* upDown = child<GainSpinner>(dialog, "albumGainSpinner");
  child<QCheckBox>(dialog, "albumGainBox")->setChecked(true);  // the arrows work while additional gain is on
  QSignalSpy clicks(upDown, &GainSpinner::clicked);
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
  TempFolderDialog chooser(texts, &mainWindow);
  showAndWait(chooser);
  EXPECT_EQ(chooser.windowTitle(), tracedText(60));
  EXPECT_EQ(child<QPushButton>(chooser, "okButton")->text(), tracedText(47));
  EXPECT_EQ(child<QTreeView>(chooser, "folderTree")->model(), child<QFileSystemModel>(chooser, "folderModel"));
  const QDir::Filters filter = child<QFileSystemModel>(chooser, "folderModel")->filter();
  EXPECT_TRUE(filter.testFlag(QDir::AllDirs));
  EXPECT_FALSE(filter.testFlag(QDir::Files));
  EXPECT_EQ(child<QFileSystemModel>(chooser, "folderModel")->rootPath(), QString());
}

TEST_F(WindowsTest, EraseDialogQuickEraseStartsCheckedAndTextsComeFromTheTable) {
  EraseDialog dialog(texts, settings, &mainWindow);
  child<QCheckBox>(dialog, "quickEraseBox");
  EXPECT_TRUE(child<QCheckBox>(dialog, "quickEraseBox")->isChecked());
  child<QPlainTextEdit>(dialog, "log");
  EXPECT_TRUE(child<QPlainTextEdit>(dialog, "log")->isReadOnly());
  child<QLabel>(dialog, "questionLabel");
  showAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), tracedText(55));
  EXPECT_EQ(child<QLabel>(dialog, "questionLabel")->text(), tracedText(56));
  EXPECT_EQ(child<QCheckBox>(dialog, "quickEraseBox")->text(), tracedText(57));
  EXPECT_EQ(child<QPushButton>(dialog, "eraseButton")->text(), tracedText(58));
  EXPECT_EQ(child<QPushButton>(dialog, "cancelButton")->text(), tracedText(59));
  QTest::mouseClick(child<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowsTest, DiscInfoDialogTextsAndReadOnlyReport) {
  DiscInfoDialog dialog(texts, &mainWindow);
  child<QPlainTextEdit>(dialog, "infoView");
  EXPECT_TRUE(child<QPlainTextEdit>(dialog, "infoView")->isReadOnly());
  EXPECT_TRUE(child<QPlainTextEdit>(dialog, "infoView")->toPlainText().isEmpty());
  showAndWait(dialog);
  EXPECT_EQ(dialog.windowTitle(), tracedText(54));
  EXPECT_EQ(child<QPushButton>(dialog, "okButton")->text(), tracedText(47));
  QTest::mouseClick(child<QPushButton>(dialog, "okButton"), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowsTest, CueEditorStartsWithNoSheetAndItsStoredOptions) {
  CueEditorWindow editor(texts, settings);
  EXPECT_EQ(editor.minimumSize(), QSize(460, 539));
  EXPECT_EQ(editor.size(), QSize(460, 539));
  EXPECT_EQ(editor.windowTitle(), "VIDuzuri");
  child<QCheckBox>(editor, "replaceBox");
  child<QLineEdit>(editor, "replaceFromEdit");
  child<QLineEdit>(editor, "replaceToEdit");
  child<QCheckBox>(editor, "caseSensitiveBox");
  child<QCheckBox>(editor, "fileNamesOnlyBox");
  for (QCheckBox* box : {child<QCheckBox>(editor, "replaceBox"), child<QCheckBox>(editor, "caseSensitiveBox"),
                         child<QCheckBox>(editor, "fileNamesOnlyBox")})
    EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(child<QLineEdit>(editor, "replaceFromEdit")->text(), ".wav");
  EXPECT_EQ(child<QLineEdit>(editor, "replaceToEdit")->text(), ".mpc");
  EXPECT_TRUE(child<QToolButton>(editor, "openButton")->isEnabled());
  for (const char* name : {"saveButton", "splitButton", "undoButton"}) {
    QToolButton* button = child<QToolButton>(editor, name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isEnabled()) << name;
  }
  QPlainTextEdit* memo = child<QPlainTextEdit>(editor, "sheetEdit");
  ASSERT_NE(memo, nullptr);
  EXPECT_FALSE(memo->isEnabled());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(child<QLineEdit>(editor, "fileEdit")->isReadOnly());
  EXPECT_EQ(child<QLabel>(editor, "caretLabel")->width(), 120);

  showAndWait(editor);
  EXPECT_EQ(editor.windowTitle(), "VIDuzuri");  // a design caption, not translated
  EXPECT_EQ(child<QLabel>(editor, "fileLabel")->text(), tracedText(81));
  EXPECT_EQ(child<QLineEdit>(editor, "fileEdit")->text(), tracedText(82));
  EXPECT_EQ(child<QGroupBox>(editor, "changesGroup")->title(), tracedText(83));
  EXPECT_EQ(child<QCheckBox>(editor, "replaceBox")->text(), tracedText(84));
  EXPECT_EQ(child<QCheckBox>(editor, "caseSensitiveBox")->text(), tracedText(85));
  EXPECT_EQ(child<QLabel>(editor, "fileNamesOnlyLabel")->text(), tracedText(86));  // the box's caption, which wraps
  QTest::mouseClick(child<QLabel>(editor, "fileNamesOnlyLabel"), Qt::LeftButton);  // and works the box
  EXPECT_FALSE(child<QCheckBox>(editor, "fileNamesOnlyBox")->isChecked());
  QTest::mouseClick(child<QLabel>(editor, "fileNamesOnlyLabel"), Qt::LeftButton);
  EXPECT_TRUE(child<QCheckBox>(editor, "fileNamesOnlyBox")->isChecked());
  EXPECT_EQ(child<QToolButton>(editor, "openButton")->toolTip(), tracedText(78));
  EXPECT_EQ(child<QToolButton>(editor, "saveButton")->toolTip(), tracedText(79));
  EXPECT_EQ(child<QToolButton>(editor, "splitButton")->toolTip(), tracedText(102));
  EXPECT_EQ(child<QToolButton>(editor, "undoButton")->toolTip(), tracedText(80));
  EXPECT_EQ(child<QPushButton>(editor, "applyButton")->toolTip(), tracedText(87));
  EXPECT_EQ(child<QLabel>(editor, "arrowLabel")->text(), "->");
  // The window can be made larger but not smaller.
  editor.resize(300, 300);
  EXPECT_EQ(editor.size(), QSize(460, 539));
  editor.resize(700, 800);
  EXPECT_EQ(editor.size(), QSize(700, 800));
}

TEST_F(WindowsTest, ProgressWindowStartsIdle) {
  mainWindow.setGeometry(100, 100, 452, 514);
  ProgressWindow progress(texts, &mainWindow);
  for (const char* name : {"stageLabel", "stepLabel", "estimatedLabel", "elapsedLabel", "remainingLabel"})
    child<QLabel>(progress, name);
  child<QTimer>(progress, "secondsTimer");
  EXPECT_FALSE(child<QTimer>(progress, "secondsTimer")->isActive());
  EXPECT_EQ(child<QTimer>(progress, "secondsTimer")->interval(), 1000);
  EXPECT_EQ(child<QProgressBar>(progress, "progressBar")->value(), 0);
  EXPECT_TRUE(child<QPlainTextEdit>(progress, "log")->isReadOnly());
  EXPECT_TRUE(child<QLabel>(progress, "elapsedLabel")->alignment().testFlag(Qt::AlignRight));
  EXPECT_TRUE(progress.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

  showAndWait(progress);
  EXPECT_EQ(progress.windowTitle(), tracedText(53));
  EXPECT_EQ(child<QPushButton>(progress, "okButton")->text(), tracedText(47));
  EXPECT_EQ(child<QLabel>(progress, "estimatedCaption")->text(), tracedText(66));
  EXPECT_EQ(child<QLabel>(progress, "elapsedCaption")->text(), tracedText(67));
  EXPECT_EQ(child<QLabel>(progress, "remainingCaption")->text(), tracedText(68));
  EXPECT_LE((progress.frameGeometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 2);
  // Fixed size.
  EXPECT_EQ(progress.minimumSize(), progress.maximumSize());
}

TEST_F(WindowsTest, WaitWindowCoversALongOperation) {
  mainWindow.setGeometry(200, 150, 452, 514);
  showAndWait(mainWindow);
  WaitWindow wait([&] { return QString::fromStdString(texts.text(TextId::ProcessingFiles)); }, &mainWindow);
  EXPECT_EQ(wait.size(), QSize(280, 44));
  EXPECT_TRUE(wait.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(wait.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(wait.isVisible());

  bool ran = false;
  wait.runWithWait([&] {
    ran = true;
    EXPECT_TRUE(wait.isVisible());
    EXPECT_FALSE(mainWindow.isEnabled());
    EXPECT_EQ(wait.message(), tracedText(35));
    EXPECT_EQ(child<QLabel>(wait, "messageLabel")->text(), tracedText(35));
    EXPECT_LE((wait.geometry().center() - mainWindow.frameGeometry().center()).manhattanLength(), 1);
  });
  EXPECT_TRUE(ran);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(WindowsTest, WaitWindowRestoresTheMainWindowWhenTheOperationFails) {
  showAndWait(mainWindow);
  WaitWindow wait([&] { return QString::fromStdString(texts.text(TextId::ProcessingFiles)); }, &mainWindow);
  EXPECT_THROW(wait.runWithWait([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(WindowsTest, AboutWindowShowsNameVersionTextsAndClosesOnItsButton) {
  AboutDialog about(texts, &mainWindow);
  EXPECT_TRUE(about.isModal());
  about.open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_EQ(about.windowTitle(), tracedText(61));
  EXPECT_EQ(child<QLabel>(about, "licenceLabel")->text(), tracedText(62));
  EXPECT_EQ(child<QLabel>(about, "readmeLabel")->text(), tracedText(63));
  EXPECT_EQ(child<QPushButton>(about, "okButton")->text(), tracedText(64));
  EXPECT_EQ(child<QLabel>(about, "nameLabel")->text(), "Scorch");
  EXPECT_FALSE(AboutDialog::versionText().isEmpty());
  EXPECT_TRUE(child<QLabel>(about, "versionLabel")->text().contains(AboutDialog::versionText()));
  for (QLabel* link : {child<QLabel>(about, "qtLinkLabel"), child<QLabel>(about, "cdrdaoLinkLabel")}) {
    EXPECT_TRUE(link->text().contains("href=\"https://")) << link->text().toStdString();
    EXPECT_TRUE(link->openExternalLinks());
  }
  QTest::mouseClick(child<QPushButton>(about, "okButton"), Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.result(), QDialog::Accepted);
}

// Tests reach a window's widgets by name; a name the window does not have fails the test
// there rather than crashing it later.
TEST(WidgetByName, FindsTheNamedChildAndFailsForAMissingOne) {
  QWidget window;
  auto* label = new QLabel(&window);
  label->setObjectName(QStringLiteral("captionLabel"));
  EXPECT_EQ(child<QLabel>(window, "captionLabel"), label);
  EXPECT_NONFATAL_FAILURE(
      {
        QWidget empty;
        empty.setObjectName(QStringLiteral("emptyWindow"));
        EXPECT_THROW(test::child<QLabel>(empty, "captionLabel"), std::runtime_error);
      },
      "\"emptyWindow\" has no captionLabel");
}

}  // namespace
}  // namespace scorch
