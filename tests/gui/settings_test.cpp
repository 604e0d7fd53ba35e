// The settings dialog as the user works it: the gain edits and their arrows, the temp
// folder edit and its chooser, the Default buttons and which controls are enabled.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>

#include "platform/gui/dialogs.h"
#include "settings/gui/settingsdialog.h"
#include "settings/model/settings.h"
#include "tests/gui/guisupport.h"
#include "tests/support/testsupport.h"
#include "texts/model/stringtable.h"
#include "tools/model/extragain.h"

// Readable failure messages.

namespace scorch {
namespace {

// The dialog's message has to match this text exactly, since a test compares it whole after
// putting the rejected text in place of %1.
constexpr const char* kNotANumber = "'%1' is not a valid integer value";

// gtest builds a new fixture for each test, so the string table, the settings and the dialog start
// fresh and no test sees another's changes. The controls are looked up by object name, so renaming
// one in the dialog means renaming it here too.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // The body runs after the member initialisers, so the control pointers declared further down are
  // already set when it uses them.
  SettingsDialogTest() : dialog(texts, settings) {
    // The record of shown messages is reached through static calls and so outlives a fixture.
    // Without the reset, messages of an earlier test would spoil the checks on the list.
    Dialogs::resetForTest();
    dialog.show();
    // Keyboard focus takes effect only in the active window, and these tests depend on focus
    // entering and leaving the edits.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Page 2 holds the gain controls. A control on a hidden page cannot take focus, so tests of
    // the temp folder go to page 0 first, and typing into a decoder edit needs page 1.
    pages->setCurrentIndex(2);
    // The gain edits and arrows are disabled while their boxes are unchecked, and would then
    // accept neither focus nor clicks.
    albumGainBox->setChecked(true);
    trackGainBox->setChecked(true);
  }

  // Types `keys` into the emptied edit, then leaves it with Tab.
  QString typeAndLeave(QLineEdit* edit, const QString& keys) {
    // The edit tidies its text when focus leaves it, so the returned text is the tidied one: "3"
    // comes back as "3.0" from a gain edit.
    type(edit, keys);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_FALSE(edit->hasFocus());
    return edit->text();
  }
  // Leaves the focus in the edit, so a test can look at the state before the text is tidied.
  // Clearing first keeps a second call from adding to the text of the first.
  void type(QLineEdit* edit, const QString& keys) {
    edit->setFocus(Qt::MouseFocusReason);
    edit->clear();
    QTest::keyClicks(edit, keys);
  }

  // The decoder template edits in page order, one per decoder.
  std::vector<QLineEdit*> decoderEdits() {
    // The order must match kAllDecoders, because the defaults test pairs the two lists by
    // position.
    std::vector<QLineEdit*> edits;
    for (const char* name : {"aacDecoderEdit", "apeDecoderEdit", "flacDecoderEdit", "mp3DecoderEdit", "mpcDecoderEdit",
                             "ofrDecoderEdit", "oggDecoderEdit", "shnDecoderEdit", "wvDecoderEdit", "opusDecoderEdit",
                             "alacDecoderEdit", "otherDecoderEdit"})
      edits.push_back(test::child<QLineEdit>(dialog, name));
    return edits;
  }

