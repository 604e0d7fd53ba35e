#include "app/gui/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMoveEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/core/listcommands.h"
#include "app/core/programcore.h"
#include "app/gui/discgauge.h"
#include "app/gui/trackdialog.h"
#include "app/gui/tracklistmodel.h"
#include "app/gui/tracklistview.h"
#include "burn/model/discimage.h"
#include "disc/model/timetext.h"
#include "platform/gui/closeguard.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/screenplacement.h"
#include "platform/model/paths.h"
#include "readers/formats.h"
#include "texts/model/textid.h"

namespace scorch {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// The Erase button's hint, a fixed rhyme.
constexpr const char* kEraseRhyme =
    "Rewritable, wiped and clean,\n"
    "the fastest blank you've ever seen;\n"
    "press it once and wait a while,\n"
    "then fill it up again in style.";
}  // namespace

MainWindow::MainWindow(ProgramCore& core, QWidget* parent)
    : QWidget(parent), core_(core), disc_(core.disc()), settings_(core.settings()) {
  setObjectName(QStringLiteral("mainWindow"));
  buildControls();
  buildMenus();
  setAcceptDrops(true);
  eraseButton_->setToolTip(QString::fromUtf8(kEraseRhyme));
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(100000);
  // What the intake has to tell the user.
  connect(&core_, &ProgramCore::errorReported, this, &MainWindow::showError);
  connect(&core_, &ProgramCore::messageReported, this,
          [this](const QString& message) { Dialogs::information(this, QStringLiteral("Scorch"), message); });
  connect(&core_, &ProgramCore::skippedFilesReported, this,
          [this](const QString& message) { Dialogs::warning(this, QStringLiteral("Scorch"), message); });
  disc_.addObserver(this);
  settings_.addObserver(this);
  settingsReplaced();
  wireSettings();
  applyTexts();
}

MainWindow::~MainWindow() {
  settings_.removeObserver(this);
  disc_.removeObserver(this);
}

