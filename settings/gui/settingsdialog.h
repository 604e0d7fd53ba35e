// The settings dialog: writer, CD-TEXT, temp folder and language on the General page, the
// nine decoder command templates on the Decoders page and the ReplayGain options. Its
// controls hold those settings while the program runs; the program reads and writes them
// directly. Also the temp folder chooser it opens, and the small up-down arrow control
// that sits beside each gain edit.
#pragma once

#include <QDialog>
#include <QWidget>
#include <array>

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
class TUpDown final : public QWidget {
  Q_OBJECT

 public:
  explicit TUpDown(QWidget* parent = nullptr);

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

class TfrmSettings final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSettings(const StringTable& texts, QWidget* parent = nullptr);
  ~TfrmSettings() override;

  // The decoder template edits in page order: Aac, Ape, Flac, Mp3, Mpc, Ofr, Ogg, Shn, Wv.
  std::array<QLineEdit*, 9> decoderEdits() const;

  // Puts the texts of the current language in place.
  void FormShow();

  QPushButton* btnOK = nullptr;
  QTabWidget* PageControl1 = nullptr;

  // General
  QWidget* TabSheet1General = nullptr;
  QGroupBox* grpbxWriter = nullptr;
  QComboBox* cmbxWriter = nullptr;
  QCheckBox* chckbxCDTEXT = nullptr;  // setting CD-TEXT
  QGroupBox* grpbxTemp = nullptr;
  QLineEdit* edtTemp = nullptr;  // setting Temp
  QToolButton* spdbtnSelect = nullptr;
  QGroupBox* grpbxLanguage = nullptr;
  QComboBox* cmbxLanguage = nullptr;

  // Decoders: settings Aac ... Wv
  QWidget* TabSheet2Decoders = nullptr;
  QLineEdit* lbldtAac = nullptr;
  QLineEdit* lbldtApe = nullptr;
  QLineEdit* lbldtFlac = nullptr;
  QLineEdit* lbldtMp3 = nullptr;
  QLineEdit* lbldtMpc = nullptr;
  QLineEdit* lbldtOfr = nullptr;
  QLineEdit* lbldtOgg = nullptr;
  QLineEdit* lbldtShn = nullptr;
  QLineEdit* lbldtWv = nullptr;
  QPushButton* btnDefault = nullptr;

  // ReplayGain
  QWidget* TabSheet3ReplayGain = nullptr;
  QGroupBox* grpbxRGAlbum = nullptr;
  QCheckBox* chckbxAlbumAG = nullptr;      // AlbumAdditionalGain
  QLineEdit* edtAlbumAG = nullptr;         // AlbumAdditionalGainValue
  TUpDown* UpDownAlbumAG = nullptr;        // tenths of a decibel, not stored
  QCheckBox* chckbxAlbumHL = nullptr;      // AlbumHardLimiter
  QCheckBox* chckbxAlbumDither = nullptr;  // AlbumDither
  QComboBox* cmbxAlbumDither = nullptr;    // AlbumDitherType (entry index)
  QGroupBox* grpbxRGTrack = nullptr;
  QCheckBox* chckbxTrackAG = nullptr;      // TrackAdditionalGain
  QLineEdit* edtTrackAG = nullptr;         // TrackAdditionalGainValue
  TUpDown* UpDownTrackAG = nullptr;
  QCheckBox* chckbxTrackHL = nullptr;      // TrackHardLimiter
  QCheckBox* chckbxTrackDither = nullptr;  // TrackDither
  QComboBox* cmbxTrackDither = nullptr;    // TrackDitherType (entry index)
  QPushButton* btnDefaultRG = nullptr;

 public slots:
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildGeneralPage();
  QWidget* buildDecodersPage();
  QWidget* buildReplayGainPage();
  QGroupBox* buildGainGroup(const char* prefix, QCheckBox*& ag, QLineEdit*& edit, TUpDown*& upDown, QCheckBox*& hl,
                            QCheckBox*& dither, QComboBox*& ditherList);
  void setStartValues();
  QString text(int n) const;

  const StringTable& texts_;
};

// The temp folder chooser: a tree of folders from the top of the file system, and OK.
class TfrmTemp final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmTemp(const StringTable& texts, QWidget* parent = nullptr);
  ~TfrmTemp() override;

  // Caption (string 60) and button (string 47).
  void FormShow();

  QTreeView* shltrvwTemp = nullptr;
  QFileSystemModel* folderModel = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
