// The erase dialog: asks before blanking a rewritable disc, offers the quick erase and
// shows the output of the blank command. While the command runs its controls are disabled
// and the dialog cannot be closed.
#pragma once

#include <QDialog>
#include <functional>

#include "drive/core/drivecommands.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace scorch {

class StringTable;

class EraseDialog final : public QDialog, public DriveObserver {
  Q_OBJECT

 public:
  explicit EraseDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~EraseDialog() override;

  // Texts of the current language; the confirm button takes the focus.
  void applyShownTexts();

  // Starts the blank command, minimal or full; the dialog is its observer.
  std::function<void(bool quickErase)> onErase;
  // Whether the dialog may close now (not while a tool runs).
  std::function<bool()> canClose;

  // DriveObserver
  void lineAdded(const std::string& line) override;
  void finished(const DriveOutcome& outcome) override;

  QLabel* questionLabel = nullptr;
  QCheckBox* quickEraseBox = nullptr;  // setting QuickErase
  QPushButton* eraseButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPlainTextEdit* log = nullptr;

 public slots:
  void onEraseClicked();
  void onCancelClicked();
  // Escape: closes like the cancel button, and is refused like it.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setControlsEnabled(bool enabled);
  bool closingAllowed() const { return !canClose || canClose(); }

  const StringTable& texts_;
};

}  // namespace scorch