void MainWindow::buildControls() {
  setWindowTitle(QStringLiteral("Scorch"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  // Opens at its smallest size; a larger window gives the track list the room.
  setMinimumSize(kMinimumWidth, kMainMinHeight);
  resize(kMinimumWidth, kMainMinHeight);

  artistLabel_ = new QLabel(this);
  artistLabel_->setObjectName(QStringLiteral("artistLabel"));
  artistEdit_ = new QLineEdit(this);
  artistEdit_->setObjectName(QStringLiteral("artistEdit"));
  artistLabel_->setBuddy(artistEdit_);
  titleLabel_ = new QLabel(this);
  titleLabel_->setObjectName(QStringLiteral("titleLabel"));
  titleEdit_ = new QLineEdit(this);
  titleEdit_->setObjectName(QStringLiteral("titleEdit"));
  titleLabel_->setBuddy(titleEdit_);
  // The disc's catalog number, shown so that one a cue sheet gave can be seen and cleared.
  catalogLabel_ = new QLabel(this);
  catalogLabel_->setObjectName(QStringLiteral("catalogLabel"));
  catalogEdit_ = new QLineEdit(this);
  catalogEdit_->setObjectName(QStringLiteral("catalogEdit"));
  catalogEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}")), catalogEdit_));
  catalogEdit_->setClearButtonEnabled(true);
  catalogLabel_->setBuddy(catalogEdit_);

  trackList_ = new TrackListView(this);
  trackList_->setObjectName(QStringLiteral("trackList"));
  model_ = new TrackListModel(disc_, this);
  model_->setEditor(
      [this](int row, TrackListModel::Column column, const std::string& text) { return editCell(row, column, text); });
  trackList_->setModel(model_);
  trackList_->setRootIsDecorated(false);
  trackList_->setUniformRowHeights(true);
  trackList_->setAllColumnsShowFocus(true);
  trackList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  trackList_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A title or performer is edited in place with F2 or a double click.
  trackList_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
  // Reached with Tab like every other control.
  trackList_->setFocusPolicy(Qt::StrongFocus);
  trackList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trackList_->header()->setStretchLastSection(false);
  trackList_->header()->setSectionsMovable(false);
  trackList_->setColumnWidth(TrackListModel::NumberColumn, kNumberColumnWidth);
  trackList_->setColumnWidth(TrackListModel::NameColumn, kNameColumnWidth);
  trackList_->setColumnWidth(TrackListModel::PerformerColumn, kPerformerColumnWidth);
  trackList_->setColumnWidth(TrackListModel::LengthColumn, kLengthColumnWidth);
  trackList_->setIconSize(QSize(13, 13));
  connect(trackList_, &TrackListView::filesDropped, this,
          [this](const std::vector<std::string>& paths) { core_.drop(paths); });
  connect(trackList_, &TrackListView::rowsDropped, this, &MainWindow::moveRows);
  connect(trackList_, &TrackListView::deleteKeyReleased, this, &MainWindow::deleteByKey);
  connect(trackList_, &TrackListView::reorderRefused, this, [this] {
    if (disc_.fixedOrder()) explainFixedOrder();
  });
  connect(trackList_, &TrackListView::menuRequested, this, &MainWindow::showListMenu);
  // A double click on a title or performer edits it; on the number or the length it plays.
  connect(trackList_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && TrackListModel::isEditable(index.column())) return;
    if (!trackList_->selectedRows().empty()) play();
  });
  connect(trackList_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainWindow::updateListActions);
  trackDialog_ = new TrackDialog(core_.strings(), this);
  connect(trackDialog_, &QDialog::accepted, this,
          [this] { core_.editTrackAndDisc(trackDialog_->row(), trackDialog_->trackEdit(), trackDialog_->discEdit()); });

  gauge_ = new DiscGauge(core_.strings(), this);
  gauge_->setObjectName(QStringLiteral("discGauge"));

  burnButton_ = new QPushButton(this);
  burnButton_->setObjectName(QStringLiteral("burnButton"));
  QFont bold = burnButton_->font();
  bold.setBold(true);
  bold.setPointSize(12);
  burnButton_->setFont(bold);
  burnButton_->setEnabled(false);

  // Where the disc goes: the writer, or a disc image to burn later or elsewhere.
  writeToLabel_ = new QLabel(this);
  writeToLabel_->setObjectName(QStringLiteral("writeToLabel"));
  writeToLabel_->setAlignment(Qt::AlignCenter);
  writeToBox_ = new QComboBox(this);
  writeToBox_->setObjectName(QStringLiteral("writeToBox"));
  writeToBox_->addItems({QString(), QString()});
  writeToLabel_->setBuddy(writeToBox_);
  connect(writeToBox_, &QComboBox::activated, this,
          [this](int index) { core_.setWriteTarget(index == 1 ? WriteTarget::Image : WriteTarget::Writer); });
  connect(&core_, &ProgramCore::writeTargetChanged, this, &MainWindow::showWriteTarget);
  connect(&core_, &ProgramCore::burnActivityChanged, this, &MainWindow::updateBurnControls);

  speedLabel_ = new QLabel(this);
  speedLabel_->setObjectName(QStringLiteral("speedLabel"));
  speedLabel_->setAlignment(Qt::AlignCenter);
  speedBox_ = new QComboBox(this);
  speedBox_->setObjectName(QStringLiteral("speedBox"));
  for (std::string_view speed : kSpeedEntries)
    speedBox_->addItem(QString::fromLatin1(speed.data(), static_cast<qsizetype>(speed.size())));
  speedBox_->setMaxVisibleItems(14);

  ejectBox_ = new QCheckBox(this);
  ejectBox_->setObjectName(QStringLiteral("ejectBox"));
  closeDiscBox_ = new QCheckBox(this);
  closeDiscBox_->setObjectName(QStringLiteral("closeDiscBox"));
  simulateBox_ = new QCheckBox(this);
  simulateBox_->setObjectName(QStringLiteral("simulateBox"));
  copiesLabel_ = new QLabel(this);
  copiesLabel_->setObjectName(QStringLiteral("copiesLabel"));
  copiesLabel_->setAlignment(Qt::AlignCenter);
  copiesBox_ = new QSpinBox(this);
  copiesBox_->setObjectName(QStringLiteral("copiesBox"));
  copiesBox_->setRange(1, ProgramCore::kMostCopies);
  copiesBox_->setValue(core_.copies());
  copiesLabel_->setBuddy(copiesBox_);
  connect(copiesBox_, &QSpinBox::valueChanged, this, [this](int copies) { core_.setCopies(copies); });

  lengthGroup_ = new QGroupBox(this);
  lengthGroup_->setObjectName(QStringLiteral("lengthGroup"));
  lengthLabel_ = new QLabel(QStringLiteral("00:00"), lengthGroup_);
  lengthLabel_->setObjectName(QStringLiteral("lengthLabel"));
  lengthLabel_->setAlignment(Qt::AlignCenter);
  QFont big = lengthLabel_->font();
  big.setPointSize(18);
  lengthLabel_->setFont(big);
  auto* lengthLayout = new QVBoxLayout(lengthGroup_);
  lengthLayout->setContentsMargins(2, 2, 2, 2);
  lengthLayout->addWidget(lengthLabel_);

  const auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  clearButton_ = button("clearButton");
  discInfoButton_ = button("discInfoButton");
  eraseButton_ = button("eraseButton");
  unlockButton_ = button("unlockButton");
  settingsButton_ = button("settingsButton");
  onTopButton_ = button("onTopButton");
  onTopButton_->setCheckable(true);
  aboutButton_ = button("aboutButton");
  quitButton_ = button("quitButton");
  connect(burnButton_, &QPushButton::clicked, this, &MainWindow::burnRequested);
  connect(clearButton_, &QPushButton::clicked, this, &MainWindow::clearList);
  connect(discInfoButton_, &QPushButton::clicked, this, &MainWindow::discInfoRequested);
  connect(eraseButton_, &QPushButton::clicked, this, &MainWindow::eraseRequested);
  connect(unlockButton_, &QPushButton::clicked, this, &MainWindow::unlockRequested);
  connect(settingsButton_, &QPushButton::clicked, this, &MainWindow::settingsRequested);
  connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::aboutRequested);
  connect(quitButton_, &QPushButton::clicked, this, &QWidget::close);
  // What the user types into the disc's fields stays when a cue sheet comes in later.
  connect(artistEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!showingDisc_) core_.enterArtist(ss(text));
  });
  connect(titleEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!showingDisc_) core_.enterTitle(ss(text));
  });
  connect(catalogEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!showingDisc_) core_.enterCatalog(ss(text));
  });
  connect(&core_, &ProgramCore::historyChanged, this, &MainWindow::updateListActions);

  preProcessingGroup_ = new QGroupBox(this);
  preProcessingGroup_->setObjectName(QStringLiteral("preProcessingGroup"));
  replayGainBox_ = new QCheckBox(preProcessingGroup_);
  replayGainBox_->setObjectName(QStringLiteral("replayGainBox"));
  replayGainTypeBox_ = new QComboBox(preProcessingGroup_);
  replayGainTypeBox_->setObjectName(QStringLiteral("replayGainTypeBox"));
  replayGainTypeBox_->addItems({QString(), QString()});
  replayGainTypeBox_->setEnabled(false);
  auto* pre = new QVBoxLayout(preProcessingGroup_);
  pre->setContentsMargins(4, 2, 4, 4);
  pre->addWidget(replayGainBox_);
  pre->addWidget(replayGainTypeBox_);

  extrasGroup_ = new QGroupBox(this);
  extrasGroup_->setObjectName(QStringLiteral("extrasGroup"));
  extrasButton_ = new QToolButton(extrasGroup_);
  extrasButton_->setObjectName(QStringLiteral("extrasButton"));
  extrasButton_->setAutoRaise(true);
  extrasButton_->setPopupMode(QToolButton::MenuButtonPopup);
  extrasButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  extrasButton_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(extrasButton_, &QToolButton::clicked, this, &MainWindow::editorToggleRequested);
  auto* extras = new QHBoxLayout(extrasGroup_);
  extras->setContentsMargins(4, 2, 4, 4);
  extras->addWidget(extrasButton_);

  auto* edits = new QGridLayout;
  edits->addWidget(artistLabel_, 0, 0);
  edits->addWidget(artistEdit_, 0, 1);
  edits->addWidget(titleLabel_, 1, 0);
  edits->addWidget(titleEdit_, 1, 1);
  edits->addWidget(catalogLabel_, 2, 0);
  edits->addWidget(catalogEdit_, 2, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(preProcessingGroup_, 1);
  bottom->addWidget(extrasGroup_);

  auto* left = new QVBoxLayout;
  left->addLayout(edits);
  left->addWidget(trackList_, 1);
  left->addWidget(gauge_);
  left->addLayout(bottom);

  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  right->addWidget(burnButton_);
  right->addWidget(writeToLabel_);
  right->addWidget(writeToBox_);
  right->addWidget(speedLabel_);
  right->addWidget(speedBox_);
  right->addWidget(ejectBox_);
  right->addWidget(closeDiscBox_);
  right->addWidget(simulateBox_);
  right->addWidget(copiesLabel_);
  right->addWidget(copiesBox_);
  right->addWidget(lengthGroup_);
  right->addStretch(1);
  for (QPushButton* b : {clearButton_, discInfoButton_, eraseButton_, unlockButton_, settingsButton_, onTopButton_,
                         aboutButton_, quitButton_})
    right->addWidget(b);

  // The right column is as wide as its longest caption in the current language needs, and
  // never narrower than the window's original design (fitRightColumn).
  speedLabel_->setWordWrap(true);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->setSpacing(4);
  main->addLayout(left, 1);
  main->addLayout(right, 0);
  // The list grows with the window; the right column stays as it is, its buttons at the foot.
  trackList_->setMinimumWidth(defaultListWidth());
  trackList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Tab goes from the edits to the list, then to the right column.
  setTabOrder(titleEdit_, catalogEdit_);
  setTabOrder(catalogEdit_, trackList_);
  setTabOrder(trackList_, burnButton_);
}

