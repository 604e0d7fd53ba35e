// The settings dialog as the user works it: the gain edits and their arrows, the temp
// folder edit and its chooser, the Default buttons and which controls are enabled.
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gui/dialogs.h"
#include "settings/gui/settingsdialog.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"
#include "tests/support/testsupport.h"

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace scorch {
namespace {

constexpr const char* kNotANumber = "'%1' is not a valid integer value";

class SettingsDialogTest : public ::testing::Test {
 protected:
  SettingsDialogTest() : dialog(texts) {
    Dialogs::resetForTest();
    dialog.systemTempPath = "/tmp/system/";
    dialog.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.pages->setCurrentIndex(2);
    dialog.albumGainBox->setChecked(true);
    dialog.trackGainBox->setChecked(true);
  }

  // Types `keys` into the emptied edit, then leaves it with Tab.
  QString typeAndLeave(QLineEdit* edit, const QString& keys) {
    type(edit, keys);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_FALSE(edit->hasFocus());
    return edit->text();
  }
  void type(QLineEdit* edit, const QString& keys) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->clear();
    QTest::keyClicks(edit, keys);
  }

  StringTable texts;
  SettingsDialog dialog;
};

TEST_F(SettingsDialogTest, GainTextsTypedAndLeft) {
  struct Case {
    const char* keys;
    const char* shown;  // after leaving the edit
    int tenths;
  };
  const Case cases[] = {
      {"2.5", "2.5", 25},    {"25", "12.0", 120},   // 250 tenths limited to 120
      {"1.", "0.1", 1},      {"-", "0.0", 0},       {"-.5", "-0.5", -5},
      {"-30", "-12.0", -120}, {"3", "3.0", 30},     {".", "0.0", 0},
      {"", "0.0", 0},        {"0.05", "0.5", 5},    // the point removed: 005 tenths
  };
  for (QLineEdit* edit : {dialog.albumGainEdit, dialog.trackGainEdit}) {
    GainSpinner* arrows = edit == dialog.albumGainEdit ? dialog.albumGainSpinner : dialog.trackGainSpinner;
    for (const Case& c : cases) {
      EXPECT_EQ(typeAndLeave(edit, QLatin1String(c.keys)), QLatin1String(c.shown)) << c.keys;
      EXPECT_EQ(arrows->value(), c.tenths) << c.keys;
    }
  }
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

TEST_F(SettingsDialogTest, TypingMovesTheArrowsButNotTheText) {
  type(dialog.trackGainEdit, "25");
  EXPECT_EQ(dialog.trackGainEdit->text(), "25");   // shown as typed until the edit is left
  EXPECT_EQ(dialog.trackGainSpinner->value(), 120);  // the arrows keep to their range
  type(dialog.trackGainEdit, "-0.7");
  EXPECT_EQ(dialog.trackGainSpinner->value(), -7);
}

TEST_F(SettingsDialogTest, OnlyDigitsMinusAndPointAreTyped) {
  type(dialog.albumGainEdit, "a1b,2 .x5");
  EXPECT_EQ(dialog.albumGainEdit->text(), "12.5");
  QTest::keyClick(dialog.albumGainEdit, Qt::Key_Backspace);
  EXPECT_EQ(dialog.albumGainEdit->text(), "12.");
  // The album edit holds five characters; the track edit has no limit.
  type(dialog.albumGainEdit, "-12.05");
  EXPECT_EQ(dialog.albumGainEdit->text(), "-12.0");
  type(dialog.trackGainEdit, "-12.055");
  EXPECT_EQ(dialog.trackGainEdit->text(), "-12.055");
}

TEST_F(SettingsDialogTest, PastedLettersAreReportedAndKept) {
  typeAndLeave(dialog.albumGainEdit, "1.5");
  dialog.albumGainEdit->setFocus(Qt::MouseFocusReason);
  dialog.albumGainEdit->selectAll();
  QApplication::clipboard()->setText("x2");
  QTest::keyClick(dialog.albumGainEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dialog.albumGainEdit->text(), "x2");
  QTest::keyClick(dialog.albumGainEdit, Qt::Key_Tab);
  // Reported once when the keys are released (not again for the Ctrl key) and again when
  // the edit is left; the text stays and so do the arrows.
  EXPECT_EQ(dialog.albumGainEdit->text(), "x2");
  EXPECT_EQ(dialog.albumGainSpinner->value(), 15);
  const QString message = QString::fromLatin1(kNotANumber).arg("x2");
  EXPECT_EQ(Dialogs::shownMessages(), (QStringList{message, message}));
}

TEST_F(SettingsDialogTest, ArrowsWriteTheEditAndSelectIt) {
  typeAndLeave(dialog.albumGainEdit, "0.0");
  QTest::mouseClick(dialog.albumGainSpinner->upButton(), Qt::LeftButton);
  QTest::mouseClick(dialog.albumGainSpinner->upButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.albumGainEdit->text(), "0.2");
  EXPECT_TRUE(dialog.albumGainEdit->hasFocus());
  EXPECT_EQ(dialog.albumGainEdit->selectedText(), "0.2");

  typeAndLeave(dialog.trackGainEdit, "-0.1");
  QTest::mouseClick(dialog.trackGainSpinner->upButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.trackGainEdit->text(), "0.0");
  QTest::mouseClick(dialog.trackGainSpinner->downButton(), Qt::LeftButton);
  QTest::mouseClick(dialog.trackGainSpinner->downButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.trackGainEdit->text(), "-0.2");

  typeAndLeave(dialog.trackGainEdit, "12");
  QTest::mouseClick(dialog.trackGainSpinner->upButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.trackGainEdit->text(), "12.0");
}

TEST_F(SettingsDialogTest, EnablingFollowsTheCheckBoxes) {
  auto enabled = [this] {
    return std::vector<bool>{dialog.albumGainEdit->isEnabled(), dialog.albumGainSpinner->isEnabled(),
                             dialog.albumDitherTypeBox->isEnabled(), dialog.albumLimiterBox->isEnabled(),
                             dialog.trackGainEdit->isEnabled(), dialog.trackGainSpinner->isEnabled(),
                             dialog.trackDitherTypeBox->isEnabled(), dialog.trackLimiterBox->isEnabled()};
  };
  dialog.albumDitherBox->setChecked(true);
  dialog.trackDitherBox->setChecked(true);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true, true, true, true}));
  QTest::mouseClick(dialog.albumGainBox, Qt::LeftButton);
  QTest::mouseClick(dialog.trackDitherBox, Qt::LeftButton);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true, true, true, false, true}));
}

