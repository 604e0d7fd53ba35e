#include "app/gui/mainwindow.h"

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
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "app/core/listcommands.h"
#include "import/core/cueimport.h"
#include "app/gui/tracklistwidget.h"
#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"
#include "platform/model/atomicfile.h"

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

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  // FormCreate: the built-in texts exist (the string table fills itself), drops are
  // accepted, the readers live in the intake, and the system's temporary folder is read.
  setObjectName(QStringLiteral("frmMain"));
  intake_ = std::make_unique<Intake>(state_, *this);
  state_.Strings.setCompare([](std::string_view a, std::string_view b) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator.compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                            QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
  });
  buildControls();
  buildMenus();
  setAcceptDrops(true);
  btnErase->setToolTip(QString::fromUtf8(kEraseRhyme));
  for (QWidget* w : findChildren<QWidget*>()) w->setToolTipDuration(100000);
  state_.SystemTempPath = systemTempFolder();
  state_.TempFolder = state_.SystemTempPath;
  ApplyTexts();
}

TfrmMain::~TfrmMain() {
  // FormDestroy: the job directory goes with the program.
  intake_->DeleteJobFiles();
  std::error_code ec;
  std::filesystem::remove(std::filesystem::path(state_.jobDirectory()), ec);
}

void TfrmMain::buildControls() {
  setWindowTitle(QStringLiteral("Scorch"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(452, 514);

  lblArtist = new QLabel(this);
  lbldtArtist = new QLineEdit(this);
  lbldtArtist->setObjectName(QStringLiteral("lbldtArtist"));
  lblArtist->setBuddy(lbldtArtist);
  lblTitle = new QLabel(this);
  lbldtTitle = new QLineEdit(this);
  lbldtTitle->setObjectName(QStringLiteral("lbldtTitle"));
  lblTitle->setBuddy(lbldtTitle);

  ListView1 = new TrackListWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(3);
  ListView1->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setFocusPolicy(Qt::ClickFocus);
  ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ListView1->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; "
                                          "border-bottom: 1px solid #d0d0d0; }"));
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionsMovable(false);
  ListView1->setColumnWidth(0, 44);
  ListView1->setColumnWidth(1, kNameColumnWidth);
  ListView1->setColumnWidth(2, 54);
  ListView1->setIconSize(QSize(13, 13));
  ListView1->onFilesDropped = [this](std::vector<std::string> paths) { intake_->drop(std::move(paths)); };
  ListView1->onRowsDropped = [this](const std::vector<int>& rows, int target) { ListView1DragDrop(rows, target); };
  ListView1->onKeyUp = [this](QKeyEvent* e) { ListView1KeyUp(e); };
  ListView1->onContextMenu = [this](const QPoint& pos) { PopupMenuListPopup(pos); };
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (!selectedRows().empty()) PMIPlayClick();
  });

  btnScorch = new QPushButton(this);
  btnScorch->setObjectName(QStringLiteral("btnScorch"));
  QFont bold = btnScorch->font();
  bold.setBold(true);
  bold.setPointSize(12);
  btnScorch->setFont(bold);
  btnScorch->setEnabled(false);

  lblSpeed = new QLabel(this);
  lblSpeed->setObjectName(QStringLiteral("lblSpeed"));
  lblSpeed->setAlignment(Qt::AlignCenter);
  cmbxSpeed = new QComboBox(this);
  cmbxSpeed->setObjectName(QStringLiteral("cmbxSpeed"));
  cmbxSpeed->addItems(kSpeeds);
  cmbxSpeed->setMaxVisibleItems(14);
  cmbxSpeed->setCurrentIndex(static_cast<int>(kSpeeds.indexOf("16")));

  chckbxEject = new QCheckBox(this);
  chckbxEject->setObjectName(QStringLiteral("chckbxEject"));
  chckbxEject->setChecked(true);
  chckbxCloseCD = new QCheckBox(this);
  chckbxCloseCD->setObjectName(QStringLiteral("chckbxCloseCD"));
  chckbxCloseCD->setChecked(true);

  grpbxCDLength = new QGroupBox(this);
  grpbxCDLength->setObjectName(QStringLiteral("grpbxCDLength"));
  lblLength = new QLabel(QStringLiteral("00:00"), grpbxCDLength);
  lblLength->setObjectName(QStringLiteral("lblLength"));
  lblLength->setAlignment(Qt::AlignCenter);
  QFont big = lblLength->font();
  big.setPointSize(18);
  lblLength->setFont(big);
  auto* lengthLayout = new QVBoxLayout(grpbxCDLength);
  lengthLayout->setContentsMargins(2, 2, 2, 2);
  lengthLayout->addWidget(lblLength);

  const auto button = [this](const char* name) {
    auto* b = new QPushButton(this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
  };
  btnClear = button("btnClear");
  btnDiscInfo = button("btnDiscInfo");
  btnErase = button("btnErase");
  btnUnlock = button("btnUnlock");
  btnSettings = button("btnSettings");
  spdbtnAOnTop = button("spdbtnAOnTop");
  spdbtnAOnTop->setCheckable(true);
  btnAbout = button("btnAbout");
  btnQuit = button("btnQuit");
  connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
  connect(btnQuit, &QPushButton::clicked, this, &TfrmMain::btnQuitClick);
  connect(btnAbout, &QPushButton::clicked, this, &TfrmMain::btnAboutClick);
  connect(btnSettings, &QPushButton::clicked, this, &TfrmMain::btnSettingsClick);
  connect(spdbtnAOnTop, &QPushButton::clicked, this, &TfrmMain::spdbtnAOnTopClick);

  grpbxPreProcessing = new QGroupBox(this);
  grpbxPreProcessing->setObjectName(QStringLiteral("grpbxPreProcessing"));
  chckbxWaveGain = new QCheckBox(grpbxPreProcessing);
  chckbxWaveGain->setObjectName(QStringLiteral("chckbxWaveGain"));
  cmbxWaveGain = new QComboBox(grpbxPreProcessing);
  cmbxWaveGain->setObjectName(QStringLiteral("cmbxWaveGain"));
  cmbxWaveGain->addItems({QString(), QString()});
  cmbxWaveGain->setCurrentIndex(0);
  cmbxWaveGain->setEnabled(false);
  connect(chckbxWaveGain, &QCheckBox::clicked, this, &TfrmMain::Vysedenie);
  auto* pre = new QVBoxLayout(grpbxPreProcessing);
  pre->setContentsMargins(4, 2, 4, 4);
  pre->addWidget(chckbxWaveGain);
  pre->addWidget(cmbxWaveGain);

  grpbxExtras = new QGroupBox(this);
  grpbxExtras->setObjectName(QStringLiteral("grpbxExtras"));
  tlbtnExtras = new QToolButton(grpbxExtras);
  tlbtnExtras->setObjectName(QStringLiteral("tlbtnExtras"));
  tlbtnExtras->setAutoRaise(true);
  tlbtnExtras->setPopupMode(QToolButton::MenuButtonPopup);
  tlbtnExtras->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  tlbtnExtras->setToolButtonStyle(Qt::ToolButtonIconOnly);
  connect(tlbtnExtras, &QToolButton::clicked, this, &TfrmMain::tlbtnExtrasClick);
  auto* extras = new QHBoxLayout(grpbxExtras);
  extras->setContentsMargins(4, 2, 4, 4);
  extras->addWidget(tlbtnExtras);

  auto* edits = new QGridLayout;
  edits->addWidget(lblArtist, 0, 0);
  edits->addWidget(lbldtArtist, 0, 1);
  edits->addWidget(lblTitle, 1, 0);
  edits->addWidget(lbldtTitle, 1, 1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(grpbxPreProcessing, 1);
  bottom->addWidget(grpbxExtras);

  auto* left = new QVBoxLayout;
  left->addLayout(edits);
  left->addWidget(ListView1, 1);
  left->addLayout(bottom);

  auto* right = new QVBoxLayout;
  right->setSpacing(3);
  right->addWidget(btnScorch);
  right->addWidget(lblSpeed);
  right->addWidget(cmbxSpeed);
  right->addWidget(chckbxEject);
  right->addWidget(chckbxCloseCD);
  right->addWidget(grpbxCDLength);
  right->addStretch(1);
  for (QPushButton* b : {btnClear, btnDiscInfo, btnErase, btnUnlock, btnSettings, spdbtnAOnTop, btnAbout, btnQuit})
    right->addWidget(b);

  // The right column keeps its width whatever the language's captions need.
  constexpr int kRightColumn = 452 - 2 * 4 - 4 - (44 + kNameColumnWidth + 54 + 2);
  for (QWidget* w : std::initializer_list<QWidget*>{btnScorch, lblSpeed, cmbxSpeed, chckbxEject, chckbxCloseCD,
                                                    grpbxCDLength, btnClear, btnDiscInfo, btnErase, btnUnlock,
                                                    btnSettings, spdbtnAOnTop, btnAbout, btnQuit})
    w->setFixedWidth(kRightColumn);
  lblSpeed->setWordWrap(true);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(4, 4, 4, 4);
  main->setSpacing(4);
  main->addLayout(left);
  main->addLayout(right, 1);
  ListView1->setFixedWidth(44 + kNameColumnWidth + 54 + 2 * ListView1->frameWidth());
}

void TfrmMain::buildMenus() {
  PopupMenuList = new QMenu(this);
  PopupMenuList->setObjectName(QStringLiteral("PopupMenuList"));
  PMIPlay = PopupMenuList->addAction(style()->standardIcon(QStyle::SP_MediaPlay), QString());
  PMIPlay->setObjectName(QStringLiteral("PMIPlay"));
  PopupMenuList->addSeparator();
  PMIDelete = PopupMenuList->addAction(QString());
  PMIDelete->setObjectName(QStringLiteral("PMIDelete"));
  PopupMenuList->addSeparator();
  PMISelectAll = PopupMenuList->addAction(QString());
  PMISelectAll->setObjectName(QStringLiteral("PMISelectAll"));
  PMISelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  PMICopyListToClipboard = PopupMenuList->addAction(QString());
  PMICopyListToClipboard->setObjectName(QStringLiteral("PMICopyListToClipboard"));
  PMICopyListToClipboard->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  for (QAction* a : {PMIPlay, PMIDelete, PMISelectAll, PMICopyListToClipboard}) a->setEnabled(false);
  // The shortcuts work while the list has the focus, so the edits keep their own Ctrl+A/C.
  for (QAction* a : {PMISelectAll, PMICopyListToClipboard}) {
    a->setShortcutContext(Qt::WidgetShortcut);
    ListView1->addAction(a);
  }
  connect(PMIPlay, &QAction::triggered, this, &TfrmMain::PMIPlayClick);
  connect(PMIDelete, &QAction::triggered, this, &TfrmMain::PMIDeleteClick);
  connect(PMISelectAll, &QAction::triggered, this, &TfrmMain::PMISelectAllClick);
  connect(PMICopyListToClipboard, &QAction::triggered, this, &TfrmMain::PMICopyListToClipboardClick);

  PopupMenuExtras = new QMenu(this);
  PopupMenuExtras->setObjectName(QStringLiteral("PopupMenuExtras"));
  PMIVIDuzuri = PopupMenuExtras->addAction(QStringLiteral("VIDuzuri"));
  PMIVIDuzuri->setObjectName(QStringLiteral("PMIVIDuzuri"));
  PMICRLF = PopupMenuExtras->addAction(QString());
  PMICRLF->setObjectName(QStringLiteral("PMICRLF"));
  PMIFlacCue = PopupMenuExtras->addAction(QStringLiteral("Create a CUE for one APE file from multiple FLAC files"));
  PMIFlacCue->setObjectName(QStringLiteral("PMIFlacCue"));
  // The editor entry does what a click on the Extras button does.
  connect(PMIVIDuzuri, &QAction::triggered, this, &TfrmMain::tlbtnExtrasClick);
  tlbtnExtras->setMenu(PopupMenuExtras);
}

void TfrmMain::ApplyTexts() {
  const StringTable& t = state_.Strings;
  const auto text = [&](int n) { return qs(t.GetLangText(n)); };
  const auto multiLine = [&](int n) { return text(n).replace(QLatin1Char('|'), QLatin1Char('\n')); };
  lblArtist->setText(text(2));
  lblTitle->setText(text(3));
  btnScorch->setText(text(4));
  btnScorch->setToolTip(text(21));
  lblSpeed->setText(text(5));
  lblSpeed->setToolTip(text(22));
  cmbxSpeed->setToolTip(text(22));
  chckbxEject->setText(text(6));
  chckbxEject->setToolTip(text(23));
  chckbxCloseCD->setText(text(106));
  chckbxCloseCD->setToolTip(multiLine(107));
  grpbxCDLength->setTitle(text(7));
  grpbxCDLength->setToolTip(text(24));
  btnClear->setText(text(8));
  btnClear->setToolTip(text(25));
  btnDiscInfo->setText(text(11));
  btnDiscInfo->setToolTip(text(26));
  btnErase->setText(text(12));
  btnUnlock->setText(text(13));
  btnUnlock->setToolTip(text(27));
  btnSettings->setText(text(14));
  btnSettings->setToolTip(text(28));
  spdbtnAOnTop->setText(text(15));
  spdbtnAOnTop->setToolTip(text(29));
  btnAbout->setText(text(16));
  btnAbout->setToolTip(text(30));
  btnQuit->setText(text(17));
  btnQuit->setToolTip(text(31));
  ListView1->setHeaderLabels({text(18), text(19), text(20)});
  ListView1->setToolTip(text(32));
  grpbxPreProcessing->setTitle(text(69));
  grpbxPreProcessing->setToolTip(text(70));
  chckbxWaveGain->setText(text(71));
  chckbxWaveGain->setToolTip(multiLine(72));
  const int gainType = cmbxWaveGain->currentIndex();
  cmbxWaveGain->setItemText(0, text(73));
  cmbxWaveGain->setItemText(1, text(74));
  cmbxWaveGain->setCurrentIndex(gainType);
  cmbxWaveGain->setToolTip(text(75));
  grpbxExtras->setTitle(text(76));
  tlbtnExtras->setToolTip(text(77));
  PMIPlay->setText(text(103));
  PMIDelete->setText(text(105));
  PMISelectAll->setText(text(104));
  PMICopyListToClipboard->setText(text(92));
  PMICRLF->setText(text(109));
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (onClosed) onClosed();
}

void TfrmMain::importCueSheet(const std::string& path) {
  try {
    ImportCueSheet(*intake_, path);
  } catch (const std::exception& e) {
    showError(e.what());
  }
}

void TfrmMain::FormShow() {
  Vysedenie();
  state_.Strings.LoadLanguageFile(programFolder() + "Language/", state_.LanguageName);
  ApplyTexts();
  if (onApplyEditorTexts) onApplyEditorTexts();
  applyOnTop();
  // Asked once the window has appeared, so the user sees what the question is about.
  QTimer::singleShot(0, this, [this] {
    if (!state_.WriterId.empty() || !isVisible()) return;
    // There is no SCSI layer to choose here; UseSpti stays as the settings gave it.
    Dialogs::information(this, QStringLiteral("Scorch"), qs(state_.Strings.GetLangText(65)));
    btnSettingsClick();
  });
  state_.DeviceLockPrefix.clear();
}

void TfrmMain::Vysedenie() { cmbxWaveGain->setEnabled(chckbxWaveGain->isChecked()); }

void TfrmMain::applyOnTop() {
  const bool on = spdbtnAOnTop->isChecked();
  std::vector<QWidget*> windows = onTopWindows_;
  windows.insert(windows.begin(), this);
  for (QWidget* w : windows) {
    if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) continue;
    const bool visible = w->isVisible();
    const QPoint pos = w->pos();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    w->move(pos);
    if (visible) w->show();
  }
}