void MainWindow::buildMenus() {
  listMenu_ = new QMenu(this);
  listMenu_->setObjectName(QStringLiteral("listMenu"));
  addFilesAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString());
  addFilesAction_->setObjectName(QStringLiteral("addFilesAction"));
  addFilesAction_->setShortcut(QKeySequence::Open);
  // Ctrl+O works anywhere in the window.
  addFilesAction_->setShortcutContext(Qt::WindowShortcut);
  QWidget::addAction(addFilesAction_);
  connect(addFilesAction_, &QAction::triggered, this, &MainWindow::addFiles);
  addFolderAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QString());
  addFolderAction_->setObjectName(QStringLiteral("addFolderAction"));
  addFolderAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  addFolderAction_->setShortcutContext(Qt::WindowShortcut);
  QWidget::addAction(addFolderAction_);
  connect(addFolderAction_, &QAction::triggered, this, &MainWindow::addFolder);
  listMenu_->addSeparator();
  playAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QString());
  playAction_->setObjectName(QStringLiteral("playAction"));
  listMenu_->addSeparator();
  deleteAction_ = listMenu_->addAction(QString());
  deleteAction_->setObjectName(QStringLiteral("deleteAction"));
  listMenu_->addSeparator();
  moveUpAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QString());
  moveUpAction_->setObjectName(QStringLiteral("moveUpAction"));
  moveUpAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  moveDownAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
  moveDownAction_->setObjectName(QStringLiteral("moveDownAction"));
  moveDownAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
  propertiesAction_ = listMenu_->addAction(QString());
  propertiesAction_->setObjectName(QStringLiteral("propertiesAction"));
  propertiesAction_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
  listMenu_->addSeparator();
  undoAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QString());
  undoAction_->setObjectName(QStringLiteral("undoAction"));
  undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QString());
  redoAction_->setObjectName(QStringLiteral("redoAction"));
  redoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  saveListAction_ = listMenu_->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString());
  saveListAction_->setObjectName(QStringLiteral("saveListAction"));
  saveListAction_->setShortcut(QKeySequence::Save);
  // Undo, Redo and Save List work anywhere in the window; an edit with the focus keeps its
  // own Ctrl+Z for what is typed into it.
  for (QAction* a : {undoAction_, redoAction_, saveListAction_}) {
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
  }
  listMenu_->addSeparator();
  selectAllAction_ = listMenu_->addAction(QString());
  selectAllAction_->setObjectName(QStringLiteral("selectAllAction"));
  selectAllAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  copyListAction_ = listMenu_->addAction(QString());
  copyListAction_->setObjectName(QStringLiteral("copyListAction"));
  copyListAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  for (QAction* a : {playAction_, deleteAction_, selectAllAction_, copyListAction_, moveUpAction_, moveDownAction_,
                     propertiesAction_, undoAction_, redoAction_, saveListAction_})
    a->setEnabled(false);
  // The shortcuts work while the list has the focus, so the edits keep their own Ctrl+A/C.
  for (QAction* a : {selectAllAction_, copyListAction_, moveUpAction_, moveDownAction_, propertiesAction_}) {
    a->setShortcutContext(Qt::WidgetShortcut);
    trackList_->addAction(a);
  }
  connect(playAction_, &QAction::triggered, this, &MainWindow::play);
  connect(deleteAction_, &QAction::triggered, this, &MainWindow::deleteSelected);
  connect(selectAllAction_, &QAction::triggered, this, &MainWindow::selectAll);
  connect(copyListAction_, &QAction::triggered, this, &MainWindow::copyList);
  connect(moveUpAction_, &QAction::triggered, this, [this] { moveSelection(true); });
  connect(moveDownAction_, &QAction::triggered, this, [this] { moveSelection(false); });
  connect(propertiesAction_, &QAction::triggered, this, &MainWindow::openTrackDialog);
  connect(undoAction_, &QAction::triggered, this, [this] { core_.undo(); });
  connect(redoAction_, &QAction::triggered, this, [this] { core_.redo(); });
  connect(saveListAction_, &QAction::triggered, this, &MainWindow::saveList);

  extrasMenu_ = new QMenu(this);
  extrasMenu_->setObjectName(QStringLiteral("extrasMenu"));
  editorAction_ = extrasMenu_->addAction(QStringLiteral("VIDuzuri"));
  editorAction_->setObjectName(QStringLiteral("editorAction"));
  crlfAction_ = extrasMenu_->addAction(QString());
  crlfAction_->setObjectName(QStringLiteral("crlfAction"));
  flacCueAction_ = extrasMenu_->addAction(QStringLiteral("Create a CUE for one APE file from multiple FLAC files"));
  flacCueAction_->setObjectName(QStringLiteral("flacCueAction"));
  // The editor entry does what a click on the Extras button does.
  connect(editorAction_, &QAction::triggered, extrasButton_, &QToolButton::click);
  connect(crlfAction_, &QAction::triggered, this, &MainWindow::crlfCopiesRequested);
  connect(flacCueAction_, &QAction::triggered, this, &MainWindow::flacCueSheetRequested);
  extrasButton_->setMenu(extrasMenu_);
}

