// The main window: the track list, the disc Artist and Title fields, the disc length, the
// writing options and the command buttons. It shows the session's disc and forwards what
// the user does to the intake and the list commands; it holds no program state of its own.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/core/intake.h"
#include "app/core/session.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace scorch {

class TrackListModel;
class TrackListView;

class MainWindow final : public QWidget, private DiscObserver, private IntakeObserver {
  Q_OBJECT

 public:
  explicit MainWindow(Session& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  Session& session() { return session_; }
  Disc& disc() { return session_.disc; }
  Intake& intake() { return *intake_; }

  // Puts the current language's texts into the controls.
  void applyTexts();
  // Keeps the program's windows above others while On Top is down.
  void applyOnTop();
  // Windows that follow the On Top state together with this one.
  void addOnTopWindow(QWidget* window) { onTopWindows_.push_back(window); }

  // Hooks for windows that arrive with the program object: the settings dialog (and the
  // writer scan), the cue sheet editor, the About dialog, text updates of the editor, the
  // wait window, and the end of the program.
  std::function<void()> onSettings;
  std::function<void()> onToggleEditor;
  std::function<void()> onAbout;
  std::function<void()> onApplyEditorTexts;
  std::function<void()> onLongOperationStarted;
  std::function<void()> onLongOperationFinished;
  std::function<void()> onClosed;
  // Asked before the window closes (and the program ends); false keeps it open.
  std::function<bool()> canClose;

  // The ReplayGain choice of the moment: "NO", "AL" (album) or "TR" (track).
  std::string gainMode() const;

  // The window's size when it first opens; it may be made larger, not smaller.
  static constexpr int kDefaultWidth = 452;
  static constexpr int kDefaultHeight = 514;
  static constexpr int kNameColumnWidth = 243;
  static constexpr int kNameColumnNarrow = 227;

  QLabel* artistLabel = nullptr;
  QLineEdit* artistEdit = nullptr;
  QLabel* titleLabel = nullptr;
  QLineEdit* titleEdit = nullptr;
  TrackListView* trackList = nullptr;
  QPushButton* burnButton = nullptr;
  QLabel* speedLabel = nullptr;
  QComboBox* speedBox = nullptr;
  QCheckBox* ejectBox = nullptr;
  QCheckBox* closeDiscBox = nullptr;
  QGroupBox* lengthGroup = nullptr;
  QLabel* lengthLabel = nullptr;
  QPushButton* clearButton = nullptr;
  QPushButton* discInfoButton = nullptr;
  QPushButton* eraseButton = nullptr;
  QPushButton* unlockButton = nullptr;
  QPushButton* settingsButton = nullptr;
  QPushButton* onTopButton = nullptr;
  QPushButton* aboutButton = nullptr;
  QPushButton* quitButton = nullptr;
  QGroupBox* preProcessingGroup = nullptr;
  QCheckBox* replayGainBox = nullptr;
  QComboBox* replayGainTypeBox = nullptr;
  QGroupBox* extrasGroup = nullptr;
  QToolButton* extrasButton = nullptr;
  QMenu* listMenu = nullptr;
  QAction* addFilesAction = nullptr;
  QAction* playAction = nullptr;
  QAction* deleteAction = nullptr;
  QAction* selectAllAction = nullptr;
  QAction* copyListAction = nullptr;
  QMenu* extrasMenu = nullptr;
  QAction* editorAction = nullptr;
  QAction* crlfAction = nullptr;
  QAction* flacCueAction = nullptr;

 public slots:
  void clearList();
  void updateReplayGainControls();
  void play();
  void deleteSelected();
  void selectAll();
  void copyList();
  // Add… (Ctrl+O): files chosen in a file dialog come in as one drop.
  void addFiles();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void shown();
  void showListMenu(const QPoint& pos);
  void deleteByKey();
  void moveRows(const std::vector<int>& selectedRows, int targetRow);
  // The Name column takes the width the list has beyond the other two columns (and the
  // vertical scroll bar once the list outgrows the view).
  void fitNameColumn();
  // Keyboard accelerators for the labels, buttons and boxes, from their captions.
  void giveAccelerators();

  // DiscObserver
  void tracksInserted(int first, int count) override;
  void tracksRemoved(int first, int count) override;
  void discLengthChanged() override;
  void discFieldsChanged() override;
  void fixedOrderChanged() override;
  void discCleared() override;
  // IntakeObserver
  void errorRaised(const std::string& message) override;
  void messageRaised(const std::string& message) override;
  void filesSkipped(const std::vector<SkippedFile>& skipped) override;
  void longOperationStarted() override;
  void longOperationFinished() override;

  Session& session_;
  std::unique_ptr<Intake> intake_;
  TrackListModel* model_ = nullptr;
  std::vector<QWidget*> onTopWindows_;
  // True while applyOnTop re-creates windows with new flags.
  bool changingFlags_ = false;
  // Past 26 tracks the Name column makes room for the scroll bar until Clear.
  bool nameColumnNarrow_ = false;
};

}  // namespace scorch