void TfrmMain::spdbtnAOnTopClick() { applyOnTop(); }

void TfrmMain::btnSettingsClick() {
  if (onSettings) onSettings();
}

void TfrmMain::btnAboutClick() {
  if (onAbout) onAbout();
}

void TfrmMain::tlbtnExtrasClick() {
  if (onToggleEditor) onToggleEditor();
}

int TfrmMain::rowCount() const { return ListView1->topLevelItemCount(); }

ListRow TfrmMain::row(int index) const {
  const QTreeWidgetItem* item = ListView1->topLevelItem(index);
  if (!item) return {};
  return {ss(item->text(0)), ss(item->text(1)), ss(item->text(2))};
}

void TfrmMain::appendRow(const ListRow& r) { insertRow(rowCount(), r); }

void TfrmMain::insertRow(int index, const ListRow& r) {
  auto* item = new QTreeWidgetItem({qs(r.caption), qs(r.name), qs(r.length)});
  item->setTextAlignment(2, Qt::AlignCenter);
  item->setIcon(0, style()->standardIcon(QStyle::SP_MediaVolume));
  ListView1->insertTopLevelItem(index, item);
  ListView1Insert();
  ListView1Change();
}

void TfrmMain::ListView1Insert() {
  btnScorch->setEnabled(true);
  state_.ReburnReady = false;
  PMICopyListToClipboard->setEnabled(true);
  PMISelectAll->setEnabled(true);
}