  // The order of these members matters: the dialog is constructed from the texts and the settings,
  // so both must be declared before it. They are destroyed in reverse, so they also outlive it.
  StringTable texts;
  // The system's temporary folder is /tmp/system/ here.
  SettingsModel settings{"/tmp/system/"};
  // Has to stay above the pointers, whose initialisers search it. The pointers own nothing and are
  // valid only as long as the dialog is.
  SettingsDialog dialog;
  // Its controls, found by name.
  QCheckBox* albumDitherBox = test::child<QCheckBox>(dialog, "albumDitherBox");
  QComboBox* albumDitherTypeBox = test::child<QComboBox>(dialog, "albumDitherTypeBox");
  QCheckBox* albumGainBox = test::child<QCheckBox>(dialog, "albumGainBox");
  QLineEdit* albumGainEdit = test::child<QLineEdit>(dialog, "albumGainEdit");
  GainSpinner* albumGainSpinner = test::child<GainSpinner>(dialog, "albumGainSpinner");
  QCheckBox* albumLimiterBox = test::child<QCheckBox>(dialog, "albumLimiterBox");
  QPushButton* defaultDecodersButton = test::child<QPushButton>(dialog, "defaultDecodersButton");
  QPushButton* defaultGainButton = test::child<QPushButton>(dialog, "defaultGainButton");
  QLineEdit* flacDecoderEdit = test::child<QLineEdit>(dialog, "flacDecoderEdit");
  QTabWidget* pages = test::child<QTabWidget>(dialog, "pages");
  QToolButton* tempFolderButton = test::child<QToolButton>(dialog, "tempFolderButton");
  QLineEdit* tempFolderEdit = test::child<QLineEdit>(dialog, "tempFolderEdit");
  QCheckBox* trackDitherBox = test::child<QCheckBox>(dialog, "trackDitherBox");
  QComboBox* trackDitherTypeBox = test::child<QComboBox>(dialog, "trackDitherTypeBox");
  QCheckBox* trackGainBox = test::child<QCheckBox>(dialog, "trackGainBox");
  QLineEdit* trackGainEdit = test::child<QLineEdit>(dialog, "trackGainEdit");
  GainSpinner* trackGainSpinner = test::child<GainSpinner>(dialog, "trackGainSpinner");
  QCheckBox* trackLimiterBox = test::child<QCheckBox>(dialog, "trackLimiterBox");
};

TEST_F(SettingsDialogTest, GainTextsTypedAndLeft) {
  struct Case {
    const char* keys;
    const char* shown;  // after leaving the edit
    // The arrows count in whole tenths, so 2.5 is 25 and the range of -12.0 to 12.0 is -120 to
    // 120.
    int tenths;
  };
  // A text with a point loses the point and the remaining digits count as tenths: "1." becomes 1
  // tenth, or 0.1, and "-.5" becomes -5. A text without a point counts as whole units: "3" is 30
  // tenths. With no digits at all the result is 0.
  const Case cases[] = {
      {"2.5", "2.5", 25}, {"25", "12.0", 120},  // 250 tenths limited to 120
      {"1.", "0.1", 1},   {"-", "0.0", 0},     {"-.5", "-0.5", -5}, {"-30", "-12.0", -120}, {"3", "3.0", 30},
      {".", "0.0", 0},    {"", "0.0", 0},      {"0.05", "0.5", 5},  // the point removed: 005 tenths
  };
  for (QLineEdit* edit : {albumGainEdit, trackGainEdit}) {
    GainSpinner* arrows = edit == albumGainEdit ? albumGainSpinner : trackGainSpinner;
    for (const Case& c : cases) {
      EXPECT_EQ(typeAndLeave(edit, QLatin1String(c.keys)), QLatin1String(c.shown)) << c.keys;
      EXPECT_EQ(arrows->value(), c.tenths) << c.keys;
    }
  }
  // Unfinished texts such as "-", "." and the empty one become 0.0 without a message.
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

// While the edit has focus, text and arrows may disagree: "25" stays in the edit while the arrows
// stand at 120, which is 12.0.
TEST_F(SettingsDialogTest, TypingMovesTheArrowsButNotTheText) {
  type(trackGainEdit, "25");
  EXPECT_EQ(trackGainEdit->text(), "25");     // shown as typed until the edit is left
  EXPECT_EQ(trackGainSpinner->value(), 120);  // the arrows keep to their range
  type(trackGainEdit, "-0.7");
  EXPECT_EQ(trackGainSpinner->value(), -7);
}

TEST_F(SettingsDialogTest, OnlyDigitsMinusAndPointAreTyped) {
  // The letters, the comma and the space are dropped one by one as they are typed, which leaves 1,
  // 2, the point and 5.
  type(albumGainEdit, "a1b,2 .x5");
  EXPECT_EQ(albumGainEdit->text(), "12.5");
  // Backspace is no digit, minus or point, yet it has to get past the same filter.
  QTest::keyClick(albumGainEdit, Qt::Key_Backspace);
  EXPECT_EQ(albumGainEdit->text(), "12.");
  // The album edit holds five characters; the track edit has no limit.
  type(albumGainEdit, "-12.05");
  // "-12.0" already fills the five places, so the final 5 is refused.
  EXPECT_EQ(albumGainEdit->text(), "-12.0");
  type(trackGainEdit, "-12.055");
  EXPECT_EQ(trackGainEdit->text(), "-12.055");
}

TEST_F(SettingsDialogTest, PastedLettersAreReportedAndKept) {
  // Puts the arrows at 15, a value that would visibly change if the pasted text were taken as a
  // number.
  typeAndLeave(albumGainEdit, "1.5");
  albumGainEdit->setFocus(Qt::MouseFocusReason);
  // With everything selected the paste replaces "1.5"; otherwise the edit would hold both texts.
  albumGainEdit->selectAll();
  // Pasting brings in a letter that typing could not, since the keys pressed are just Ctrl and V.
  QApplication::clipboard()->setText("x2");
  QTest::keyClick(albumGainEdit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(albumGainEdit->text(), "x2");
  QTest::keyClick(albumGainEdit, Qt::Key_Tab);
  // Reported once when the keys are released (not again for the Ctrl key) and again when
  // the edit is left; the text stays and so do the arrows.
  EXPECT_EQ(albumGainEdit->text(), "x2");
  EXPECT_EQ(albumGainSpinner->value(), 15);
  const QString message = QString::fromLatin1(kNotANumber).arg("x2");
  EXPECT_EQ(Dialogs::shownMessages(), (QStringList{message, message}));
}

TEST_F(SettingsDialogTest, ArrowsWriteTheEditAndSelectIt) {
  // Leaves the edit at a known value and without focus, so the focus found after the clicks must
  // have come from the arrows.
  typeAndLeave(albumGainEdit, "0.0");
  QTest::mouseClick(albumGainSpinner->upButton(), Qt::LeftButton);
  QTest::mouseClick(albumGainSpinner->upButton(), Qt::LeftButton);
  EXPECT_EQ(albumGainEdit->text(), "0.2");
  EXPECT_TRUE(albumGainEdit->hasFocus());
  EXPECT_EQ(albumGainEdit->selectedText(), "0.2");

  // Steps through zero: -1 tenth plus 1 is shown as "0.0" with no minus sign, and two steps down
  // from there give "-0.2".
  typeAndLeave(trackGainEdit, "-0.1");
  QTest::mouseClick(trackGainSpinner->upButton(), Qt::LeftButton);
  EXPECT_EQ(trackGainEdit->text(), "0.0");
  QTest::mouseClick(trackGainSpinner->downButton(), Qt::LeftButton);
  QTest::mouseClick(trackGainSpinner->downButton(), Qt::LeftButton);
  EXPECT_EQ(trackGainEdit->text(), "-0.2");

  // "12" becomes 12.0, the top of the range at 120 tenths, so another step up changes nothing.
  typeAndLeave(trackGainEdit, "12");
  QTest::mouseClick(trackGainSpinner->upButton(), Qt::LeftButton);
  EXPECT_EQ(trackGainEdit->text(), "12.0");
}

TEST_F(SettingsDialogTest, EnablingFollowsTheCheckBoxes) {
  // The order is gain edit, arrows, dither type and limiter, first for the album and then for the
  // track. The expected lists below are read by these positions.
  auto enabled = [this] {
    return std::vector<bool>{albumGainEdit->isEnabled(),      albumGainSpinner->isEnabled(),
                             albumDitherTypeBox->isEnabled(), albumLimiterBox->isEnabled(),
                             trackGainEdit->isEnabled(),      trackGainSpinner->isEnabled(),
                             trackDitherTypeBox->isEnabled(), trackLimiterBox->isEnabled()};
  };
  // The fixture checks just the gain boxes. The dither boxes must be on as well before all eight
  // controls can be expected enabled.
  albumDitherBox->setChecked(true);
  trackDitherBox->setChecked(true);
  EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, true, true, true, true, true}));
  // The click unchecks the album gain, which turns off positions one and two. The album limiter at
  // position four stays enabled, as it does not depend on the gain.
  QTest::mouseClick(albumGainBox, Qt::LeftButton);
  QTest::mouseClick(trackDitherBox, Qt::LeftButton);
  EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true, true, true, true, false, true}));
}

