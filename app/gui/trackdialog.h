// The track dialog (Track Properties…): every CD-TEXT item cdrdao writes for a track (title,
// performer, songwriter, composer, arranger, message), its ISRC and the pause before it,
// and beside them the disc's title, performer, catalog number and message. It shows the
// values of one track and of the disc; OK hands the edits to the program, which changes the
// disc. Codes and times are checked before the dialog closes.
#pragma once

#include <QDialog>

#include "disc/model/disc.h"

class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace scorch {

class StringTable;

class TrackDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit TrackDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~TrackDialog() override;

  // Fills the fields with track `row` (0-based) of `disc` and the disc's own values, in the
  // current language.
  void load(const Disc& disc, int row);
  int row() const { return row_; }
  // What the fields hold, as checked by OK: the ISRC in capitals without hyphens.
  TrackEdit trackEdit() const;
  DiscEdit discEdit() const;

  // "mm:ss:ff" (minutes of one to three digits, seconds below 60, frames below 75) as frames;
  // an empty text is no pause. nullopt for anything else.
  static std::optional<Frames> pauseOf(const QString& text);
  // An ISRC as typed: capitals, hyphens and blanks left out.
  static std::string isrcOf(const QString& text);

 public slots:
  // Checks the codes and the pause; a field that does not hold one is named, and the
  // dialog stays.
  void accept() override;

 private:
  void applyTexts();
  QLineEdit* addField(QFormLayout* form, QLabel*& label, const char* name);

  const StringTable& texts_;
  int row_ = -1;
  QGroupBox* trackGroup_ = nullptr;
  QGroupBox* discGroup_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLabel* performerLabel_ = nullptr;
  QLabel* songwriterLabel_ = nullptr;
  QLabel* composerLabel_ = nullptr;
  QLabel* arrangerLabel_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QLabel* isrcLabel_ = nullptr;
  QLabel* pauseLabel_ = nullptr;
  QLabel* pregapNote_ = nullptr;
  QLabel* discTitleLabel_ = nullptr;
  QLabel* discPerformerLabel_ = nullptr;
  QLabel* catalogLabel_ = nullptr;
  QLabel* discMessageLabel_ = nullptr;
  QLineEdit* titleEdit_ = nullptr;
  QLineEdit* performerEdit_ = nullptr;
  QLineEdit* songwriterEdit_ = nullptr;
  QLineEdit* composerEdit_ = nullptr;
  QLineEdit* arrangerEdit_ = nullptr;
  QLineEdit* messageEdit_ = nullptr;
  QLineEdit* isrcEdit_ = nullptr;
  QLineEdit* pauseEdit_ = nullptr;
  QLineEdit* discTitleEdit_ = nullptr;
  QLineEdit* discPerformerEdit_ = nullptr;
  QLineEdit* catalogEdit_ = nullptr;
  QLineEdit* discMessageEdit_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  // The frames of the track's own audio before its index 1 (from its cue sheet).
  Frames indexPregap_;
};

}  // namespace scorch