void MainWindow::applyTexts() {
  const StringTable& t = core_.strings();
  const auto text = [&](TextId id) { return qs(t.text(id)); };
  const auto multiLine = [&](TextId id) { return text(id).replace(QLatin1Char('|'), QLatin1Char('\n')); };
  artistLabel_->setText(text(TextId::ArtistLabel));
  titleLabel_->setText(text(TextId::TitleLabel));
  catalogLabel_->setText(text(TextId::CatalogLabel));
  catalogEdit_->setToolTip(text(TextId::CatalogHint));
  catalogLabel_->setToolTip(text(TextId::CatalogHint));
  copiesLabel_->setText(text(TextId::CopiesLabel));
  copiesLabel_->setToolTip(text(TextId::CopiesHint));
  copiesBox_->setToolTip(text(TextId::CopiesHint));
  burnButton_->setText(text(TextId::BurnButton));
  burnButton_->setToolTip(text(TextId::BurnButtonHint));
  writeToLabel_->setText(text(TextId::WriteToLabel));
  writeToLabel_->setToolTip(text(TextId::WriteToHint));
  writeToBox_->setItemText(0, text(TextId::WriteToWriter));
  writeToBox_->setItemText(1, text(TextId::WriteToImage));
  writeToBox_->setToolTip(text(TextId::WriteToHint));
  speedLabel_->setText(text(TextId::SpeedLabel));
  speedLabel_->setToolTip(text(TextId::SpeedHint));
  speedBox_->setToolTip(text(TextId::SpeedHint));
  ejectBox_->setText(text(TextId::EjectBox));
  ejectBox_->setToolTip(text(TextId::EjectHint));
  closeDiscBox_->setText(text(TextId::CloseDiscBox));
  closeDiscBox_->setToolTip(multiLine(TextId::CloseDiscHint));
  simulateBox_->setText(text(TextId::SimulateBox));
  simulateBox_->setToolTip(text(TextId::SimulateHint));
  lengthGroup_->setTitle(text(TextId::LengthGroup));
  lengthGroup_->setToolTip(text(TextId::LengthHint));
  clearButton_->setText(text(TextId::ClearButton));
  clearButton_->setToolTip(text(TextId::ClearHint));
  discInfoButton_->setText(text(TextId::DiscInfoButton));
  discInfoButton_->setToolTip(text(TextId::DiscInfoHint));
  eraseButton_->setText(text(TextId::EraseButton));
  unlockButton_->setText(text(TextId::UnlockButton));
  unlockButton_->setToolTip(text(TextId::UnlockHint));
  settingsButton_->setText(text(TextId::SettingsButton));
  settingsButton_->setToolTip(text(TextId::SettingsHint));
  onTopButton_->setText(text(TextId::OnTopButton));
  onTopButton_->setToolTip(text(TextId::OnTopHint));
  aboutButton_->setText(text(TextId::AboutButton));
  aboutButton_->setToolTip(text(TextId::AboutHint));
  quitButton_->setText(text(TextId::QuitButton));
  quitButton_->setToolTip(text(TextId::QuitHint));
  model_->setHeaderTexts(
      {text(TextId::TrackColumn), text(TextId::NameColumn), text(TextId::PerformerColumn), text(TextId::LengthColumn)});
  trackList_->setToolTip(text(TextId::TrackListHint) + QStringLiteral("\n") + text(TextId::EditHint));
  preProcessingGroup_->setTitle(text(TextId::PreProcessingGroup));
  preProcessingGroup_->setToolTip(text(TextId::PreProcessingHint));
  replayGainBox_->setText(text(TextId::ReplayGain));
  replayGainBox_->setToolTip(multiLine(TextId::ReplayGainHint));
  const int gainType = replayGainTypeBox_->currentIndex();
  replayGainTypeBox_->setItemText(0, text(TextId::AlbumGain));
  replayGainTypeBox_->setItemText(1, text(TextId::TrackGain));
  replayGainTypeBox_->setCurrentIndex(gainType);
  replayGainTypeBox_->setToolTip(text(TextId::ReplayGainTypeHint));
  extrasGroup_->setTitle(text(TextId::ExtrasGroup));
  gauge_->applyTexts();
  giveAccelerators();
  fitRightColumn();
  extrasButton_->setToolTip(text(TextId::ExtrasHint));
  addFilesAction_->setText(text(TextId::AddButton) + QStringLiteral("…"));
  addFolderAction_->setText(text(TextId::AddFolderAction) + QStringLiteral("…"));
  playAction_->setText(text(TextId::PlayAction));
  deleteAction_->setText(text(TextId::DeleteAction));
  selectAllAction_->setText(text(TextId::SelectAllAction));
  copyListAction_->setText(text(TextId::CopyListAction));
  moveUpAction_->setText(text(TextId::MoveUpAction));
  moveDownAction_->setText(text(TextId::MoveDownAction));
  propertiesAction_->setText(text(TextId::TrackPropertiesAction) + QStringLiteral("…"));
  undoAction_->setText(text(TextId::UndoAction));
  redoAction_->setText(text(TextId::RedoAction));
  saveListAction_->setText(text(TextId::SaveListAction) + QStringLiteral("…"));
  crlfAction_->setText(text(TextId::CrLfAction));
}

