// The settings dialog: writer, CD-TEXT, temp folder and language on the General page, the
// nine decoder command templates on the Decoders page and the ReplayGain options. Its
// controls hold those settings while the program runs; the program reads and writes them
// directly. Also the temp folder chooser it opens, and the small up-down arrow control
// that sits beside each gain edit.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>
#include "settings/model/textid.h"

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

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildGeneralPage();
  QWidget* buildDecodersPage();
  QWidget* buildReplayGainPage();
  QGroupBox* buildGainGroup(const char* prefix, QCheckBox*& ag, QLineEdit*& edit, GainSpinner*& upDown, QCheckBox*& hl,
                            QCheckBox*& dither, QComboBox*& ditherList);
  void setStartValues();
  QString text(TextId id) const;

  const StringTable& texts_;
};

// The temp folder chooser: a tree of folders from the top of the file system, and OK.
class TempFolderDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TempFolderDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~TempFolderDialog() override;

  // Caption (string 60) and button (string 47).
  void applyShownTexts();

  QTreeView* folderTree = nullptr;
  QFileSystemModel* folderModel = nullptr;
  QPushButton* okButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