TEST_F(SettingsDialogTest, GainDefaults) {
  typeAndLeave(dialog.albumGainEdit, "3.5");
  typeAndLeave(dialog.trackGainEdit, "-2");
  for (QCheckBox* box : {dialog.albumLimiterBox, dialog.trackLimiterBox}) box->setChecked(true);
  for (QCheckBox* box : {dialog.albumDitherBox, dialog.trackDitherBox}) box->setChecked(false);
  dialog.albumDitherTypeBox->setCurrentIndex(0);
  dialog.trackDitherTypeBox->setCurrentIndex(3);
  const std::string flac = "my-flac %s %d";
  dialog.flacDecoderEdit->setText(QString::fromStdString(flac));

  QTest::mouseClick(dialog.defaultGainButton, Qt::LeftButton);
  for (QCheckBox* box : {dialog.albumGainBox, dialog.trackGainBox, dialog.albumLimiterBox, dialog.trackLimiterBox})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  for (QCheckBox* box : {dialog.albumDitherBox, dialog.trackDitherBox}) EXPECT_TRUE(box->isChecked());
  for (QLineEdit* edit : {dialog.albumGainEdit, dialog.trackGainEdit}) {
    EXPECT_EQ(edit->text(), "0.0");
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_EQ(dialog.albumGainSpinner->value(), 0);
  EXPECT_EQ(dialog.trackGainSpinner->value(), 0);
  EXPECT_EQ(dialog.albumDitherTypeBox->currentIndex(), 2);
  EXPECT_EQ(dialog.trackDitherTypeBox->currentIndex(), 2);
  EXPECT_TRUE(dialog.trackDitherTypeBox->isEnabled());
  EXPECT_EQ(dialog.flacDecoderEdit->text().toStdString(), flac);  // another page's setting
}

TEST_F(SettingsDialogTest, DecoderDefaultsResetTheNineTemplatesOnly) {
  dialog.pages->setCurrentIndex(1);
  for (QLineEdit* edit : dialog.decoderEdits()) edit->setText("custom %s %d");
  dialog.tempFolderEdit->setText("/srv/cd/");
  dialog.albumGainEdit->setText("4.0");
  QTest::mouseClick(dialog.defaultDecodersButton, Qt::LeftButton);
  const Settings defaults = defaultSettings("/tmp/");
  const std::string expected[] = {defaults.Aac, defaults.Ape, defaults.Flac, defaults.Mp3, defaults.Mpc,
                                  defaults.Ofr, defaults.Ogg, defaults.Shn,  defaults.Wv};
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(dialog.decoderEdits()[i]->text().toStdString(), expected[i]);
  EXPECT_EQ(dialog.flacDecoderEdit->text(), "flac -d -f -o %d %s");
  EXPECT_EQ(dialog.tempFolderEdit->text(), "/srv/cd/");
  EXPECT_EQ(dialog.albumGainEdit->text(), "4.0");
}

TEST_F(SettingsDialogTest, TempFolderEditLeft) {
  dialog.pages->setCurrentIndex(0);
  const std::pair<const char*, const char*> cases[] = {
      {"/var/tmp", "/var/tmp/"}, {"/var/tmp/", "/var/tmp/"}, {"tmp", "/tmp/system/"},
      {"D:\\tmp", "/tmp/system/"}, {"", "/tmp/system/"},
  };
  for (const auto& [typed, shown] : cases) {
    EXPECT_EQ(typeAndLeave(dialog.tempFolderEdit, QString::fromUtf8(typed)), QLatin1String(shown)) << typed;
  }
}

TEST_F(SettingsDialogTest, TempFolderChooser) {
  dialog.pages->setCurrentIndex(0);
  test::ScratchDir scratch;
  const std::string folder = scratch.file("Audio CD");
  std::filesystem::create_directories(folder);
  dialog.tempFolderEdit->setText(QString::fromStdString(folder));

  auto openChooser = [this] {
    QTest::mouseClick(dialog.tempFolderButton, Qt::LeftButton);
    TempFolderDialog* chooser = dialog.findChild<TempFolderDialog*>();
    EXPECT_NE(chooser, nullptr);
    if (chooser) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
    }
    return chooser;
  };

  // It opens on the folder the edit names; OK takes the chosen one with its "/".
  TempFolderDialog* chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(chooser->pos(), dialog.pos() + QPoint(8, 27));
  EXPECT_EQ(chooser->chosenFolder().toStdString(), folder);
  const QModelIndex parent = chooser->folderModel->index(QString::fromStdString(scratch.path()));
  chooser->folderTree->setCurrentIndex(parent);
  QTest::mouseClick(chooser->okButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<TempFolderDialog*>() == nullptr; }));
  EXPECT_EQ(dialog.tempFolderEdit->text().toStdString(), scratch.path() + "/");
  EXPECT_EQ(dialog.focusWidget(), dialog.tempFolderEdit);  // focused when the dialog is active again

  // The top of the tree (no folder of its own) leaves the edit alone; so does the close box.
  chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  chooser->folderTree->setCurrentIndex(QModelIndex());
  QTest::mouseClick(chooser->okButton, Qt::LeftButton);
  EXPECT_EQ(dialog.tempFolderEdit->text().toStdString(), scratch.path() + "/");
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<TempFolderDialog*>() == nullptr; }));
  chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  chooser->folderTree->setCurrentIndex(chooser->folderModel->index(QString::fromStdString(folder)));
  chooser->close();
  EXPECT_EQ(dialog.tempFolderEdit->text().toStdString(), scratch.path() + "/");
}

}  // namespace
}  // namespace scorch