std::vector<QWidget*> MainWindow::rightColumn() const {
  return {burnButton_,   writeToLabel_,   writeToBox_,  speedLabel_,  speedBox_,    ejectBox_,       closeDiscBox_,
          simulateBox_,  copiesLabel_,    copiesBox_,   lengthGroup_, clearButton_, discInfoButton_, eraseButton_,
          unlockButton_, settingsButton_, onTopButton_, aboutButton_, quitButton_};
}

void MainWindow::fitRightColumn() {
  constexpr int kDesignWidth =
      kMainMinWidth - 2 * 4 - 4 - (kNumberColumnWidth + kNameColumnWidth + kLengthColumnWidth + 2);
  int width = kDesignWidth;
  // The word-wrapped speed label would report its narrowest form; its text is measured.
  width = std::max(width, speedLabel_->fontMetrics().horizontalAdvance(speedLabel_->text()) + 4);
  // So is the Write to label, whose hint keeps the width it was given; the Write to box
  // takes the column's width: its short entries fit.
  QString writeTo = writeToLabel_->text();
  writeTo.remove(QLatin1Char('&'));
  width = std::max(width, writeToLabel_->fontMetrics().horizontalAdvance(writeTo) + 4);
  QString copies = copiesLabel_->text();
  copies.remove(QLatin1Char('&'));
  width = std::max(width, copiesLabel_->fontMetrics().horizontalAdvance(copies) + 4);
  for (QWidget* w : rightColumn())
    if (w != speedLabel_ && w != lengthGroup_ && w != writeToLabel_ && w != writeToBox_ && w != copiesLabel_ &&
        w != copiesBox_)
      width = std::max(width, w->sizeHint().width());
  width = std::max(width, lengthGroup_->fontMetrics().horizontalAdvance(lengthGroup_->title()) + 12);
  for (QWidget* w : rightColumn()) w->setFixedWidth(width);
  // The window's least width follows, so no caption is ever cut off.
  const int least = kMinimumWidth + (width - kDesignWidth);
  setMinimumWidth(least);
  // The list gave up or took the room: its Name column follows at once.
  if (layout()) layout()->activate();
  fitNameColumn();
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A change of the window flags hides and shows the window again; that is no new showing.
  if (event->spontaneous() || changingFlags_) return;
  updateReplayGainControls();
  applyOnTop();
  emit shown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeGuard_ && !closeGuard_->mayClose(*this)) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
  emit closed();
}

void MainWindow::showWriteTarget() {
  writeToBox_->setCurrentIndex(core_.writeTarget() == WriteTarget::Image ? 1 : 0);
  updateBurnControls();
}

void MainWindow::updateReplayGainControls() { updateBurnControls(); }

void MainWindow::updateBurnControls() {
  const bool idle = !core_.burnActive();
  // An image has no speed, no disc to eject or leave open, nothing to simulate.
  const bool writer = core_.writeTarget() == WriteTarget::Writer;
  burnButton_->setEnabled(idle && disc_.trackCount() > 0);
  for (QWidget* w : std::initializer_list<QWidget*>{speedLabel_, speedBox_, ejectBox_, closeDiscBox_, simulateBox_})
    w->setEnabled(idle && writer);
  // A simulation writes nothing, so it makes no copies.
  copiesLabel_->setEnabled(idle && writer && !simulateBox_->isChecked());
  copiesBox_->setEnabled(idle && writer && !simulateBox_->isChecked());
  for (QWidget* w :
       std::initializer_list<QWidget*>{writeToBox_, clearButton_, settingsButton_, discInfoButton_, eraseButton_,
                                       unlockButton_, replayGainBox_, artistEdit_, titleEdit_, catalogEdit_})
    w->setEnabled(idle);
  replayGainTypeBox_->setEnabled(idle && replayGainBox_->isChecked());
  addFilesAction_->setEnabled(idle);
  if (!idle) deleteAction_->setEnabled(false);
  updateListActions();
}

