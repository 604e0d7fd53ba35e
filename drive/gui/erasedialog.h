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

class TfrmErase final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmErase(const StringTable& texts, QWidget* parent = nullptr);
  ~TfrmErase() override;

  // Texts of the current language; the confirm button takes the focus.
  void FormShow();

  QLabel* lblErase = nullptr;
  QCheckBox* chckbxQuickErase = nullptr;  // setting QuickErase
  QPushButton* btnErase = nullptr;
  QPushButton* btnNoErase = nullptr;
  QPlainTextEdit* memoErase = nullptr;

 public slots:
  void btnNoEraseClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
