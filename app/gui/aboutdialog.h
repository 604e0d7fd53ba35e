// The About window: the program's name and version, two lines of text from the string
// table, two links and a button that closes it. Shown modally by the main window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace scorch {

class StringTable;

class TfrmAbout final : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmAbout(const StringTable& texts, QWidget* parent = nullptr);
  ~TfrmAbout() override;

  // The program version, as the build names it.
  static QString versionText();

  // Caption (string 61), the two lines (62, 63) and the button (64).
  void FormShow();

  QLabel* lblName = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblLine1 = nullptr;
  QLabel* lblLine2 = nullptr;
  QLabel* lblLink1 = nullptr;
  QLabel* lblLink2 = nullptr;
  QPushButton* btnOK = nullptr;

 public slots:
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  const StringTable& texts_;
};

}  // namespace scorch
