// The cue sheet editor "VIDuzuri": a separate, resizable window that edits one cue sheet as
// plain text, with bulk changes (replace a text in every line, cut folders off FILE lines)
// and a split into one sheet per track.
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace scorch {

class StringTable;

class TfrmVIDuzuri final : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmVIDuzuri(const StringTable& texts, QWidget* parent = nullptr);
  ~TfrmVIDuzuri() override;

  static constexpr const char* kOpenFilter = "CUE Sheet Files (*.cue);;All Files (*)";

  // Hints, captions and labels of the current language. The file field shows string 82
  // only while no cue sheet is open.
  void ApplyTexts();
  // Runs on every showing.
  void FormShow();

  bool sheetOpen() const { return sheetOpen_; }

  QToolBar* ToolBar1 = nullptr;
  QToolButton* tlbtn1Open = nullptr;
  QToolButton* tlbtn2Save = nullptr;
  QToolButton* tlbtn2Split = nullptr;
  QToolButton* tlbtn3Undo = nullptr;
  QLabel* lblCUEFile = nullptr;
  QLineEdit* lbldtCUEFile = nullptr;
  QGroupBox* grpbxVIDuzuri = nullptr;
  QCheckBox* chckbx1Replace = nullptr;  // setting Replace
  QLineEdit* edt1From = nullptr;        // setting ReplaceFrom
  QLabel* lbl1Arrow = nullptr;
  QLineEdit* edt1To = nullptr;          // setting ReplaceTo
  QCheckBox* chckbx1Case = nullptr;     // setting CaseSensitive
  QCheckBox* chckbx2Paths = nullptr;    // setting Paths
  QPushButton* btbtnGo = nullptr;
  QPlainTextEdit* memoVIDuzuri = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusBarPanel1 = nullptr;  // caret position
  QLabel* StatusBarPanel2 = nullptr;  // modified mark
  QLabel* StatusBarPanel3 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString text(int n) const;

  const StringTable& texts_;
  bool sheetOpen_ = false;
};

}  // namespace scorch