TEST_F(SettingsDialogTest, GainDefaults) {
  // Moves the settings on this page away from their defaults first, so that a button which missed
  // one would be noticed.
  typeAndLeave(albumGainEdit, "3.5");
  typeAndLeave(trackGainEdit, "-2");
  for (QCheckBox* box : {albumLimiterBox, trackLimiterBox}) box->setChecked(true);
  for (QCheckBox* box : {albumDitherBox, trackDitherBox}) box->setChecked(false);
  // The default type is 2, so 0 and 3 both have to change.
  albumDitherTypeBox->setCurrentIndex(0);
  trackDitherTypeBox->setCurrentIndex(3);
  const std::string flac = "my-flac %s %d";
  flacDecoderEdit->setText(QString::fromStdString(flac));

  QTest::mouseClick(defaultGainButton, Qt::LeftButton);
  for (QCheckBox* box : {albumGainBox, trackGainBox, albumLimiterBox, trackLimiterBox})
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  for (QCheckBox* box : {albumDitherBox, trackDitherBox}) EXPECT_TRUE(box->isChecked());
  for (QLineEdit* edit : {albumGainEdit, trackGainEdit}) {
    EXPECT_EQ(edit->text(), "0.0");
    // Follows from the gain boxes having been unchecked by the button.
    EXPECT_FALSE(edit->isEnabled());
  }
  EXPECT_EQ(albumGainSpinner->value(), 0);
  EXPECT_EQ(trackGainSpinner->value(), 0);
  EXPECT_EQ(albumDitherTypeBox->currentIndex(), 2);
  EXPECT_EQ(trackDitherTypeBox->currentIndex(), 2);
  EXPECT_TRUE(trackDitherTypeBox->isEnabled());
  EXPECT_EQ(flacDecoderEdit->text().toStdString(), flac);  // another page's setting
}

