// The erase dialog: asks before blanking a rewritable disc, offers the quick erase and
// shows the output of the blank command.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace scorch {

class StringTable;

class EraseDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit EraseDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~EraseDialog() override;

  // Texts of the current language; the confirm button takes the focus.
  void applyShownTexts();

  QLabel* questionLabel = nullptr;
  QCheckBox* quickEraseBox = nullptr;  // setting QuickErase
  QPushButton* eraseButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPlainTextEdit* log = nullptr;

 public slots:
  void onCancelClicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
