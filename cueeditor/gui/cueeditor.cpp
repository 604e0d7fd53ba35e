#include "cueeditor/gui/cueeditor.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "cueeditor/model/sheetedit.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/screenplacement.h"
#include "platform/model/atomicfile.h"
#include "platform/model/wholefile.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace {
QToolButton* toolButton(QToolBar* bar, const char* name, QStyle::StandardPixmap icon) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QLatin1String(name));
  button->setIcon(bar->style()->standardIcon(icon));
  button->setAutoRaise(true);
  bar->addWidget(button);
  return button;
}

// Cue sheets are small; anything bigger than this is not one.
constexpr std::size_t kMaxSheetBytes = 64 * 1024 * 1024;

std::string pathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

QLabel* panel(QStatusBar* bar, const char* name, int width, Qt::Alignment alignment) {
  auto* label = new QLabel(bar);
  label->setObjectName(QLatin1String(name));
  label->setFixedWidth(width);
  label->setAlignment(alignment | Qt::AlignVCenter);
  bar->addWidget(label);
  return label;
}
}  // namespace

CueEditorWindow::CueEditorWindow(const StringTable& texts, SettingsModel& settings, QWidget* parent)
    : QWidget(parent), texts_(texts), settings_(settings) {
  setObjectName(QStringLiteral("cueEditor"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("VIDuzuri"));
  setMinimumSize(kEditorMinWidth, kEditorMinHeight);
  resize(kEditorMinWidth, kEditorMinHeight);

  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName(QStringLiteral("toolBar"));
  toolBar_->setMovable(false);
  openButton_ = toolButton(toolBar_, "openButton", QStyle::SP_DialogOpenButton);
  saveButton_ = toolButton(toolBar_, "saveButton", QStyle::SP_DialogSaveButton);
  splitButton_ = toolButton(toolBar_, "splitButton", QStyle::SP_FileDialogDetailedView);
  toolBar_->addSeparator();
  undoButton_ = toolButton(toolBar_, "undoButton", QStyle::SP_ArrowBack);
  saveButton_->setEnabled(false);
  splitButton_->setEnabled(false);
  undoButton_->setEnabled(false);

  fileLabel_ = new QLabel(this);
  fileLabel_->setObjectName(QStringLiteral("fileLabel"));
  fileEdit_ = new QLineEdit(this);
  fileEdit_->setObjectName(QStringLiteral("fileEdit"));
  fileEdit_->setReadOnly(true);
  fileLabel_->setBuddy(fileEdit_);

  changesGroup_ = new QGroupBox(this);
  changesGroup_->setObjectName(QStringLiteral("changesGroup"));
  replaceBox_ = new QCheckBox(changesGroup_);
  replaceBox_->setObjectName(QStringLiteral("replaceBox"));
  replaceFromEdit_ = new QLineEdit(changesGroup_);
  replaceFromEdit_->setObjectName(QStringLiteral("replaceFromEdit"));
  arrowLabel_ = new QLabel(QStringLiteral("->"), changesGroup_);
  arrowLabel_->setObjectName(QStringLiteral("arrowLabel"));
  replaceToEdit_ = new QLineEdit(changesGroup_);
  replaceToEdit_->setObjectName(QStringLiteral("replaceToEdit"));
  caseSensitiveBox_ = new QCheckBox(changesGroup_);
  caseSensitiveBox_->setObjectName(QStringLiteral("caseSensitiveBox"));
  fileNamesOnlyBox_ = new QCheckBox(changesGroup_);
  fileNamesOnlyBox_->setObjectName(QStringLiteral("fileNamesOnlyBox"));
  applyButton_ = new QPushButton(changesGroup_);
  applyButton_->setObjectName(QStringLiteral("applyButton"));
  applyButton_->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

  // The long caption of the paths box is a label of its own, so that it wraps at the
  // narrowest window width instead of being cut; a click on it works the box.
  fileNamesOnlyLabel_ = new QLabel(changesGroup_);
  fileNamesOnlyLabel_->setObjectName(QStringLiteral("fileNamesOnlyLabel"));
  fileNamesOnlyLabel_->setWordWrap(true);
  fileNamesOnlyLabel_->setBuddy(fileNamesOnlyBox_);
  fileNamesOnlyLabel_->installEventFilter(this);

  // The case box has a row of its own so that long translations of its caption fit beside
  // nothing; the edits keep room for an extension.
  replaceFromEdit_->setMinimumWidth(70);
  replaceToEdit_->setMinimumWidth(70);
  auto* group = new QGridLayout(changesGroup_);
  auto* replace = new QHBoxLayout;
  replace->addWidget(replaceBox_);
  replace->addWidget(replaceFromEdit_, 1);
  replace->addWidget(arrowLabel_);
  replace->addWidget(replaceToEdit_, 1);
  group->addLayout(replace, 0, 0);
  group->addWidget(caseSensitiveBox_, 1, 0);
  auto* paths = new QHBoxLayout;
  paths->addWidget(fileNamesOnlyBox_, 0, Qt::AlignTop);
  paths->addWidget(fileNamesOnlyLabel_, 1);
  group->addLayout(paths, 2, 0);
  group->addWidget(applyButton_, 0, 1, 3, 1, Qt::AlignVCenter);
  group->setColumnStretch(0, 1);

  sheetEdit_ = new QPlainTextEdit(this);
  sheetEdit_->setObjectName(QStringLiteral("sheetEdit"));
  sheetEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  sheetEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sheetEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sheetEdit_->setEnabled(false);
  // Files dropped on the text area go to the window, which opens them.
  sheetEdit_->setAcceptDrops(false);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("statusBar"));
  caretLabel_ = panel(statusBar_, "caretLabel", 120, Qt::AlignLeft);
  modifiedLabel_ = panel(statusBar_, "modifiedLabel", 80, Qt::AlignHCenter);
  messageLabel_ = panel(statusBar_, "messageLabel", 50, Qt::AlignLeft);

  auto* file = new QHBoxLayout;
  file->addWidget(fileLabel_);
  file->addWidget(fileEdit_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(toolBar_);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(6, 0, 6, 0);
  body->addLayout(file);
  body->addWidget(changesGroup_);
  body->addWidget(sheetEdit_, 1);
  layout->addLayout(body, 1);
  layout->addWidget(statusBar_);

  setAcceptDrops(true);
  connect(openButton_, &QToolButton::clicked, this, &CueEditorWindow::openWithDialog);
  connect(saveButton_, &QToolButton::clicked, this, &CueEditorWindow::save);
  connect(undoButton_, &QToolButton::clicked, this, &CueEditorWindow::undo);
  connect(splitButton_, &QToolButton::clicked, this, &CueEditorWindow::splitIntoTracks);
  connect(applyButton_, &QPushButton::clicked, this, &CueEditorWindow::applyChanges);
  // The bulk-change options are settings: shown from the model, every change written into it.
  showOptions();
  const auto writeFlag = [this](bool Settings::*field) { return [this, field](bool on) { settings_.set(field, on); }; };
  const auto writeText = [this](std::string Settings::*field) {
    return [this, field](const QString& text) { settings_.set(field, text.toStdString()); };
  };
  connect(replaceBox_, &QCheckBox::toggled, this, writeFlag(&Settings::replace));
  connect(replaceFromEdit_, &QLineEdit::textChanged, this, writeText(&Settings::replaceFrom));
  connect(replaceToEdit_, &QLineEdit::textChanged, this, writeText(&Settings::replaceTo));
  connect(caseSensitiveBox_, &QCheckBox::toggled, this, writeFlag(&Settings::caseSensitive));
  connect(fileNamesOnlyBox_, &QCheckBox::toggled, this, writeFlag(&Settings::namesOnly));
  connect(replaceBox_, &QCheckBox::toggled, this, &CueEditorWindow::updateChangeControls);
  connect(fileNamesOnlyBox_, &QCheckBox::toggled, this, &CueEditorWindow::updateChangeControls);
  connect(sheetEdit_, &QPlainTextEdit::textChanged, this, [this] {
    updateModifiedState(sheetEdit_->document()->isModified());
    updateCaretStatus();
  });
  connect(sheetEdit_->document(), &QTextDocument::modificationChanged, this, &CueEditorWindow::updateModifiedState);
  connect(sheetEdit_, &QPlainTextEdit::cursorPositionChanged, this, &CueEditorWindow::updateCaretStatus);
  updateChangeControls();
  settings_.addObserver(this);
}

CueEditorWindow::~CueEditorWindow() { settings_.removeObserver(this); }

void CueEditorWindow::showOptions() {
  const Settings& s = settings_.values();
  replaceBox_->setChecked(s.replace);
  // Only a change from elsewhere is put into an edit, so typing keeps the cursor.
  if (replaceFromEdit_->text().toStdString() != s.replaceFrom)
    replaceFromEdit_->setText(QString::fromStdString(s.replaceFrom));
  if (replaceToEdit_->text().toStdString() != s.replaceTo) replaceToEdit_->setText(QString::fromStdString(s.replaceTo));
  caseSensitiveBox_->setChecked(s.caseSensitive);
  fileNamesOnlyBox_->setChecked(s.namesOnly);
}

void CueEditorWindow::settingChanged(const SettingField& field) {
  for (const SettingField& option :
       {SettingField(&Settings::replace), SettingField(&Settings::replaceFrom), SettingField(&Settings::replaceTo),
        SettingField(&Settings::caseSensitive), SettingField(&Settings::namesOnly)})
    if (field == option) showOptions();
}

void CueEditorWindow::settingsReplaced() {
  showOptions();
  // The place and size kept from the last run, on a screen there is now.
  const Settings& s = settings_.values();
  placing_ = true;
  resize(fitOnScreen(QSize(s.editorWidth, s.editorHeight), QSize(kEditorMinWidth, kEditorMinHeight)));
  move(placeOnScreen(QPoint(s.editorLeft, s.editorTop), size()));
  placing_ = false;
  notePlacement();
}

void CueEditorWindow::notePlacement() {
  if (placing_) return;
  settings_.set(&Settings::editorLeft, pos().x());
  settings_.set(&Settings::editorTop, pos().y());
  settings_.set(&Settings::editorWidth, width());
  settings_.set(&Settings::editorHeight, height());
}

void CueEditorWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  notePlacement();
}

void CueEditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  notePlacement();
}

QString CueEditorWindow::text(TextId id) const { return QString::fromStdString(texts_.text(id)); }

void CueEditorWindow::applyTexts() {
  openButton_->setToolTip(text(TextId::OpenFileHint));
  saveButton_->setToolTip(text(TextId::SaveFileHint));
  splitButton_->setToolTip(text(TextId::SplitIntoTracksHint));
  undoButton_->setToolTip(text(TextId::UndoHint));
  fileLabel_->setText(text(TextId::FileLabel));
  if (!sheetOpen_) fileEdit_->setText(text(TextId::NoFile));
  changesGroup_->setTitle(text(TextId::SheetChangesGroup));
  replaceBox_->setText(text(TextId::ReplaceBox));
  caseSensitiveBox_->setText(text(TextId::CaseSensitiveBox));
  fileNamesOnlyLabel_->setText(text(TextId::FileNamesOnlyBox));
  fileNamesOnlyBox_->setAccessibleName(text(TextId::FileNamesOnlyBox));
  applyButton_->setToolTip(text(TextId::ApplyChangesHint));
  // The status line speaks the language too.
  updateCaretStatus();
  if (isModified()) modifiedLabel_->setText(text(TextId::ModifiedMark));
}

void CueEditorWindow::applyShownTexts() {
  applyTexts();
  updateChangeControls();
  updateCaretStatus();
}

