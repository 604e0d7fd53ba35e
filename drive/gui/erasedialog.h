// The erase dialog: asks before blanking a rewritable disc, offers the quick erase (a
// setting, shown from the settings model and written into it) and shows the output of the
// blank command. The safe button is the default, so Enter never erases. While the command
// runs its controls are disabled, the dialog cannot be closed and the question gives way
// to the time elapsed; when the command ends it gives way to the outcome.
#pragma once

#include <QDialog>

#include "drive/core/drivecommands.h"
#include "settings/model/settings.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace scorch {

class CloseGuard;
class StringTable;

class EraseDialog final : public QDialog, public DriveObserver, private SettingsObserver {
  Q_OBJECT

 public:
  EraseDialog(const StringTable& texts, SettingsModel& settings, QWidget* parent = nullptr);
  ~EraseDialog() override;

  // Asked before the dialog closes (it may not while the blank command runs).
  void setCloseGuard(CloseGuard* guard) { closeGuard_ = guard; }

  // DriveObserver: the blank command's output and end.
  void lineAdded(const std::string& line) override;
  void finished(const DriveOutcome& outcome) override;

 signals:
  // The user confirmed: the blank command should start, with this dialog as its observer.
  void eraseRequested();

 public slots:
  // Escape: closes like the cancel button, and is refused like it.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // Texts of the current language; the confirm button takes the focus.
  void applyShownTexts();
  void setControlsEnabled(bool enabled);
  // Once a second while the blank command runs.
  void showElapsed();
  bool closingAllowed();
  void settingChanged(const SettingField& field) override;
  void settingsReplaced() override;

  const StringTable& texts_;
  SettingsModel& settings_;
  CloseGuard* closeGuard_ = nullptr;
  QLabel* questionLabel_ = nullptr;
  QCheckBox* quickEraseBox_ = nullptr;  // setting QuickErase
  QPushButton* eraseButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QTimer* elapsedTimer_ = nullptr;
  int elapsedSeconds_ = 0;
};

}  // namespace scorch