void TfrmMain::removeRow(int index) {
  delete ListView1->takeTopLevelItem(index);
  ListView1Change();
}

void TfrmMain::setRowCaption(int index, const std::string& caption) {
  if (QTreeWidgetItem* item = ListView1->topLevelItem(index)) item->setText(0, qs(caption));
}

void TfrmMain::removeAllRows() { ListView1->clear(); }

std::string TfrmMain::artistText() const { return ss(lbldtArtist->text()); }
void TfrmMain::setArtistText(const std::string& text) { lbldtArtist->setText(qs(text)); }
std::string TfrmMain::titleText() const { return ss(lbldtTitle->text()); }
void TfrmMain::setTitleText(const std::string& text) { lbldtTitle->setText(qs(text)); }
void TfrmMain::setLengthText(const std::string& text) { lblLength->setText(qs(text)); }

void TfrmMain::resetControls() {
  btnScorch->setEnabled(false);
  for (QAction* a : {PMIPlay, PMIDelete, PMISelectAll, PMICopyListToClipboard}) a->setEnabled(false);
  ListView1->setColumnWidth(1, kNameColumnWidth);
}

void TfrmMain::setFixedOrder(bool fixed) { ListView1->setRowsDraggable(!fixed); }

void TfrmMain::showError(const std::string& message) { Dialogs::critical(this, QStringLiteral("Scorch"), qs(message)); }