void MainWindow::updateListActions() {
  const bool idle = !core_.burnActive();
  std::vector<int> rows = trackList_->selectedRows();
  for (int& r : rows) ++r;
  moveUpAction_->setEnabled(idle && disc_.stepTarget(rows, true).has_value());
  moveDownAction_->setEnabled(idle && disc_.stepTarget(rows, false).has_value());
  const QModelIndex current = trackList_->currentIndex();
  propertiesAction_->setEnabled(idle && disc_.trackCount() > 0 && (current.isValid() || !rows.empty()));
  undoAction_->setEnabled(core_.canUndo());
  redoAction_->setEnabled(core_.canRedo());
  saveListAction_->setEnabled(disc_.trackCount() > 0);
  // Rows are dragged while some can change places; a list that is one cue sheet says why
  // its rows stay where they are.
  trackList_->setRowsDraggable(disc_.canReorder());
  trackList_->setEditTriggers(idle ? QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked
                                   : QAbstractItemView::NoEditTriggers);
}

void MainWindow::applyOnTop() {
  const bool on = settings_.values().onTop;
  std::vector<QWidget*> windows = onTopWindows_;
  windows.insert(windows.begin(), this);
  for (QWidget* w : windows) {
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) continue;
    const bool visible = w->isVisible();
    const QPoint pos = w->pos();
    const bool wasChanging = std::exchange(changingFlags_, true);
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    w->move(pos);
    if (visible) w->show();
    changingFlags_ = wasChanging;
  }
}

// The window follows the settings.

void MainWindow::wireSettings() {
  connect(speedBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_ && index >= 0) settings_.set(&Settings::speed, ss(speedBox_->itemText(index)));
  });
  const auto writeFlag = [this](bool Settings::*field) {
    return [this, field](bool on) {
      if (!showing_) settings_.set(field, on);
    };
  };
  connect(ejectBox_, &QCheckBox::toggled, this, writeFlag(&Settings::eject));
  connect(closeDiscBox_, &QCheckBox::toggled, this, writeFlag(&Settings::closeDisc));
  connect(simulateBox_, &QCheckBox::toggled, this, writeFlag(&Settings::simulate));
  connect(simulateBox_, &QCheckBox::toggled, this, &MainWindow::updateBurnControls);
  connect(onTopButton_, &QPushButton::toggled, this, writeFlag(&Settings::onTop));
  connect(replayGainBox_, &QCheckBox::toggled, this, writeFlag(&Settings::replayGain));
  connect(replayGainBox_, &QCheckBox::toggled, this, &MainWindow::updateReplayGainControls);
  connect(replayGainTypeBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!showing_) settings_.set(&Settings::replayGainType, index);
  });
}

void MainWindow::showSetting(const SettingField& field) {
  const Settings& s = settings_.values();
  const bool wasShowing = std::exchange(showing_, true);
  if (field == SettingField(&Settings::speed)) speedBox_->setCurrentIndex(std::max(0, speedEntryIndex(s.speed)));
  if (field == SettingField(&Settings::eject)) ejectBox_->setChecked(s.eject);
  if (field == SettingField(&Settings::closeDisc)) closeDiscBox_->setChecked(s.closeDisc);
  if (field == SettingField(&Settings::simulate)) simulateBox_->setChecked(s.simulate);
  if (field == SettingField(&Settings::replayGain)) replayGainBox_->setChecked(s.replayGain);
  if (field == SettingField(&Settings::replayGainType)) replayGainTypeBox_->setCurrentIndex(s.replayGainType);
  if (field == SettingField(&Settings::onTop)) {
    onTopButton_->setChecked(s.onTop);
    applyOnTop();
  }
  showing_ = wasShowing;
}

void MainWindow::settingChanged(const SettingField& field) { showSetting(field); }

void MainWindow::settingsReplaced() {
  for (const SettingField& field :
       {SettingField(&Settings::speed), SettingField(&Settings::eject), SettingField(&Settings::closeDisc),
        SettingField(&Settings::simulate), SettingField(&Settings::replayGain), SettingField(&Settings::replayGainType),
        SettingField(&Settings::onTop)})
    showSetting(field);
  placeFromSettings();
}

void MainWindow::placeFromSettings() {
  // The size and place kept from the last run, on a screen there is now.
  const Settings& s = settings_.values();
  const bool wasShowing = std::exchange(showing_, true);
  resize(fitOnScreen(QSize(s.mainWidth, s.mainHeight), QSize(minimumWidth(), kMainMinHeight)));
  move(placeOnScreen(QPoint(s.mainLeft, s.mainTop), size()));
  showing_ = wasShowing;
  notePlacement();
}

void MainWindow::notePlacement() {
  if (showing_) return;
  settings_.set(&Settings::mainLeft, pos().x());
  settings_.set(&Settings::mainTop, pos().y());
  settings_.set(&Settings::mainWidth, width());
  settings_.set(&Settings::mainHeight, height());
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  notePlacement();
}

// The window follows the disc.

void MainWindow::tracksInserted(int, int) {
  for (QAction* a : {copyListAction_, selectAllAction_}) a->setEnabled(true);
  updateBurnControls();
  // Room for the vertical scroll bar once the list outgrows the view; only Clear widens
  // the column again.
  if (disc_.trackCount() > 26) nameColumnNarrow_ = true;
  fitNameColumn();
}

void MainWindow::tracksRemoved(int, int) {
  if (disc_.trackCount() > 26) nameColumnNarrow_ = true;
  fitNameColumn();
  updateListActions();
}

void MainWindow::tracksReordered() { updateListActions(); }

int MainWindow::defaultListWidth() const {
  return kNumberColumnWidth + kNameColumnWidth + kPerformerColumnWidth + kLengthColumnWidth +
         2 * trackList_->frameWidth();
}

