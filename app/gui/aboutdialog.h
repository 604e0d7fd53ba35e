// The About window: the program's name and version, two lines of text from the string
// table, two links and a button that closes it. Shown modally by the main window.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace scorch {

class StringTable;

class AboutDialog final : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(const StringTable& texts, QWidget* parent = nullptr);
  ~AboutDialog() override;

  // The program version, as the build names it.
  static QString versionText();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Caption (string 61), the two lines (62, 63) and the button (64).
  void applyShownTexts();

  const StringTable& texts_;
  QLabel* nameLabel_ = nullptr;
  QLabel* versionLabel_ = nullptr;
  QLabel* licenceLabel_ = nullptr;
  QLabel* readmeLabel_ = nullptr;
  QLabel* qtLinkLabel_ = nullptr;
  QLabel* cdrdaoLinkLabel_ = nullptr;
  QPushButton* okButton_ = nullptr;
};

}  // namespace scorch