TEST_F(SettingsDialogTest, DecoderDefaultsResetEveryTemplateOnly) {
  pages->setCurrentIndex(1);
  for (QLineEdit* edit : decoderEdits()) edit->setText("custom %s %d");
  // Changed on purpose on the two other pages, to show that this button leaves them as they are.
  // setText does not go through leaving the edit, so the texts stay exactly as given.
  tempFolderEdit->setText("/srv/cd/");
  albumGainEdit->setText("4.0");
  QTest::mouseClick(defaultDecodersButton, Qt::LeftButton);
  // The folder passed here differs from the fixture's, which does not matter because only the
  // decoder templates are compared.
  const Settings defaults = defaultSettings("/tmp/");
  std::vector<std::string> expected;
  for (Decoder d : kAllDecoders) expected.push_back(defaults.decoders[d]);
  // Stops the test if the lengths differ, since the loop below uses one index for both lists.
  ASSERT_EQ(decoderEdits().size(), kAllDecoders.size());
  for (std::size_t i = 0; i < kAllDecoders.size(); ++i) EXPECT_EQ(decoderEdits()[i]->text().toStdString(), expected[i]);
  // A literal check beside the computed ones: if the default template itself changed, the loop
  // would still pass but this line would not.
  EXPECT_EQ(flacDecoderEdit->text(), "flac -d -f -o %d %s");
  EXPECT_EQ(tempFolderEdit->text(), "/srv/cd/");
  EXPECT_EQ(albumGainEdit->text(), "4.0");
}