void TfrmMain::showMessage(const std::string& message) {
  Dialogs::information(this, QStringLiteral("Scorch"), qs(message));
}

void TfrmMain::runLongOperation(const std::function<void()>& work) {
  if (onRunLongOperation)
    onRunLongOperation(work);
  else
    work();
}

void TfrmMain::ListView1Change() {
  if (state_.TrackCount() > 26) ListView1->setColumnWidth(1, kNameColumnNarrow);
}

std::vector<int> TfrmMain::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
    if (ListView1->topLevelItem(i)->isSelected()) rows.push_back(i);
  return rows;
}

void TfrmMain::btnClearClick() { intake_->Clear(); }

void TfrmMain::btnQuitClick() { close(); }

void TfrmMain::PopupMenuListPopup(const QPoint& pos) {
  const bool any = !selectedRows().empty();
  PMIPlay->setEnabled(any);
  PMIDelete->setEnabled(any);
  PopupMenuList->popup(ListView1->viewport()->mapToGlobal(pos));
}

void TfrmMain::PMIPlayClick() {
  const std::string path = programFolder() + "scorch.m3u";
  std::string error;
  if (!writeFileAtomically(path, PlayListText(state_, selectedRows()), &error)) {
    showError("Cannot create file \"" + path + "\". " + error);
    return;
  }
  Dialogs::openWithDesktop(QFile::decodeName(QByteArray::fromStdString(path)));
}

void TfrmMain::PMIDeleteClick() { DeleteRows(*intake_, selectedRows()); }

void TfrmMain::ListView1KeyUp(QKeyEvent* event) {
  const int key = event->key();
  const bool keypadDecimal = event->modifiers().testFlag(Qt::KeypadModifier) &&
                             (key == Qt::Key_Period || key == Qt::Key_Comma || key == Qt::Key_Delete);
  if (key != Qt::Key_Backspace && key != Qt::Key_Delete && !keypadDecimal) return;
  if (state_.FixedOrder) return;
  DeleteRows(*intake_, selectedRows());
}

void TfrmMain::PMISelectAllClick() { ListView1->selectAll(); }

void TfrmMain::PMICopyListToClipboardClick() {
  const std::string text = CopyListText(state_, state_.Strings.GetLangText(2), artistText(),
                                        state_.Strings.GetLangText(3), titleText());
  QApplication::clipboard()->setText(qs(text));
}

void TfrmMain::ListView1DragDrop(const std::vector<int>& rows, int targetRow) {
  if (state_.FixedOrder) return;
  MoveRows(*intake_, rows, targetRow);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!localPathsOf(event->mimeData()).empty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = localPathsOf(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  intake_->drop(std::move(paths));
}

}  // namespace scorch
