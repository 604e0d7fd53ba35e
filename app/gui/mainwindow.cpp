#include "app/gui/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/core/listcommands.h"
#include "app/gui/tracklistmodel.h"
#include "app/gui/tracklistview.h"
#include "readers/formats.h"
#include "disc/model/timetext.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/model/atomicfile.h"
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

const QStringList kSpeeds = {"1", "2", "4", "6", "8", "10", "12", "16", "20", "24", "32", "40", "48", "52"};
}  // namespace

MainWindow::MainWindow(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  // The built-in texts exist (the string table fills itself), drops are accepted, the
  // readers live in the intake, and the system's temporary folder is read.
  setObjectName(QStringLiteral("mainWindow"));
  intake_ = std::make_unique<Intake>(session_.disc, session_.strings, static_cast<IntakeObserver&>(*this));
  session_.strings.setCompare([](std::string_view a, std::string_view b) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
  });
  buildControls();
  buildMenus();
  setAcceptDrops(true);
  eraseButton->setToolTip(QString::fromUtf8(kEraseRhyme));
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(100000);
  if (session_.systemTempPath.empty()) session_.systemTempPath = systemTempFolder();
  if (session_.tempFolder.empty()) session_.tempFolder = session_.systemTempPath;
  session_.disc.addObserver(this);
  applyTexts();
}

MainWindow::~MainWindow() {
  session_.disc.removeObserver(this);
  // The job folder goes with the program.
  deleteJobFiles(session_.jobDirectory());
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(session_.jobDirectory()), ec);
}