void MainWindow::fitNameColumn() {
  const int extra = std::max(0, trackList_->width() - defaultListWidth());
  trackList_->setColumnWidth(TrackListModel::NameColumn,
                             (nameColumnNarrow_ ? kNameColumnNarrow : kNameColumnWidth) + extra);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitNameColumn();
  notePlacement();
}

void MainWindow::discLengthChanged() {
  lengthLabel_->setText(qs(secsToTime(disc_.seconds())));
  gauge_->setSeconds(disc_.seconds());
}

void MainWindow::setDiscCapacity(std::optional<int> seconds) { gauge_->setCapacity(seconds); }

void MainWindow::discFieldsChanged() {
  // Only a change from the model is put into the edits, so typing keeps the cursor; what
  // is put there is no typing of the user's.
  const bool wasShowing = std::exchange(showingDisc_, true);
  if (ss(artistEdit_->text()) != disc_.artist()) artistEdit_->setText(qs(disc_.artist()));
  if (ss(titleEdit_->text()) != disc_.title()) titleEdit_->setText(qs(disc_.title()));
  if (ss(catalogEdit_->text()) != disc_.catalog()) catalogEdit_->setText(qs(disc_.catalog()));
  showingDisc_ = wasShowing;
}

void MainWindow::fixedOrderChanged() { updateListActions(); }

void MainWindow::discCleared() {
  for (QAction* a : {playAction_, deleteAction_, selectAllAction_, copyListAction_}) a->setEnabled(false);
  updateBurnControls();
  nameColumnNarrow_ = false;
  fitNameColumn();
}

void MainWindow::showError(const QString& message) { Dialogs::critical(this, QStringLiteral("Scorch"), message); }

// Commands of the list.

void MainWindow::clearList() { core_.clearList(); }

void MainWindow::showListMenu(const QPoint& pos) {
  const bool any = !trackList_->selectedRows().empty();
  playAction_->setEnabled(any);
  deleteAction_->setEnabled(any && !core_.burnActive());
  listMenu_->popup(trackList_->viewport()->mapToGlobal(pos));
}

void MainWindow::play() {
  std::string error;
  const std::optional<std::string> path = core_.writePlayList(trackList_->selectedRows(), &error);
  if (!path) {
    showError(qs(error));
    return;
  }
  const QString playList = QFile::decodeName(QByteArray::fromStdString(*path));
  // With no player set for play lists nothing would happen at all: say so, and where the
  // list is, so it can be opened by hand.
  if (!Dialogs::openWithDesktop(playList))
    Dialogs::information(this, QStringLiteral("Scorch"),
                         qs(core_.strings().text(TextId::NoPlayer)) + QStringLiteral("\n\n") + playList);
}

void MainWindow::deleteSelected() { core_.deleteTracks(trackList_->selectedRows()); }

void MainWindow::deleteByKey() {
  // The keys delete no track of a cue sheet, and say why; the menu's Delete still works.
  // Nothing is deleted while a plan is checked or burned.
  const std::vector<int> rows = trackList_->selectedRows();
  if (rows.empty() || core_.burnActive()) return;
  if (std::any_of(rows.begin(), rows.end(), [this](int r) { return disc_.track(r).group != 0; }))
    explainFixedOrder();
  else
    deleteSelected();
}

void MainWindow::explainFixedOrder() {
  Dialogs::information(this, QStringLiteral("Scorch"), qs(core_.strings().text(TextId::OrderFixed)));
}

void MainWindow::selectAll() { trackList_->selectAll(); }

void MainWindow::copyList() {
  const std::string text =
      copyListText(disc_, core_.strings().text(TextId::ArtistLabel), core_.strings().text(TextId::TitleLabel));
  // Text on a Linux clipboard ends its lines with LF alone.
  QString copied = qs(text);
  copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QApplication::clipboard()->setText(copied);
}

void MainWindow::addFiles() {
  if (core_.burnActive()) return;
  const StringTable& t = core_.strings();
  const auto patterns = [](FileKind kind) {
    QStringList out;
    for (std::string_view ext : extensionsOf(kind)) {
      const QString e = QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
      out << QLatin1Char('*') + e << QLatin1Char('*') + e.toUpper();
    }
    return out.join(QLatin1Char(' '));
  };
  const auto filter = [&](TextId name, const QString& globs) {
    return qs(t.text(name)) + QStringLiteral(" (") + globs + QLatin1Char(')');
  };
  QStringList playlistGlobs;
  for (FileKind kind : {FileKind::M3uPlaylist, FileKind::PlsPlaylist, FileKind::XspfPlaylist, FileKind::FplPlaylist})
    playlistGlobs << patterns(kind);
  const QString audio = patterns(FileKind::Audio);
  const QString cueSheets = patterns(FileKind::CueSheet);
  const QString playlists = playlistGlobs.join(QLatin1Char(' '));
  // Everything the list takes comes first; the dialog shows the filters' names alone.
  const QStringList filters = {
      filter(TextId::AllSupportedFilter, audio + QLatin1Char(' ') + cueSheets + QLatin1Char(' ') + playlists),
      filter(TextId::AudioFilesFilter, audio), filter(TextId::CueSheetsFilter, cueSheets),
      filter(TextId::PlaylistsFilter, playlists), filter(TextId::AllFilesFilter, QStringLiteral("*"))};
  const QStringList names =
      Dialogs::openFileNames(this, qs(t.text(TextId::AddFilesTitle)), QString(), filters.join(QStringLiteral(";;")));
  std::vector<std::string> paths;
  for (const QString& name : names) paths.push_back(QFile::encodeName(name).toStdString());
  if (!paths.empty()) core_.drop(std::move(paths));
}

void MainWindow::addFolder() {
  if (core_.burnActive()) return;
  const QString folder = Dialogs::existingDirectory(this, qs(core_.strings().text(TextId::AddFolderTitle)), QString());
  if (!folder.isEmpty()) core_.drop({QFile::encodeName(folder).toStdString()});
}

