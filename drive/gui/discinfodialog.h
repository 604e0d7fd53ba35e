// The disc information dialog: what the writing tool reports about the disc, and OK.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace scorch {

class StringTable;

class DiscInfoDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit DiscInfoDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~DiscInfoDialog() override;

  // Caption (string 54) and button (string 47).
  void applyShownTexts();

  QPlainTextEdit* infoView = nullptr;
  QPushButton* okButton = nullptr;

 public slots:
  void onOkClicked();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