void MainWindow::buildControls() {
  setWindowTitle(QStringLiteral("Scorch"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  // Opens at its default size; a larger window gives the track list the room.
  setMinimumSize(kDefaultWidth, kDefaultHeight);
  resize(kDefaultWidth, kDefaultHeight);

  artistLabel = new QLabel(this);
  artistEdit = new QLineEdit(this);
  artistEdit->setObjectName(QStringLiteral("artistEdit"));
  artistLabel->setBuddy(artistEdit);
  titleLabel = new QLabel(this);
  titleEdit = new QLineEdit(this);
  titleEdit->setObjectName(QStringLiteral("titleEdit"));
  titleLabel->setBuddy(titleEdit);

  trackList = new TrackListView(this);
  trackList->setObjectName(QStringLiteral("trackList"));
  model_ = new TrackListModel(session_.disc, this);
  trackList->setModel(model_);
  trackList->setRootIsDecorated(false);
  trackList->setUniformRowHeights(true);
  trackList->setAllColumnsShowFocus(true);
  trackList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  trackList->setSelectionBehavior(QAbstractItemView::SelectRows);
  trackList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Reached with Tab like every other control.
  trackList->setFocusPolicy(Qt::StrongFocus);
  trackList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trackList->header()->setStretchLastSection(false);
  trackList->header()->setSectionsMovable(false);
  trackList->setColumnWidth(TrackListModel::NumberColumn, 44);
  trackList->setColumnWidth(TrackListModel::NameColumn, kNameColumnWidth);
  trackList->setColumnWidth(TrackListModel::LengthColumn, 54);
  trackList->setIconSize(QSize(13, 13));
  connect(trackList, &TrackListView::filesDropped, this,
          [this](const std::vector<std::string>& paths) { intake_->drop(paths); });
  connect(trackList, &TrackListView::rowsDropped, this, &MainWindow::moveRows);
  connect(trackList, &TrackListView::deleteKeyReleased, this, &MainWindow::deleteByKey);
  connect(trackList, &TrackListView::menuRequested, this, &MainWindow::showListMenu);
  connect(trackList, &QTreeView::doubleClicked, this, [this] {
    if (!trackList->selectedRows().empty()) play();
  });

  burnButton = new QPushButton(this);
  burnButton->setObjectName(QStringLiteral("burnButton"));
  QFont bold = burnButton->font();
  bold.setBold(true);
  bold.setPointSize(12);
  burnButton->setFont(bold);
  burnButton->setEnabled(false);

  speedLabel = new QLabel(this);
  speedLabel->setObjectName(QStringLiteral("speedLabel"));
  speedLabel->setAlignment(Qt::AlignCenter);
  speedBox = new QComboBox(this);
  speedBox->setObjectName(QStringLiteral("speedBox"));
  speedBox->addItems(kSpeeds);
  speedBox->setMaxVisibleItems(14);
  speedBox->setCurrentIndex(static_cast<int>(kSpeeds.indexOf("16")));

  ejectBox = new QCheckBox(this);
  ejectBox->setObjectName(QStringLiteral("ejectBox"));
  ejectBox->setChecked(true);
  closeDiscBox = new QCheckBox(this);
  closeDiscBox->setObjectName(QStringLiteral("closeDiscBox"));
  closeDiscBox->setChecked(true);

  lengthGroup = new QGroupBox(this);
  lengthGroup->setObjectName(QStringLiteral("lengthGroup"));
  lengthLabel = new QLabel(QStringLiteral("00:00"), lengthGroup);
  lengthLabel->setObjectName(QStringLiteral("lengthLabel"));
  lengthLabel->setAlignment(Qt::AlignCenter);
  QFont big = lengthLabel->font();
  big.setPointSize(18);
  lengthLabel->setFont(big);
  auto* lengthLayout = new QVBoxLayout(lengthGroup);
  lengthLayout->setContentsMargins(2, 2, 2, 2);
  lengthLayout->addWidget(lengthLabel);

  const auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  clearButton = button("clearButton");
  discInfoButton = button("discInfoButton");
  eraseButton = button("eraseButton");
  unlockButton = button("unlockButton");
  settingsButton = button("settingsButton");
  onTopButton = button("onTopButton");
  onTopButton->setCheckable(true);
  aboutButton = button("aboutButton");
  quitButton = button("quitButton");
  connect(clearButton, &QPushButton::clicked, this, &MainWindow::clearList);
  connect(quitButton, &QPushButton::clicked, this, &QWidget::close);
  connect(aboutButton, &QPushButton::clicked, this, [this] {
    if (onAbout) onAbout();
  });
  connect(settingsButton, &QPushButton::clicked, this, [this] {
    if (onSettings) onSettings();
  });
  connect(onTopButton, &QPushButton::clicked, this, &MainWindow::applyOnTop);
  connect(artistEdit, &QLineEdit::textChanged, this, [this](const QString& text) { disc().setArtist(ss(text)); });
  connect(titleEdit, &QLineEdit::textChanged, this, [this](const QString& text) { disc().setTitle(ss(text)); });

  preProcessingGroup = new QGroupBox(this);
  preProcessingGroup->setObjectName(QStringLiteral("preProcessingGroup"));
  replayGainBox = new QCheckBox(preProcessingGroup);
  replayGainBox->setObjectName(QStringLiteral("replayGainBox"));
  replayGainTypeBox = new QComboBox(preProcessingGroup);
  replayGainTypeBox->setObjectName(QStringLiteral("replayGainTypeBox"));
  replayGainTypeBox->addItems({QString(), QString()});
  replayGainTypeBox->setCurrentIndex(0);
  replayGainTypeBox->setEnabled(false);
  connect(replayGainBox, &QCheckBox::clicked, this, &MainWindow::updateReplayGainControls);
  auto* pre = new QVBoxLayout(preProcessingGroup);
  pre->setContentsMargins(4, 2, 4, 4);
  pre->addWidget(replayGainBox);
  pre->addWidget(replayGainTypeBox);

  extrasGroup = new QGroupBox(this);
  extrasGroup->setObjectName(QStringLiteral("extrasGroup"));
  extrasButton = new QToolButton(extrasGroup);
  extrasButton->setObjectName(QStringLiteral("extrasButton"));
  extrasButton->setAutoRaise(true);
  extrasButton->setPopupMode(QToolButton::MenuButtonPopup);
  extrasButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  extrasButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(extrasButton, &QToolButton::clicked, this, [this] {
    if (onToggleEditor) onToggleEditor();
  });
  auto* extras = new QHBoxLayout(extrasGroup);
  extras->setContentsMargins(4, 2, 4, 4);
  extras->addWidget(extrasButton);

  auto* edits = new QGridLayout;
  edits->addWidget(artistLabel, 0, 0);
  edits->addWidget(artistEdit, 0, 1);
  edits->addWidget(titleLabel, 1, 0);
  edits->addWidget(titleEdit, 1, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(preProcessingGroup, 1);
  bottom->addWidget(extrasGroup);

  auto* left = new QVBoxLayout;
  left->addLayout(edits);
  left->addWidget(trackList, 1);
  left->addLayout(bottom);

  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  right->addWidget(burnButton);
  right->addWidget(speedLabel);
  right->addWidget(speedBox);
  right->addWidget(ejectBox);
  right->addWidget(closeDiscBox);
  right->addWidget(lengthGroup);
  right->addStretch(1);
  for (QPushButton* b : {clearButton, discInfoButton, eraseButton, unlockButton, settingsButton, onTopButton, aboutButton, quitButton})
    right->addWidget(b);

  // The right column keeps its width whatever the language's captions need.
  constexpr int kRightColumn = kDefaultWidth - 2 * 4 - 4 - (44 + kNameColumnWidth + 54 + 2);
  for (QWidget* w : std::initializer_list<QWidget*>{burnButton, speedLabel, speedBox, ejectBox, closeDiscBox,
                                                    lengthGroup, clearButton, discInfoButton, eraseButton, unlockButton,
                                                    settingsButton, onTopButton, aboutButton, quitButton})
    w->setFixedWidth(kRightColumn);
  speedLabel->setWordWrap(true);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->setSpacing(4);
  main->addLayout(left, 1);
  main->addLayout(right, 0);
  // The list grows with the window; the right column stays as it is, its buttons at the foot.
  trackList->setMinimumWidth(44 + kNameColumnWidth + 54 + 2 * trackList->frameWidth());
  trackList->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Tab goes from the edits to the list, then to the right column.
  setTabOrder(titleEdit, trackList);
  setTabOrder(trackList, burnButton);
}

void MainWindow::buildMenus() {
  listMenu = new QMenu(this);
  listMenu->setObjectName(QStringLiteral("listMenu"));
  addFilesAction = listMenu->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString());
  addFilesAction->setObjectName(QStringLiteral("addAction"));
  addFilesAction->setShortcut(QKeySequence::Open);
  // Ctrl+O works anywhere in the window.
  addFilesAction->setShortcutContext(Qt::WindowShortcut);
  QWidget::addAction(addFilesAction);
  connect(addFilesAction, &QAction::triggered, this, &MainWindow::addFiles);
  listMenu->addSeparator();
  playAction = listMenu->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QString());
  playAction->setObjectName(QStringLiteral("playAction"));
  listMenu->addSeparator();
  deleteAction = listMenu->addAction(QString());
  deleteAction->setObjectName(QStringLiteral("deleteAction"));
  listMenu->addSeparator();
  selectAllAction = listMenu->addAction(QString());
  selectAllAction->setObjectName(QStringLiteral("selectAllAction"));
  selectAllAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  copyListAction = listMenu->addAction(QString());
  copyListAction->setObjectName(QStringLiteral("copyListAction"));
  copyListAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  for (QAction* a : {playAction, deleteAction, selectAllAction, copyListAction}) a->setEnabled(false);
  // The shortcuts work while the list has the focus, so the edits keep their own Ctrl+A/C.
  for (QAction* a : {selectAllAction, copyListAction}) {
    a->setShortcutContext(Qt::WidgetShortcut);
    trackList->addAction(a);
  }
  connect(playAction, &QAction::triggered, this, &MainWindow::play);
  connect(deleteAction, &QAction::triggered, this, &MainWindow::deleteSelected);
  connect(selectAllAction, &QAction::triggered, this, &MainWindow::selectAll);
  connect(copyListAction, &QAction::triggered, this, &MainWindow::copyList);

  extrasMenu = new QMenu(this);
  extrasMenu->setObjectName(QStringLiteral("extrasMenu"));
  editorAction = extrasMenu->addAction(QStringLiteral("VIDuzuri"));
  editorAction->setObjectName(QStringLiteral("editorAction"));
  crlfAction = extrasMenu->addAction(QString());
  crlfAction->setObjectName(QStringLiteral("crlfAction"));
  flacCueAction = extrasMenu->addAction(QStringLiteral("Create a CUE for one APE file from multiple FLAC files"));
  flacCueAction->setObjectName(QStringLiteral("flacCueAction"));
  // The editor entry does what a click on the Extras button does.
  connect(editorAction, &QAction::triggered, extrasButton, &QToolButton::click);
  extrasButton->setMenu(extrasMenu);
}

void MainWindow::applyTexts() {
  const StringTable& t = session_.strings;
  const auto text = [&](TextId id) { return qs(t.text(id)); };
  const auto multiLine = [&](TextId id) { return text(id).replace(QLatin1Char('|'), QLatin1Char('\n')); };
  artistLabel->setText(text(TextId::ArtistLabel));
  titleLabel->setText(text(TextId::TitleLabel));
  burnButton->setText(text(TextId::BurnButton));
  burnButton->setToolTip(text(TextId::BurnButtonHint));
  speedLabel->setText(text(TextId::SpeedLabel));
  speedLabel->setToolTip(text(TextId::SpeedHint));
  speedBox->setToolTip(text(TextId::SpeedHint));
  ejectBox->setText(text(TextId::EjectBox));
  ejectBox->setToolTip(text(TextId::EjectHint));
  closeDiscBox->setText(text(TextId::CloseDiscBox));
  closeDiscBox->setToolTip(multiLine(TextId::CloseDiscHint));
  lengthGroup->setTitle(text(TextId::LengthGroup));
  lengthGroup->setToolTip(text(TextId::LengthHint));
  clearButton->setText(text(TextId::ClearButton));
  clearButton->setToolTip(text(TextId::ClearHint));
  discInfoButton->setText(text(TextId::DiscInfoButton));
  discInfoButton->setToolTip(text(TextId::DiscInfoHint));
  eraseButton->setText(text(TextId::EraseButton));
  unlockButton->setText(text(TextId::UnlockButton));
  unlockButton->setToolTip(text(TextId::UnlockHint));
  settingsButton->setText(text(TextId::SettingsButton));
  settingsButton->setToolTip(text(TextId::SettingsHint));
  onTopButton->setText(text(TextId::OnTopButton));
  onTopButton->setToolTip(text(TextId::OnTopHint));
  aboutButton->setText(text(TextId::AboutButton));
  aboutButton->setToolTip(text(TextId::AboutHint));
  quitButton->setText(text(TextId::QuitButton));
  quitButton->setToolTip(text(TextId::QuitHint));
  model_->setHeaderTexts({text(TextId::TrackColumn), text(TextId::NameColumn), text(TextId::LengthColumn)});
  trackList->setToolTip(text(TextId::TrackListHint));
  preProcessingGroup->setTitle(text(TextId::PreProcessingGroup));
  preProcessingGroup->setToolTip(text(TextId::PreProcessingHint));
  replayGainBox->setText(text(TextId::ReplayGain));
  replayGainBox->setToolTip(multiLine(TextId::ReplayGainHint));
  const int gainType = replayGainTypeBox->currentIndex();
  replayGainTypeBox->setItemText(0, text(TextId::AlbumGain));
  replayGainTypeBox->setItemText(1, text(TextId::TrackGain));
  replayGainTypeBox->setCurrentIndex(gainType);
  replayGainTypeBox->setToolTip(text(TextId::ReplayGainTypeHint));
  extrasGroup->setTitle(text(TextId::ExtrasGroup));
  giveAccelerators();
  extrasButton->setToolTip(text(TextId::ExtrasHint));
  addFilesAction->setText(text(TextId::AddButton) + QStringLiteral("…"));
  playAction->setText(text(TextId::PlayAction));
  deleteAction->setText(text(TextId::DeleteAction));
  selectAllAction->setText(text(TextId::SelectAllAction));
  copyListAction->setText(text(TextId::CopyListAction));
  crlfAction->setText(text(TextId::CrLfAction));
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A change of the window flags hides and shows the window again; that is no new showing.
  if (!event->spontaneous() && !changingFlags_) shown();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (canClose && !canClose()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
  if (onClosed) onClosed();
}

void MainWindow::shown() {
  updateReplayGainControls();
  session_.strings.LoadLanguageFile(languageFolder(), session_.languageName);
  applyTexts();
  if (onApplyEditorTexts) onApplyEditorTexts();
  applyOnTop();
  // Asked once the window has appeared, so the user sees what the question is about.
  QTimer::singleShot(0, this, [this] {
    if (!session_.writerId.empty() || !isVisible()) return;
    // There is no SCSI layer to choose here; the choice stays as the settings gave it.
    Dialogs::information(this, QStringLiteral("Scorch"), qs(session_.strings.text(TextId::SelectWriterFirst)));
    if (onSettings) onSettings();
  });
}

void MainWindow::updateReplayGainControls() { replayGainTypeBox->setEnabled(replayGainBox->isChecked()); }

std::string MainWindow::gainMode() const {
  if (!replayGainBox->isChecked()) return "NO";
  return replayGainTypeBox->currentIndex() == 0 ? "AL" : "TR";
}

void MainWindow::applyOnTop() {
  const bool on = onTopButton->isChecked();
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

// The window follows the disc.

void MainWindow::tracksInserted(int, int) {
  burnButton->setEnabled(true);
  copyListAction->setEnabled(true);
  selectAllAction->setEnabled(true);
  // Room for the vertical scroll bar once the list outgrows the view; only Clear widens
  // the column again.
  if (disc().trackCount() > 26) nameColumnNarrow_ = true;
  fitNameColumn();
}

void MainWindow::tracksRemoved(int, int) {
  if (disc().trackCount() > 26) nameColumnNarrow_ = true;
  fitNameColumn();
}

void MainWindow::fitNameColumn() {
  const int defaultListWidth = 44 + kNameColumnWidth + 54 + 2 * trackList->frameWidth();
  const int extra = std::max(0, trackList->width() - defaultListWidth);
  trackList->setColumnWidth(TrackListModel::NameColumn, (nameColumnNarrow_ ? kNameColumnNarrow : kNameColumnWidth) + extra);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitNameColumn();
}

void MainWindow::discLengthChanged() { lengthLabel->setText(qs(SecsToTime(disc().seconds()))); }

void MainWindow::discFieldsChanged() {
  // Only a change from the model is put into the edits, so typing keeps the cursor.
  if (ss(artistEdit->text()) != disc().artist()) artistEdit->setText(qs(disc().artist()));
  if (ss(titleEdit->text()) != disc().title()) titleEdit->setText(qs(disc().title()));
}

void MainWindow::fixedOrderChanged() { trackList->setRowsDraggable(!disc().fixedOrder()); }

void MainWindow::discCleared() {
  burnButton->setEnabled(false);
  for (QAction* a : {playAction, deleteAction, selectAllAction, copyListAction}) a->setEnabled(false);
  nameColumnNarrow_ = false;
  fitNameColumn();
}

void MainWindow::errorRaised(const std::string& message) {
  Dialogs::critical(this, QStringLiteral("Scorch"), qs(message));
}

void MainWindow::messageRaised(const std::string& message) {
  Dialogs::information(this, QStringLiteral("Scorch"), qs(message));
}

void MainWindow::filesSkipped(const std::vector<SkippedFile>& skipped) {
  Dialogs::warning(this, QStringLiteral("Scorch"), qs(skippedFilesMessage(skipped, session_.strings)));
}

void MainWindow::longOperationStarted() {
  if (onLongOperationStarted) onLongOperationStarted();
}

void MainWindow::longOperationFinished() {
  if (onLongOperationFinished) onLongOperationFinished();
}

// Commands of the list.

void MainWindow::clearList() { clearDisc(disc(), session_.jobDirectory()); }

void MainWindow::showListMenu(const QPoint& pos) {
  const bool any = !trackList->selectedRows().empty();
  playAction->setEnabled(any);
  deleteAction->setEnabled(any);
  listMenu->popup(trackList->viewport()->mapToGlobal(pos));
}

void MainWindow::play() {
  const std::string path = programFolder() + "scorch.m3u";
  std::string error;
  if (!writeFileAtomically(path, playListText(disc(), trackList->selectedRows()), &error)) {
    errorRaised("Cannot create file \"" + path + "\". " + error);
    return;
  }
  Dialogs::openWithDesktop(QFile::decodeName(QByteArray::fromStdString(path)));
}

void MainWindow::deleteSelected() { deleteTracks(disc(), trackList->selectedRows(), session_.jobDirectory()); }

void MainWindow::deleteByKey() {
  // In fixed order the keys do nothing; the menu's Delete still works.
  if (!disc().fixedOrder()) deleteSelected();
}

void MainWindow::selectAll() { trackList->selectAll(); }

void MainWindow::copyList() {
  const std::string text =
      copyListText(disc(), session_.strings.text(TextId::ArtistLabel), session_.strings.text(TextId::TitleLabel));
  // Text on a Linux clipboard ends its lines with LF alone.
  QString copied = qs(text);
  copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QApplication::clipboard()->setText(copied);
}

void MainWindow::addFiles() {
  const StringTable& t = session_.strings;
  const auto patterns = [](FileKind kind) {
    QStringList out;
    for (std::string_view ext : extensionsOf(kind)) {
      const QString e = QString::fromLatin1(ext.data(), static_cast<qsizetype>(ext.size()));
      out << QLatin1Char('*') + e << QLatin1Char('*') + e.toUpper();
    }
    return out.join(QLatin1Char(' '));
  };
  const auto filter = [&](TextId name, const QString& globs) { return qs(t.text(name)) + QStringLiteral(" (") + globs + QLatin1Char(')'); };
  const QString playlists = patterns(FileKind::M3uPlaylist) + QLatin1Char(' ') + patterns(FileKind::PlsPlaylist) +
                            QLatin1Char(' ') + patterns(FileKind::FplPlaylist);
  const QStringList filters = {filter(TextId::AudioFilesFilter, patterns(FileKind::Audio)),
                               filter(TextId::CueSheetsFilter, patterns(FileKind::CueSheet)),
                               filter(TextId::PlaylistsFilter, playlists),
                               filter(TextId::AllFilesFilter, QStringLiteral("*"))};
  const QStringList names = Dialogs::openFileNames(this, qs(t.text(TextId::AddFilesTitle)), QString(),
                                                   filters.join(QStringLiteral(";;")));
  std::vector<std::string> paths;
  for (const QString& name : names) paths.push_back(QFile::encodeName(name).toStdString());
  if (!paths.empty()) intake_->drop(std::move(paths));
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
  artistLabel->setText(mark(artistLabel->text()));
  titleLabel->setText(mark(titleLabel->text()));
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
           burnButton, clearButton, discInfoButton, eraseButton, unlockButton, settingsButton, onTopButton,
           aboutButton, quitButton, ejectBox, closeDiscBox, replayGainBox})
    b->setText(mark(b->text()));
}

void MainWindow::moveRows(const std::vector<int>& rows, int targetRow) {
  if (!disc().fixedOrder()) disc().move(rows, targetRow);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!localPathsOf(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = localPathsOf(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  intake_->drop(std::move(paths));
}

}  // namespace scorch