// Every decoder has its row, labelled with the name of the files it decodes and their
// first extensions; the tool tips list all of them.
TEST_F(SettingsDialogTest, DecoderLabelsNameTheirFiles) {
  dialog.applyTexts();
  const std::pair<const char*, const char*> labels[] = {
      {"aacDecoderLabel", "AAC and MP4 (.aac, .mp4, .m4a)"},
      {"apeDecoderLabel", "Monkey's Audio (.ape, .mac, .apl)"},
      {"mp3DecoderLabel", "MP3, MP2 and MP1 (.mp3, .mp2, .mp1)"},
      {"shnDecoderLabel", "Shorten (.shn)"},
      {"alacDecoderLabel", "Apple Lossless (ALAC in MP4)"},
      {"otherDecoderLabel", "Other formats (.wma, .tta, .mka, …)"},
  };
  for (const auto& [name, label] : labels) EXPECT_EQ(test::child<QLabel>(dialog, name)->text(), label) << name;
  const QString other = test::child<QLabel>(dialog, "otherDecoderLabel")->toolTip();
  // Neither .m4b nor .thd is in the label, so finding them shows that the tool tip carries the
  // longer list.
  EXPECT_TRUE(other.contains(".m4b") && other.contains(".thd") && other.contains("fragmented")) << other.toStdString();
  EXPECT_EQ(test::child<QLineEdit>(dialog, "otherDecoderEdit")->toolTip(), other);
}

TEST_F(SettingsDialogTest, TempFolderEditLeft) {
  pages->setCurrentIndex(0);
  // A path starting with "/" is kept and ends in exactly one "/", which is not doubled if already
  // typed. The relative name, the drive path and the empty text all fall back to the system's
  // temporary folder.
  const std::pair<const char*, const char*> cases[] = {
      {"/var/tmp", "/var/tmp/"},   {"/var/tmp/", "/var/tmp/"}, {"tmp", "/tmp/system/"},
      {"D:\\tmp", "/tmp/system/"}, {"", "/tmp/system/"},
  };
  for (const auto& [typed, shown] : cases) {
    EXPECT_EQ(typeAndLeave(tempFolderEdit, QString::fromUtf8(typed)), QLatin1String(shown)) << typed;
  }
}

TEST_F(SettingsDialogTest, TempFolderChooser) {
  pages->setCurrentIndex(0);
  test::ScratchDir scratch;
  const std::string folder = scratch.file("Audio CD");
  std::filesystem::create_directories(folder);
  tempFolderEdit->setText(QString::fromStdString(folder));

  // Returns null if no chooser appeared. A fatal ASSERT cannot be used in a function that returns
  // a value, so each caller asserts on the result before using it.
  auto openChooser = [this] {
    QTest::mouseClick(tempFolderButton, Qt::LeftButton);
    // The click has returned while the chooser is still open, so the chooser must not block in an
    // event loop of its own; with one, this line would not be reached until it closed.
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
  // Picks the folder above the one it opened on, so the text in the edit must change if OK works.
  const QModelIndex parent =
      test::child<QFileSystemModel>(chooser, "folderModel")->index(QString::fromStdString(scratch.path()));
  test::child<QTreeView>(chooser, "folderTree")->setCurrentIndex(parent);
  QTest::mouseClick(test::child<QPushButton>(chooser, "okButton"), Qt::LeftButton);
  // The chooser may outlive the click on OK for a moment. Waiting until it is gone keeps the next
  // findChild from returning the old one.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<TempFolderDialog*>() == nullptr; }));
  EXPECT_EQ(tempFolderEdit->text().toStdString(), scratch.path() + "/");
  EXPECT_EQ(dialog.focusWidget(), tempFolderEdit);  // focused when the dialog is active again

  // The top of the tree (no folder of its own) leaves the edit alone; so does the close box.
  chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  // An invalid index stands for the top of the tree.
  test::child<QTreeView>(chooser, "folderTree")->setCurrentIndex(QModelIndex());
  QTest::mouseClick(test::child<QPushButton>(chooser, "okButton"), Qt::LeftButton);
  EXPECT_EQ(tempFolderEdit->text().toStdString(), scratch.path() + "/");
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.findChild<TempFolderDialog*>() == nullptr; }));
  chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  // Selects a folder other than the one in the edit; otherwise a close box that took the choice
  // would go unnoticed.
  test::child<QTreeView>(chooser, "folderTree")
      ->setCurrentIndex(test::child<QFileSystemModel>(chooser, "folderModel")->index(QString::fromStdString(folder)));
  chooser->close();
  EXPECT_EQ(tempFolderEdit->text().toStdString(), scratch.path() + "/");
}

