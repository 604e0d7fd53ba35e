// The settings dialog: writer, CD-TEXT, temp folder and language on the General page, the
// nine decoder command templates on the Decoders page and the ReplayGain options. Its
// controls hold those settings while the program runs; the program reads and writes them
// directly. Also the temp folder chooser it opens, and the small up-down arrow control
// that sits beside each gain edit.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>
#include "texts/model/textid.h"

class QCheckBox;
class QComboBox;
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
struct Settings;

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

class SettingsDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit SettingsDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~SettingsDialog() override;

  // The decoder template edits in page order: Aac, Ape, Flac, Mp3, Mpc, Ofr, Ogg, Shn, Wv.
  std::array<QLineEdit*, 9> decoderEdits() const;

  // Puts the texts of the current language in place.
  void applyShownTexts();

  // The writer list: the scan's entries, and the one for the chosen writer id selected
  // (when no entry has that id, the list keeps its selection).
  void setWriterEntries(const std::vector<std::string>& entries);
  void showChosenWriter(const std::string& writerId);

  // Enables each gain edit with its arrows and each dither list with its check box.
  void updateEnabling();
  // The nine decoder templates get their defaults; nothing else changes.
  void restoreDefaultDecoders();
  // Both gain groups get their defaults.
  void restoreDefaultGains();
  // Leaving a gain edit: its value limited to -12.0 to 12.0 dB and written back in the
  // gain form. A text that is no number is reported and stays as it is.
  void gainEditLeft(QLineEdit* edit);
  // Leaving the temp folder edit: an absolute folder gets its trailing "/", anything else
  // becomes the system's temporary folder.
  void tempFolderEditLeft();
  // Opens the temp folder chooser.
  void chooseTempFolder();

  // The system's temporary folder, which a temp folder text that is no absolute path becomes.
  std::string systemTempPath;

  QPushButton* okButton = nullptr;
  QTabWidget* pages = nullptr;

  // General
  QWidget* generalPage = nullptr;
  QGroupBox* writerGroup = nullptr;
  QComboBox* writerBox = nullptr;
  QCheckBox* cdTextBox = nullptr;  // setting CD-TEXT
  QGroupBox* tempFolderGroup = nullptr;
  QLineEdit* tempFolderEdit = nullptr;  // setting Temp
  QToolButton* tempFolderButton = nullptr;
  QGroupBox* languageGroup = nullptr;
  QComboBox* languageBox = nullptr;

  // Decoders: settings Aac ... Wv
  QWidget* decodersPage = nullptr;
  QLineEdit* aacDecoderEdit = nullptr;
  QLineEdit* apeDecoderEdit = nullptr;
  QLineEdit* flacDecoderEdit = nullptr;
  QLineEdit* mp3DecoderEdit = nullptr;
  QLineEdit* mpcDecoderEdit = nullptr;
  QLineEdit* ofrDecoderEdit = nullptr;
  QLineEdit* oggDecoderEdit = nullptr;
  QLineEdit* shnDecoderEdit = nullptr;
  QLineEdit* wvDecoderEdit = nullptr;
  QPushButton* defaultDecodersButton = nullptr;

  // ReplayGain
  QWidget* replayGainPage = nullptr;
  QGroupBox* albumGainGroup = nullptr;
  QCheckBox* albumGainBox = nullptr;      // AlbumAdditionalGain
  QLineEdit* albumGainEdit = nullptr;         // AlbumAdditionalGainValue
  GainSpinner* albumGainSpinner = nullptr;        // tenths of a decibel, not stored
  QCheckBox* albumLimiterBox = nullptr;      // AlbumHardLimiter
  QCheckBox* albumDitherBox = nullptr;  // AlbumDither
  QComboBox* albumDitherTypeBox = nullptr;    // AlbumDitherType (entry index)
  QGroupBox* trackGainGroup = nullptr;
  QCheckBox* trackGainBox = nullptr;      // TrackAdditionalGain
  QLineEdit* trackGainEdit = nullptr;         // TrackAdditionalGainValue
  GainSpinner* trackGainSpinner = nullptr;
  QCheckBox* trackLimiterBox = nullptr;      // TrackHardLimiter
  QCheckBox* trackDitherBox = nullptr;  // TrackDither
  QComboBox* trackDitherTypeBox = nullptr;    // TrackDitherType (entry index)
  QPushButton* defaultGainButton = nullptr;

 public slots:
  void onOkClicked();

 signals:
  // The user chose an entry of the writer list.
  void writerChosen(const QString& entry);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The controls of one gain group.
  struct GainControls {
    QCheckBox* gainBox;
    QLineEdit* edit;
    GainSpinner* spinner;
    QCheckBox* limiterBox;
    QCheckBox* ditherBox;
    QComboBox* ditherTypeBox;
  };
  std::array<GainControls, 2> gainGroups() const;
  void wireGainGroup(const GainControls& group);
  // The edit's value in tenths; reports a text that is no number and gives nothing.
  std::optional<int> gainTenthsOf(QLineEdit* edit);

  QWidget* buildGeneralPage();
  QWidget* buildDecodersPage();
  QWidget* buildReplayGainPage();
  QGroupBox* buildGainGroup(const char* prefix, QCheckBox*& ag, QLineEdit*& edit, GainSpinner*& upDown, QCheckBox*& hl,
                            QCheckBox*& dither, QComboBox*& ditherList);
  void setStartValues();
  void setDecoderTexts(const Settings& settings);
  QString text(TextId id) const;

  const StringTable& texts_;
  // Per gain group, the text the last key release read.
  std::array<QString, 2> releasedText_;
};

// The temp folder chooser: a tree of folders from the top of the file system, and OK.
class TempFolderDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TempFolderDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~TempFolderDialog() override;

  // Caption (string 60) and button (string 47).
  void applyShownTexts();

  // Selects `path` in the tree (when it is a folder there).
  void showFolder(const QString& path);
  // The selected folder's path; empty when nothing is selected.
  QString chosenFolder() const;

  QTreeView* folderTree = nullptr;
  QFileSystemModel* folderModel = nullptr;
  QPushButton* okButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
