// The settings dialog: writer, CD-TEXT, temp folder and language on the General page, the
// decoder command templates on the Decoders page (one per kind of file, each labelled with
// the name and extensions of the files it decodes) and the ReplayGain options. It shows
// the settings model and writes every change the user makes into it at once; there is no
// Cancel. Also the temp folder chooser it opens, and the small up-down arrow control that
// sits beside each gain edit.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/model/settings.h"
#include "texts/model/textid.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeView;

namespace scorch {

class StringTable;

// A pair of arrows that steps a position within a range. It has no text of its own: the
// dialog keeps it in step with the edit beside it. The interface follows QSpinBox.
class GainSpinner final : public QWidget {
  Q_OBJECT

 public:
  explicit GainSpinner(QWidget* parent = nullptr);

  int value() const { return value_; }
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int singleStep() const { return step_; }
  void setRange(int minimum, int maximum);
  void setSingleStep(int step) { step_ = step; }

  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 public slots:
  // Takes the value limited to the range.
  void setValue(int value);
  void stepUp();
  void stepDown();

 signals:
  void valueChanged(int value);
  // An arrow was clicked by the user; the value has already moved (within the range).
  void clicked(bool up);

 private:
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  int value_ = 0;
  int minimum_ = 0;
  int maximum_ = 99;
  int step_ = 1;
};

class SettingsDialog final : public QDialog, private SettingsObserver {
  Q_OBJECT

 public:
  // One entry of the writer list: the writer id it stands for and the text it shows.
  struct WriterEntry {
    std::string id;
    std::string text;
  };

  SettingsDialog(const StringTable& texts, SettingsModel& settings, QWidget* parent = nullptr);
  ~SettingsDialog() override;

  // The writers to offer. Showing the dialog selects the chosen writer's entry; when no
  // entry has its id, the list keeps its selection.
  void setWriterEntries(std::vector<WriterEntry> entries);
  // Puts the texts of the current language in place, as showing does; a language chosen
  // in the open dialog changes it at once.
  void applyTexts();

 signals:
  // The user chose a language; the settings name it already.
  void languageChosen();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls of one gain group and the settings they show.
  struct GainGroup {
    QGroupBox* group;
    QCheckBox* gainBox;
    QLineEdit* edit;
    GainSpinner* spinner;  // tenths of a decibel, not stored
    QCheckBox* limiterBox;
    QCheckBox* ditherBox;
    QComboBox* ditherTypeBox;
    bool Settings::*gain;
    std::string Settings::*value;
    bool Settings::*limiter;
    bool Settings::*dither;
    std::int32_t Settings::*ditherType;
  };

  QWidget* buildGeneralPage();
  QWidget* buildDecodersPage();
  // A decoder's label: the name of its files and their first extensions; and its tool tip,
  // every extension (and for the other formats which MP4 files they take).
  QString decoderLabel(Decoder decoder) const;
  QString decoderHint(Decoder decoder) const;
  QWidget* buildReplayGainPage();
  QGroupBox* buildLoudnessGroup();
  GainGroup buildGainGroup(const char* prefix, bool Settings::*gain, std::string Settings::*value,
                           bool Settings::*limiter, bool Settings::*dither, std::int32_t Settings::*ditherType);
  void wireControls();
  QString text(TextId id) const;

  // Puts the texts of the current language in place.
  void applyShownTexts();
  // Selects the chosen writer's entry; the language list from the language folder.
  void showChosenWriter();
  void listLanguages();
  // Enables each gain edit with its arrows and each dither list with its check box.
  void updateEnabling();

  // The controls take the model's values. Where the program itself sets a gain text (the
  // file read, the defaults) the arrows follow it.
  void showSettings(bool arrowsFollow);
  void showSetting(const SettingField& field, bool arrowsFollow);
  void setArrows(const GainGroup& group);

  // The Default buttons.
  void restoreDefaultDecoders();
  void restoreDefaultGains();
  // Leaving a gain edit: its value limited to -12.0 to 12.0 dB and written back in the
  // gain form. A text that is no number is reported and stays as it is.
  void gainEditLeft(const GainGroup& group);
  // Leaving the temp folder edit: an absolute folder gets its trailing "/", anything else
  // becomes the system's temporary folder.
  void tempFolderEditLeft();
  void chooseTempFolder();
  // The edit's value in tenths; reports a text that is no number and gives nothing.
  std::optional<int> gainTenthsOf(QLineEdit* edit);

  // SettingsObserver
  void settingChanged(const SettingField& field) override;
  void settingsReplaced() override;

  const StringTable& texts_;
  SettingsModel& settings_;
  std::vector<WriterEntry> writers_;
  // True while the controls take the model's values: their signals write nothing back.
  bool showing_ = false;
  // Per gain group, the text the last key release read.
  std::array<QString, 2> releasedText_;

  QPushButton* okButton_ = nullptr;
  QTabWidget* pages_ = nullptr;
  // General
  QGroupBox* writerGroup_ = nullptr;
  QComboBox* writerBox_ = nullptr;
  QCheckBox* cdTextBox_ = nullptr;
  QCheckBox* gaplessBox_ = nullptr;
  QGroupBox* tempFolderGroup_ = nullptr;
  QLineEdit* tempFolderEdit_ = nullptr;
  QToolButton* tempFolderButton_ = nullptr;
  QGroupBox* languageGroup_ = nullptr;
  QComboBox* languageBox_ = nullptr;
  // Decoders, in the order of kAllDecoders
  QLabel* decodersHint_ = nullptr;
  std::array<QLineEdit*, kAllDecoders.size()> decoderEdits_{};
  std::array<QLabel*, kAllDecoders.size()> decoderLabels_{};
  // Extensions a label names before it stops with an ellipsis.
  static constexpr std::size_t kLabelExtensions = 3;
  QPushButton* defaultDecodersButton_ = nullptr;
  // ReplayGain: where the gains come from, how files without tags are measured, the
  // true-peak ceiling; then album, track
  QGroupBox* loudnessGroup_ = nullptr;
  QLabel* loudnessLabel_ = nullptr;
  QComboBox* loudnessBox_ = nullptr;
  QLabel* untaggedLabel_ = nullptr;
  QComboBox* untaggedBox_ = nullptr;
  QLabel* ceilingLabel_ = nullptr;
  QDoubleSpinBox* ceilingBox_ = nullptr;
  std::array<GainGroup, 2> gainGroups_{};
  QPushButton* defaultGainButton_ = nullptr;
};

// The temp folder chooser: a tree of folders from the top of the file system, and OK.
class TempFolderDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TempFolderDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~TempFolderDialog() override;

  // Selects `path` in the tree (when it is a folder there).
  void showFolder(const QString& path);
  // The selected folder's path; empty when nothing is selected.
  QString chosenFolder() const;

 signals:
  // OK was pressed with this folder selected (empty: nothing selected); the chooser closes.
  void folderChosen(const QString& folder);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Caption (string 60) and button (string 47).
  void applyShownTexts();

  const StringTable& texts_;
  QTreeView* folderTree_ = nullptr;
  QFileSystemModel* folderModel_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace scorch
