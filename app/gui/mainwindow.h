// The main window: the track list, the disc Artist and Title fields, the disc length, the
// writing options and the command buttons. It owns the program-wide state (track table,
// counters, flags, string table) and the intake, and hands them to the code that needs
// them.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/appstate.h"
#include "app/core/intake.h"
#include "app/core/tracklistview.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace scorch {

class TrackListWidget;

class TfrmMain final : public QWidget, public TrackListView {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  AppState& state() { return state_; }
  Intake& intake() { return *intake_; }

  // TrackListView
  int rowCount() const override;
  ListRow row(int index) const override;
  void appendRow(const ListRow& row) override;
  void insertRow(int index, const ListRow& row) override;
  void removeRow(int index) override;
  void setRowCaption(int index, const std::string& caption) override;
  void removeAllRows() override;
  std::string artistText() const override;
  void setArtistText(const std::string& text) override;
  std::string titleText() const override;
  void setTitleText(const std::string& text) override;
  void setLengthText(const std::string& text) override;
  void resetControls() override;
  void setFixedOrder(bool fixed) override;
  void showError(const std::string& message) override;
  void showMessage(const std::string& message) override;
  void runLongOperation(const std::function<void()>& work) override;

  // Puts the current language's texts into the controls.
  void ApplyTexts();
  // Keeps the program's windows above others while On Top is down.
  void applyOnTop();
  // Windows that follow the On Top state together with this one.
  void addOnTopWindow(QWidget* window) { onTopWindows_.push_back(window); }

  // Hooks for windows that arrive with the program object: the settings dialog (and the
  // writer scan), the cue sheet editor, the About dialog, and text updates of the editor.
  std::function<void()> onSettings;
  std::function<void()> onToggleEditor;
  std::function<void()> onAbout;
  std::function<void()> onApplyEditorTexts;
  // Runs a long list operation with the wait window up.
  std::function<void(const std::function<void()>&)> onRunLongOperation;
  // The main window closed: the program ends.
  std::function<void()> onClosed;

  // Imports a cue sheet named on the command line.
  void importCueSheet(const std::string& path);

  static constexpr int kNameColumnWidth = 243;
  static constexpr int kNameColumnNarrow = 227;

  // Controls, named as the handlers and settings know them.
  QLabel* lblArtist = nullptr;
  QLineEdit* lbldtArtist = nullptr;
  QLabel* lblTitle = nullptr;
  QLineEdit* lbldtTitle = nullptr;
  TrackListWidget* ListView1 = nullptr;
  QPushButton* btnScorch = nullptr;
  QLabel* lblSpeed = nullptr;
  QComboBox* cmbxSpeed = nullptr;
  QCheckBox* chckbxEject = nullptr;
  QCheckBox* chckbxCloseCD = nullptr;
  QGroupBox* grpbxCDLength = nullptr;
  QLabel* lblLength = nullptr;
  QPushButton* btnClear = nullptr;
  QPushButton* btnDiscInfo = nullptr;
  QPushButton* btnErase = nullptr;
  QPushButton* btnUnlock = nullptr;
  QPushButton* btnSettings = nullptr;
  QPushButton* spdbtnAOnTop = nullptr;
  QPushButton* btnAbout = nullptr;
  QPushButton* btnQuit = nullptr;
  QGroupBox* grpbxPreProcessing = nullptr;
  QCheckBox* chckbxWaveGain = nullptr;
  QComboBox* cmbxWaveGain = nullptr;
  QGroupBox* grpbxExtras = nullptr;
  QToolButton* tlbtnExtras = nullptr;
  QMenu* PopupMenuList = nullptr;
  QAction* PMIPlay = nullptr;
  QAction* PMIDelete = nullptr;
  QAction* PMISelectAll = nullptr;
  QAction* PMICopyListToClipboard = nullptr;
  QMenu* PopupMenuExtras = nullptr;
  QAction* PMIVIDuzuri = nullptr;
  QAction* PMICRLF = nullptr;
  QAction* PMIFlacCue = nullptr;

 public slots:
  void btnClearClick();
  void btnQuitClick();
  void btnAboutClick();
  void btnSettingsClick();
  void spdbtnAOnTopClick();
  void Vysedenie();
  void tlbtnExtrasClick();
  void PopupMenuListPopup(const QPoint& pos);
  void PMIPlayClick();
  void PMIDeleteClick();
  void PMISelectAllClick();
  void PMICopyListToClipboardClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void FormShow();
  void ListView1Insert();
  void ListView1Change();
  void ListView1KeyUp(QKeyEvent* event);
  void ListView1DragDrop(const std::vector<int>& selectedRows, int targetRow);
  std::vector<int> selectedRows() const;  // 0-based, ascending

  AppState state_;
  std::unique_ptr<Intake> intake_;
  std::vector<QWidget*> onTopWindows_;
};

}  // namespace scorch
