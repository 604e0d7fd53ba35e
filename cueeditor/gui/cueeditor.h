// The cue sheet editor "VIDuzuri": a separate, resizable window that edits one cue sheet as
// plain text, with bulk changes (replace a text in every line, cut folders off FILE lines)
// and a split into one sheet per track.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "import/model/textlines.h"
#include "texts/model/textid.h"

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
  // The path of the open cue sheet ("" while none is open).
  QString sheetPath() const;
  bool isModified() const;

  // Loads the file at `path` into the text area. Unsaved changes are offered for saving
  // first; when the user cancels, or the file cannot be read, the editor keeps what it
  // showed. Returns true when the file was opened.
  bool openCueFile(const QString& path);
  // The Open button: the open dialog, then openCueFile.
  void openWithDialog();
  // Writes the text to the open sheet's file, each line followed by CR LF, in the form the
  // file was read in. False (after telling the user) when it cannot be written.
  bool save();
  void undo();
  // The checked bulk changes over all lines.
  void applyChanges();
  // One cue sheet per track beside the open sheet; stops at the first file that cannot be
  // written.
  void splitIntoTracks();
  // Asks whether unsaved changes should be saved (Save, Discard, Cancel). True when the
  // caller may go on: nothing was pending, the changes were saved, or the user discarded
  // them.
  bool settleChanges();

  // The enabling rule of the bulk-change controls.
  void updateChangeControls();
  // Status bar and buttons after a change of the text.
  void updateModifiedState(bool modified);
  void updateCaretStatus();

  // The lines of the text area as they would be saved.
  std::vector<std::string> lines() const;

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
  QLabel* fileNamesOnlyLabel = nullptr;     // its caption, which wraps at narrow widths
  QPushButton* applyButton = nullptr;
  QPlainTextEdit* sheetEdit = nullptr;
  QStatusBar* statusBar = nullptr;
  QLabel* caretLabel = nullptr;  // caret position
  QLabel* modifiedLabel = nullptr;  // modified mark
  QLabel* messageLabel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString text(TextId id) const;

  const StringTable& texts_;
  void setLines(const std::vector<std::string>& lines, bool asEdit);
  void showFileError(const std::string& message);

  bool sheetOpen_ = false;
  // How the open sheet's bytes were written; saves and split files keep it.
  TextFileForm form_;
};

}  // namespace scorch