// Every change the user makes is in the settings at once; a change made elsewhere (the file
// read, the burn settling the temporary folder) shows in the dialog.
TEST_F(SettingsDialogTest, ChangesReachTheSettingsAtOnceAndComeBackFromThem) {
  typeAndLeave(trackGainEdit, "2");
  // Leaving the edit writes the tidied text, "2.0" and not the "2" that was typed.
  EXPECT_EQ(settings.values().trackAdditionalGainValue, "2.0");
  type(albumGainEdit, "25");
  EXPECT_EQ(settings.values().albumAdditionalGainValue, "25");  // as typed, until the edit is left
  QTest::mouseClick(trackDitherBox, Qt::LeftButton);
  EXPECT_FALSE(settings.values().trackDither);
  // The click above has just disabled this box, but a change made by the program still goes
  // through to the settings.
  trackDitherTypeBox->setCurrentIndex(1);
  EXPECT_EQ(settings.values().trackDitherType, 1);
  pages->setCurrentIndex(1);
  // The edit is not left here: a decoder template reaches the settings while it is being typed.
  type(flacDecoderEdit, "my-flac %s %d");
  EXPECT_EQ(settings.values().decoders[Decoder::Flac], "my-flac %s %d");
  pages->setCurrentIndex(0);
  typeAndLeave(tempFolderEdit, "/srv/cd");
  EXPECT_EQ(settings.values().tempFolder, "/srv/cd/");

  // Changes one setting through a member pointer, whereas replace below swaps the whole set.
  settings.set(&Settings::tempFolder, "/tmp/system/");
  EXPECT_EQ(tempFolderEdit->text(), "/tmp/system/");
  // Starts from a copy of the current values, so the settings not named below keep what the
  // earlier steps gave them.
  Settings loaded = settings.values();
  loaded.albumAdditionalGainValue = "-3.5";
  loaded.decoders[Decoder::Mp3] = "lame -S --decode %s %d";
  loaded.albumDither = false;
  settings.replace(loaded);
  EXPECT_EQ(albumGainEdit->text(), "-3.5");
  EXPECT_EQ(albumGainSpinner->value(), -35);  // the arrows follow a text the program puts in
  EXPECT_EQ(test::child<QLineEdit>(dialog, "mp3DecoderEdit")->text(), "lame -S --decode %s %d");
  EXPECT_FALSE(albumDitherBox->isChecked());
  EXPECT_FALSE(albumDitherTypeBox->isEnabled());
  EXPECT_TRUE(Dialogs::shownMessages().isEmpty());
}

}  // namespace
}  // namespace scorch