void CueEditorWindow::showEvent(QShowEvent* event) {
  applyShownTexts();
  QWidget::showEvent(event);
}

bool CueEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  // A click on the paths caption works its box, as a click on a check box's own text does.
  if (watched == fileNamesOnlyLabel_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && fileNamesOnlyBox_->isEnabled()) {
    fileNamesOnlyBox_->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CueEditorWindow::dragEnterEvent(QDragEnterEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void CueEditorWindow::dropEvent(QDropEvent* event) {
  // Only the first dropped file is opened, whatever its extension.
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile()) continue;
    event->acceptProposedAction();
    openCueFile(url.toLocalFile());
    return;
  }
}

QString CueEditorWindow::sheetPath() const { return sheetOpen_ ? sheetPath_ : QString(); }

bool CueEditorWindow::isModified() const { return sheetEdit_->document()->isModified(); }

std::vector<std::string> CueEditorWindow::lines() const {
  std::vector<std::string> out;
  // Block by block rather than toPlainText(), which would turn no-break spaces into blanks.
  const QTextDocument* document = sheetEdit_->document();
  if (document->isEmpty()) return out;
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
    out.push_back(block.text().toStdString());
  return out;
}

void CueEditorWindow::setLines(const std::vector<std::string>& lines, bool asEdit) {
  QStringList texts;
  for (const std::string& line : lines) texts << QString::fromStdString(line);
  const QString text = texts.join(QLatin1Char('\n'));
  if (!asEdit) {
    sheetEdit_->setPlainText(text);
    return;
  }
  // One step the user can undo.
  QTextCursor cursor(sheetEdit_->document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
}

void CueEditorWindow::showFileError(const std::string& message) {
  Dialogs::critical(this, QStringLiteral("VIDuzuri"), QString::fromStdString(message));
}

bool CueEditorWindow::settleChanges() {
  if (!sheetOpen_ || !isModified()) return true;
  const auto answer =
      Dialogs::question(this, QStringLiteral("VIDuzuri"), text(TextId::SaveChangedSheet),
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return save();
  if (answer != QMessageBox::Discard) return false;
  // Discarded: the changes are no longer pending, so nothing asks about them again.
  sheetEdit_->document()->setModified(false);
  return true;
}

void CueEditorWindow::openWithDialog() {
  const QString path = Dialogs::openFileName(this, QString(), QString(), QString::fromLatin1(kOpenFilter), true);
  if (!path.isEmpty()) openCueFile(path);
}

bool CueEditorWindow::openCueFile(const QString& path) {
  if (!settleChanges()) return false;
  const std::string file = pathBytes(path);
  const WholeFile read = readWholeFile(file, kMaxSheetBytes);
  if (!read.ok()) {
    showFileError(texts_.text(TextId::CannotOpenNamedFile, {file}) + " " + read.error);
    return false;
  }
  const SheetText sheet = readSheetText(read.bytes);
  form_ = sheet.form;
  sheetEdit_->setEnabled(true);
  setLines(sheet.lines, false);
  setWindowTitle(QStringLiteral("%1 - %2").arg(QStringLiteral("VIDuzuri"), QFileInfo(path).fileName()));
  sheetEdit_->setFocus();
  sheetEdit_->moveCursor(QTextCursor::Start);
  sheetEdit_->document()->setModified(false);
  updateModifiedState(false);
  undoButton_->setEnabled(false);
  sheetOpen_ = true;
  sheetPath_ = path;
  fileEdit_->setText(path);
  splitButton_->setEnabled(true);
  updateCaretStatus();
  return true;
}

bool CueEditorWindow::save() {
  if (!sheetOpen_) return false;
  const std::string file = pathBytes(sheetPath_);
  TextFileForm written;
  const std::string bytes = sheetBytes(lines(), form_, &written);
  std::string error;
  if (!writeFileAtomically(file, bytes, &error)) {
    showFileError(texts_.text(TextId::CannotCreateNamedFile, {file}) + " " + error);
    return false;
  }
  form_ = written;
  sheetEdit_->document()->setModified(false);
  updateModifiedState(false);
  return true;
}

void CueEditorWindow::undo() { sheetEdit_->undo(); }

void CueEditorWindow::applyChanges() {
  const bool replace = replaceBox_->isChecked();
  const bool namesOnly = fileNamesOnlyBox_->isChecked();
  if (sheetOpen_ && (replace || namesOnly)) {
    const std::vector<std::string> before = lines();
    std::vector<std::string> after = before;
    const std::string from = replaceFromEdit_->text().toStdString();
    const std::string to = replaceToEdit_->text().toStdString();
    for (std::string& line : after) {
      if (replace) line = replaceAll(line, from, to, caseSensitiveBox_->isChecked());
      if (namesOnly) line = withoutFolders(line);
    }
    if (after != before) setLines(after, true);
  }
  sheetEdit_->setFocus();
}

void CueEditorWindow::splitIntoTracks() {
  if (!sheetOpen_) return;
  const std::string folder = folderOfPath(pathBytes(sheetPath_));
  for (const TrackSheet& sheet : scorch::splitIntoTracks(lines())) {
    const std::string file = folder + sheet.fileName;
    std::string error;
    if (!isPlainFileName(sheet.fileName)) {
      error = texts_.text(TextId::SlashInFileName);
    } else if (writeFileAtomically(file, sheetBytes(sheet.lines, form_), &error)) {
      continue;
    }
    showFileError(texts_.text(TextId::CannotCreateNamedFile, {file}) + " " + error);
    return;
  }
}

void CueEditorWindow::updateChangeControls() {
  const bool replace = replaceBox_->isChecked();
  applyButton_->setEnabled(replace || fileNamesOnlyBox_->isChecked());
  replaceFromEdit_->setEnabled(replace);
  replaceToEdit_->setEnabled(replace);
  caseSensitiveBox_->setEnabled(replace);
}

void CueEditorWindow::updateModifiedState(bool modified) {
  if (modified) {
    modifiedLabel_->setText(text(TextId::ModifiedMark));
    saveButton_->setEnabled(true);
    undoButton_->setEnabled(true);
  } else {
    modifiedLabel_->clear();
    saveButton_->setEnabled(false);
  }
}

void CueEditorWindow::updateCaretStatus() {
  const QTextCursor cursor = sheetEdit_->textCursor();
  caretLabel_->setText(QStringLiteral("%1: %2, %3: %4")
                           .arg(text(TextId::LineLabel), QString::number(cursor.blockNumber() + 1),
                                text(TextId::ColumnLabel), QString::number(cursor.positionInBlock() + 1)));
}

}  // namespace scorch