bool MainWindow::editCell(int row, int column, const std::string& text) {
  if (column == TrackListModel::NameColumn) return core_.editTrackTitle(row, text);
  if (column == TrackListModel::PerformerColumn) return core_.editTrackPerformer(row, text);
  return false;
}

void MainWindow::openTrackDialog() {
  if (core_.burnActive() || disc_.trackCount() == 0) return;
  int row = trackList_->currentIndex().isValid() ? trackList_->currentIndex().row() : -1;
  const std::vector<int> rows = trackList_->selectedRows();
  if (row < 0 && !rows.empty()) row = rows.front();
  if (row < 0 || row >= disc_.trackCount()) return;
  trackDialog_->load(disc_, row);
  trackDialog_->open();
}

bool MainWindow::saveList() {
  if (disc_.trackCount() == 0) return false;
  const StringTable& t = core_.strings();
  QString proposed;
  if (!core_.listFile().empty()) {
    proposed = QFile::decodeName(QByteArray::fromStdString(core_.listFile()));
  } else {
    const std::string name = imageBaseName(disc_.artist(), disc_.title(), t.text(TextId::ImageUnnamed));
    proposed = QFile::decodeName(QByteArray::fromStdString(withTrailingSlash(core_.imageFolder()) + name + ".cue"));
  }
  const QString filter = qs(t.text(TextId::CueSheetsFilter)) + QStringLiteral(" (*.cue)");
  QString chosen = Dialogs::saveFileName(this, qs(t.text(TextId::SaveListTitle)), proposed, filter);
  if (chosen.isEmpty()) return false;
  // A name without the extension gets it; the dialog did not ask about that file.
  if (!chosen.endsWith(QStringLiteral(".cue"), Qt::CaseInsensitive)) {
    chosen += QStringLiteral(".cue");
    if (QFileInfo::exists(chosen) &&
        Dialogs::question(this, QStringLiteral("Scorch"),
                          qs(t.text(TextId::ImageFilesExist)) + QStringLiteral("\n\n") + chosen,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return false;
  }
  std::string error;
  if (!core_.saveList(QFile::encodeName(chosen).toStdString(), &error)) {
    showError(qs(error));
    return false;
  }
  return true;
}

bool MainWindow::settleListChanges() {
  if (!core_.hasUnsavedEdits()) return true;
  const auto answer =
      Dialogs::question(this, QStringLiteral("Scorch"), qs(core_.strings().text(TextId::UnsavedListQuestion)),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return saveList();
  if (answer != QMessageBox::Discard) return false;
  // Discarded: nothing asks about these edits again.
  core_.forgetUnsavedEdits();
  return true;
}

void MainWindow::giveAccelerators() {
  // Each main control gets the first letter of its caption no other one has taken, so
  // Alt with that letter works in every language.
  QString used;
  const auto mark = [&used](const QString& caption) {
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    for (qsizetype i = 0; i < plain.size(); ++i) {
      const QChar c = plain.at(i).toLower();
      if (!c.isLetter() || used.contains(c)) continue;
      used += c;
      return plain.left(i) + QLatin1Char('&') + plain.mid(i);
    }
    return plain;
  };
  artistLabel_->setText(mark(artistLabel_->text()));
  titleLabel_->setText(mark(titleLabel_->text()));
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           burnButton_, clearButton_, discInfoButton_, eraseButton_, unlockButton_, settingsButton_, onTopButton_,
           aboutButton_, quitButton_, ejectBox_, closeDiscBox_, simulateBox_, replayGainBox_})
    b->setText(mark(b->text()));
  writeToLabel_->setText(mark(writeToLabel_->text()));
  catalogLabel_->setText(mark(catalogLabel_->text()));
  copiesLabel_->setText(mark(copiesLabel_->text()));
}

void MainWindow::moveRows(const std::vector<int>& rows, int targetRow) {
  if (core_.burnActive()) return;
  const Disc::Contents before = disc_.contents();
  core_.moveTracks(rows, targetRow);
  // A drag within a cue sheet's tracks moves nothing: say why.
  if (before == disc_.contents() && std::any_of(rows.begin(), rows.end(), [this](int r) {
        return r >= 1 && r <= disc_.trackCount() && disc_.groupRows(r - 1).second > 1;
      }))
    explainFixedOrder();
}

void MainWindow::moveSelection(bool up) {
  std::vector<int> rows = trackList_->selectedRows();
  if (rows.empty() || core_.burnActive()) return;
  for (int& r : rows) ++r;
  // One place up or down, past the neighbouring track or cue sheet; a cue sheet's tracks
  // move together.
  const std::optional<int> target = disc_.stepTarget(rows, up);
  if (!target) return;
  rows = disc_.withGroups(rows);
  const std::vector<int> order = disc_.moveOrder(rows, *target);
  core_.moveTracks(rows, *target);
  // The moved rows stay selected where they went, so the keys can move them on.
  trackList_->clearSelection();
  QItemSelection selection;
  for (int position = 0; position < static_cast<int>(order.size()); ++position)
    if (std::binary_search(rows.begin(), rows.end(), order[static_cast<std::size_t>(position)]))
      selection.select(model_->index(position, 0), model_->index(position, model_->columnCount() - 1));
  trackList_->selectionModel()->select(selection, QItemSelectionModel::Select);
  if (!selection.isEmpty())
    trackList_->selectionModel()->setCurrentIndex(selection.first().topLeft(), QItemSelectionModel::NoUpdate);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!localPathsOf(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = localPathsOf(event->mimeData());
  if (paths.empty() || core_.burnActive()) return;
  event->acceptProposedAction();
  core_.drop(std::move(paths));
}

}  // namespace scorch
