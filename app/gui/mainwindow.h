// The main window: the track list, the disc Artist and Title fields, the disc length, the
// writing options and the command buttons. It shows the program core's disc and settings,
// hands drops and list commands to the core, and tells the program through signals what
// the user asks of the other windows; it holds no program state of its own.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "disc/model/disc.h"
#include "settings/model/settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace scorch {

class CloseGuard;
class DiscGauge;
class ProgramCore;
class TrackDialog;
class TrackListModel;
class TrackListView;

class MainWindow final : public QWidget, private DiscObserver, private SettingsObserver {
  Q_OBJECT

 public:
  explicit MainWindow(ProgramCore& core, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Puts the current language's texts into the controls.
  void applyTexts();
  // Windows that follow the On Top state together with this one.
  void addOnTopWindow(QWidget* window) { onTopWindows_.push_back(window); }
  // The capacity of the blank disc in the drive, as disk-info reported it; the gauge
  // measures the list against it.
  void setDiscCapacity(std::optional<int> seconds);
  // Asked before the window closes (and the program ends); a no keeps it open.
  void setCloseGuard(CloseGuard* guard) { closeGuard_ = guard; }
  // Edits of the list that are not saved are asked about (Save / Discard / Cancel); true
  // when the program may go on and quit.
  bool settleListChanges();
  // Save List… (Ctrl+S): the list as a cue sheet, at a name the user chooses; true once
  // it is written.
  bool saveList();
  // Track Properties… (Alt+Enter): the track dialog for the current row.
  void openTrackDialog();

  static constexpr int kNumberColumnWidth = 44;
  static constexpr int kNameColumnWidth = 243;
  static constexpr int kNameColumnNarrow = 227;
  static constexpr int kPerformerColumnWidth = 130;
  static constexpr int kLengthColumnWidth = 54;
  // The window's least size: room for every column of the list at its own width.
  static constexpr int kMinimumWidth = kMainMinWidth + kPerformerColumnWidth;

 signals:
  // What the user asks of the other windows and of the drive.
  void burnRequested();
  void settingsRequested();
  void aboutRequested();
  void editorToggleRequested();
  void discInfoRequested();
  void eraseRequested();
  void unlockRequested();
  void crlfCopiesRequested();
  void flacCueSheetRequested();
  // The window became visible (at start and after a burn); not when the On Top state
  // re-creates it.
  void shown();
  // The window closed: the program ends.
  void closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void wireSettings();
  void showListMenu(const QPoint& pos);
  void updateReplayGainControls();
  // What can be used while a plan is checked or burned: nothing that would change the list,
  // the settings of a burn or the drive. The burn button wants a list, the writer's
  // options the writer.
  void updateBurnControls();
  // The Write to box shows the core's target; the writer's options count only for the writer.
  void showWriteTarget();
  // Keeps the program's windows above others while On Top is down.
  void applyOnTop();
  // The list commands.
  void clearList();
  void play();
  void deleteSelected();
  void deleteByKey();
  void selectAll();
  void copyList();
  // Add… (Ctrl+O): files chosen in a file dialog come in as one drop.
  void addFiles();
  // Add Folder… (Ctrl+Shift+O): a folder chosen in a folder dialog comes in as a dropped
  // folder does.
  void addFolder();
  // The one command that reorders rows, for drags and for Move Up / Move Down: the rows
  // (1-based) go onto the target row, a cue sheet's tracks as one; a drag within a cue
  // sheet moves nothing, and the user is told why.
  void moveRows(const std::vector<int>& selectedRows, int targetRow);
  // The selected rows one place up or down, and still selected there.
  void moveSelection(bool up);
  // The list commands that depend on the selection and the history: enabled exactly when
  // they can do something.
  void updateListActions();
  // A title or performer edited in place.
  bool editCell(int row, int column, const std::string& text);
  // Says why the rows cannot be moved or deleted with a key.
  void explainFixedOrder();
  // The Name column takes the width the list has beyond the other two columns (and the
  // vertical scroll bar once the list outgrows the view).
  void fitNameColumn();
  // The list's width with every column at its own width.
  int defaultListWidth() const;
  // Keyboard accelerators for the labels, buttons and boxes, from their captions.
  void giveAccelerators();
  // The right column's controls, top to bottom, and their common width: the longest
  // caption of the current language.
  std::vector<QWidget*> rightColumn() const;
  void fitRightColumn();
  void showError(const QString& message);

  // The writing options as the settings hold them; the place and size kept in them.
  void showSetting(const SettingField& field);
  void placeFromSettings();
  void notePlacement();

  // DiscObserver
  void tracksInserted(int first, int count) override;
  void tracksRemoved(int first, int count) override;
  void tracksReordered() override;
  void discLengthChanged() override;
  void discFieldsChanged() override;
  void fixedOrderChanged() override;
  void discCleared() override;
  // SettingsObserver
  void settingChanged(const SettingField& field) override;
  void settingsReplaced() override;

  ProgramCore& core_;
  Disc& disc_;
  SettingsModel& settings_;
  CloseGuard* closeGuard_ = nullptr;
  TrackListModel* model_ = nullptr;
  std::vector<QWidget*> onTopWindows_;
  // True while applyOnTop re-creates windows with new flags.
  bool changingFlags_ = false;
  // True while the controls take the settings' values, or the window its kept place.
  bool showing_ = false;
  // Past 26 tracks the Name column makes room for the scroll bar until Clear.
  bool nameColumnNarrow_ = false;
  // True while the disc's fields are put into the edits (which then write nothing back).
  bool showingDisc_ = false;

  QLabel* artistLabel_ = nullptr;
  QLineEdit* artistEdit_ = nullptr;
  QLabel* titleLabel_ = nullptr;
  QLineEdit* titleEdit_ = nullptr;
  QLabel* catalogLabel_ = nullptr;
  QLineEdit* catalogEdit_ = nullptr;
  TrackListView* trackList_ = nullptr;
  TrackDialog* trackDialog_ = nullptr;
  DiscGauge* gauge_ = nullptr;
  QPushButton* burnButton_ = nullptr;
  QLabel* writeToLabel_ = nullptr;
  QComboBox* writeToBox_ = nullptr;  // the core's write target
  QLabel* speedLabel_ = nullptr;
  QComboBox* speedBox_ = nullptr;      // setting Speed
  QCheckBox* ejectBox_ = nullptr;      // setting Eject
  QCheckBox* closeDiscBox_ = nullptr;  // setting CloseCD
  QCheckBox* simulateBox_ = nullptr;   // setting Simulate
  QLabel* copiesLabel_ = nullptr;
  QSpinBox* copiesBox_ = nullptr;  // the core's copies
  QGroupBox* lengthGroup_ = nullptr;
  QLabel* lengthLabel_ = nullptr;
  QPushButton* clearButton_ = nullptr;
  QPushButton* discInfoButton_ = nullptr;
  QPushButton* eraseButton_ = nullptr;
  QPushButton* unlockButton_ = nullptr;
  QPushButton* settingsButton_ = nullptr;
  QPushButton* onTopButton_ = nullptr;  // setting OnTop
  QPushButton* aboutButton_ = nullptr;
  QPushButton* quitButton_ = nullptr;
  QGroupBox* preProcessingGroup_ = nullptr;
  QCheckBox* replayGainBox_ = nullptr;      // setting ReplayGain
  QComboBox* replayGainTypeBox_ = nullptr;  // setting ReplayGainType
  QGroupBox* extrasGroup_ = nullptr;
  QToolButton* extrasButton_ = nullptr;
  QMenu* listMenu_ = nullptr;
  QAction* addFilesAction_ = nullptr;
  QAction* addFolderAction_ = nullptr;
  QAction* playAction_ = nullptr;
  QAction* deleteAction_ = nullptr;
  QAction* selectAllAction_ = nullptr;
  QAction* copyListAction_ = nullptr;
  QAction* moveUpAction_ = nullptr;
  QAction* moveDownAction_ = nullptr;
  QAction* propertiesAction_ = nullptr;
  QAction* saveListAction_ = nullptr;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  QMenu* extrasMenu_ = nullptr;
  QAction* editorAction_ = nullptr;
  QAction* crlfAction_ = nullptr;
  QAction* flacCueAction_ = nullptr;
};

}  // namespace scorch
