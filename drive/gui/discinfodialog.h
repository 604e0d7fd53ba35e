// The disc information dialog: what the writing tool reports about the disc, and OK.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace scorch {

class StringTable;

class TfrmDiscInfo final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDiscInfo(const StringTable& texts, QWidget* parent = nullptr);
  ~TfrmDiscInfo() override;

  // Caption (string 54) and button (string 47).
  void FormShow();

  QPlainTextEdit* memoDiscInfo = nullptr;
  QPushButton* btnOK = nullptr;

 public slots:
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
