// The disc information dialog: what the writing tool reports about the disc, and OK. It
// collects the report while the command runs and appears when the command has ended.
#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

#include "drive/core/drivecommands.h"

class QPlainTextEdit;
class QPushButton;

namespace scorch {

class StringTable;

class DiscInfoDialog final : public QDialog, public DriveObserver {
  Q_OBJECT

 public:
  explicit DiscInfoDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~DiscInfoDialog() override;

  // A new report starts below one blank line.
  void beginReport();
  // DriveObserver
  void lineAdded(const std::string& line) override;
  void finished(const DriveOutcome& outcome) override;

 signals:
  // The report named how much audio still fits on the disc (nothing: no disc or no word
  // of it), so the fill gauge can measure against it.
  void capacityReported(std::optional<int> seconds);

 protected:
  void showEvent(QShowEvent* event) override;
  // However the dialog closes, the report goes with it.
  void hideEvent(QHideEvent* event) override;

 private:
  // Caption (string 54) and button (string 47).
  void applyShownTexts();

  const StringTable& texts_;
  QPlainTextEdit* infoView_ = nullptr;
  QPushButton* okButton_ = nullptr;
  // The lines gathered while the command runs.
  QStringList report_;
  std::optional<int> capacity_;
};

}  // namespace scorch
