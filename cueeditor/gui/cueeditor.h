// The cue sheet editor "VIDuzuri": a separate, resizable window that edits one cue sheet as
// plain text, with bulk changes (replace a text in every line, cut folders off FILE lines)
// and a split into one sheet per track.
#pragma once

#include <QWidget>
#include "settings/model/textid.h"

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

class CueEditorWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit CueEditorWindow(const StringTable& texts, QWidget* parent = nullptr);
  ~CueEditorWindow() override;

  static constexpr const char* kOpenFilter = "CUE Sheet Files (*.cue);;All Files (*)";

  // Hints, captions and labels of the current language. The file field shows string 82
  // only while no cue sheet is open.
  void applyTexts();
  // Runs on every showing.
  void applyShownTexts();

  bool sheetOpen() const { return sheetOpen_; }

  QToolBar* toolBar = nullptr;
  QToolButton* openButton = nullptr;
  QToolButton* saveButton = nullptr;
  QToolButton* splitButton = nullptr;
  QToolButton* undoButton = nullptr;
  QLabel* fileLabel = nullptr;
  QLineEdit* fileEdit = nullptr;
  QGroupBox* changesGroup = nullptr;
  QCheckBox* replaceBox = nullptr;  // setting Replace
  QLineEdit* replaceFromEdit = nullptr;        // setting ReplaceFrom
  QLabel* arrowLabel = nullptr;
  QLineEdit* replaceToEdit = nullptr;          // setting ReplaceTo
  QCheckBox* caseSensitiveBox = nullptr;     // setting CaseSensitive
  QCheckBox* fileNamesOnlyBox = nullptr;    // setting Paths
  QPushButton* applyButton = nullptr;
  QPlainTextEdit* sheetEdit = nullptr;
  QStatusBar* statusBar = nullptr;
  QLabel* caretLabel = nullptr;  // caret position
  QLabel* modifiedLabel = nullptr;  // modified mark
  QLabel* messageLabel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QString text(TextId id) const;

  const StringTable& texts_;
  bool sheetOpen_ = false;
};

}  // namespace scorch