namespace scorch {
namespace {

// The loudness group on the ReplayGain page: where the gains come from, how files without
// tags are measured (only asked with the tags), and the true-peak ceiling.
TEST_F(SettingsDialogTest, LoudnessChoicesReachTheSettingsAndTheDefaultPutsThemBack) {
  auto* loudness = test::child<QComboBox>(dialog, "loudnessBox");
  auto* untagged = test::child<QComboBox>(dialog, "untaggedLoudnessBox");
  auto* ceiling = test::child<QDoubleSpinBox>(dialog, "truePeakCeilingBox");
  // Fatal, because the checks below ask for the items by index.
  ASSERT_EQ(loudness->count(), 3);
  EXPECT_EQ(loudness->itemText(0), "ReplayGain 1 (measured)");
  EXPECT_EQ(loudness->itemText(1), "EBU R128 / ReplayGain 2 (measured)");
  EXPECT_EQ(loudness->itemText(2), "the files' own ReplayGain tags");
  EXPECT_EQ(loudness->currentIndex(), 0);
  // This box is enabled only with choice 2, the files' own tags; the steps below pass through
  // choice 1 to show that it stays disabled there.
  EXPECT_FALSE(untagged->isEnabled());
  EXPECT_DOUBLE_EQ(ceiling->value(), -1.0);

  // Chosen with the keyboard, as a user does.
  loudness->setFocus(Qt::TabFocusReason);
  // On a closed combo box the Down key moves to the next item, so each press is a choice of its
  // own and reaches the settings at once.
  QTest::keyClick(loudness, Qt::Key_Down);
  EXPECT_EQ(settings.values().loudness, 1);
  EXPECT_FALSE(untagged->isEnabled());
  QTest::keyClick(loudness, Qt::Key_Down);
  EXPECT_EQ(settings.values().loudness, 2);
  EXPECT_TRUE(untagged->isEnabled());
  untagged->setFocus(Qt::TabFocusReason);
  QTest::keyClick(untagged, Qt::Key_Down);
  EXPECT_EQ(settings.values().untaggedLoudness, 1);
  ceiling->setFocus(Qt::TabFocusReason);
  // Fifteen steps of 0.1 lead from -1.0 to -2.5.
  for (int i = 0; i < 15; ++i) QTest::keyClick(ceiling, Qt::Key_Down);
  EXPECT_EQ(settings.values().truePeakCeiling, "-2.5");
  // Typed past its range, the ceiling stays within -20 .. 0 dBTP.
  ceiling->selectAll();
  // 5 lies above the upper limit of 0. The checks ask only that the result is in range and that
  // its stored text is valid, not which value it becomes.
  QTest::keyClicks(ceiling, "5");
  QTest::keyClick(ceiling, Qt::Key_Tab);
  EXPECT_LE(ceiling->value(), 0.0);
  EXPECT_TRUE(isTruePeakCeilingText(settings.values().truePeakCeiling)) << settings.values().truePeakCeiling;

  // The model's values come back into the controls (a file read).
  Settings loaded = settings.values();
  // Going from 2 back to 1 must also disable the box for untagged files, even though the change
  // comes from the model and not from the user.
  loaded.loudness = 1;
  loaded.untaggedLoudness = 0;
  loaded.truePeakCeiling = "-3.0";
  settings.replace(loaded);
  EXPECT_EQ(loudness->currentIndex(), 1);
  EXPECT_EQ(untagged->currentIndex(), 0);
  EXPECT_FALSE(untagged->isEnabled());
  EXPECT_DOUBLE_EQ(ceiling->value(), -3.0);

  // The gain defaults cover the loudness group too: the choice goes from 1 to 0 and the ceiling
  // from -3.0 to -1.0, in the settings as well as in the controls.
  QTest::mouseClick(defaultGainButton, Qt::LeftButton);
  EXPECT_EQ(settings.values().loudness, 0);
  EXPECT_EQ(settings.values().truePeakCeiling, "-1.0");
  EXPECT_EQ(loudness->currentIndex(), 0);
  EXPECT_DOUBLE_EQ(ceiling->value(), -1.0);
}

}  // namespace
}  // namespace scorch
