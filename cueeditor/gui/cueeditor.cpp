#include "cueeditor/gui/cueeditor.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "cueeditor/model/sheetedit.h"
#include "platform/gui/dialogs.h"
#include "platform/model/atomicfile.h"
#include "platform/model/wholefile.h"
#include "settings/model/settings.h"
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

CueEditorWindow::CueEditorWindow(const StringTable& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
  setObjectName(QStringLiteral("cueEditor"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("VIDuzuri"));
  setMinimumSize(EditorMinWidth, EditorMinHeight);
  resize(EditorMinWidth, EditorMinHeight);

  toolBar = new QToolBar(this);
  toolBar->setObjectName(QStringLiteral("toolBar"));
  toolBar->setMovable(false);
  openButton = toolButton(toolBar, "openButton", QStyle::SP_DialogOpenButton);
  saveButton = toolButton(toolBar, "saveButton", QStyle::SP_DialogSaveButton);
  splitButton = toolButton(toolBar, "splitButton", QStyle::SP_FileDialogDetailedView);
  toolBar->addSeparator();
  undoButton = toolButton(toolBar, "undoButton", QStyle::SP_ArrowBack);
  saveButton->setEnabled(false);
  splitButton->setEnabled(false);
  undoButton->setEnabled(false);

  fileLabel = new QLabel(this);
  fileLabel->setObjectName(QStringLiteral("fileLabel"));
  fileEdit = new QLineEdit(this);
  fileEdit->setObjectName(QStringLiteral("fileEdit"));
  fileEdit->setReadOnly(true);
  fileLabel->setBuddy(fileEdit);

  changesGroup = new QGroupBox(this);
  changesGroup->setObjectName(QStringLiteral("changesGroup"));
  replaceBox = new QCheckBox(changesGroup);
  replaceBox->setObjectName(QStringLiteral("replaceBox"));
  replaceFromEdit = new QLineEdit(changesGroup);
  replaceFromEdit->setObjectName(QStringLiteral("replaceFromEdit"));
  arrowLabel = new QLabel(QStringLiteral("->"), changesGroup);
  arrowLabel->setObjectName(QStringLiteral("arrowLabel"));
  replaceToEdit = new QLineEdit(changesGroup);
  replaceToEdit->setObjectName(QStringLiteral("replaceToEdit"));
  caseSensitiveBox = new QCheckBox(changesGroup);
  caseSensitiveBox->setObjectName(QStringLiteral("caseSensitiveBox"));
  fileNamesOnlyBox = new QCheckBox(changesGroup);
  fileNamesOnlyBox->setObjectName(QStringLiteral("fileNamesOnlyBox"));
  applyButton = new QPushButton(changesGroup);
  applyButton->setObjectName(QStringLiteral("applyButton"));
  applyButton->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

  // The long caption of the paths box is a label of its own, so that it wraps at the
  // narrowest window width instead of being cut; a click on it works the box.
  fileNamesOnlyLabel = new QLabel(changesGroup);
  fileNamesOnlyLabel->setObjectName(QStringLiteral("fileNamesOnlyLabel"));
  fileNamesOnlyLabel->setWordWrap(true);
  fileNamesOnlyLabel->setBuddy(fileNamesOnlyBox);
  fileNamesOnlyLabel->installEventFilter(this);

  // The case box has a row of its own so that long translations of its caption fit beside
  // nothing; the edits keep room for an extension.
  replaceFromEdit->setMinimumWidth(70);
  replaceToEdit->setMinimumWidth(70);
  auto* group = new QGridLayout(changesGroup);
  auto* replace = new QHBoxLayout;
  replace->addWidget(replaceBox);
  replace->addWidget(replaceFromEdit, 1);
  replace->addWidget(arrowLabel);
  replace->addWidget(replaceToEdit, 1);
  group->addLayout(replace, 0, 0);
  group->addWidget(caseSensitiveBox, 1, 0);
  auto* paths = new QHBoxLayout;
  paths->addWidget(fileNamesOnlyBox, 0, Qt::AlignTop);
  paths->addWidget(fileNamesOnlyLabel, 1);
  group->addLayout(paths, 2, 0);
  group->addWidget(applyButton, 0, 1, 3, 1, Qt::AlignVCenter);
  group->setColumnStretch(0, 1);

  sheetEdit = new QPlainTextEdit(this);
  sheetEdit->setObjectName(QStringLiteral("sheetEdit"));
  sheetEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  sheetEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sheetEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sheetEdit->setEnabled(false);
  // Files dropped on the text area go to the window, which opens them.
  sheetEdit->setAcceptDrops(false);

  // The bulk-change options before the settings file is read: the keys' defaults.
  const Settings start;
  replaceBox->setChecked(start.Replace);
  replaceFromEdit->setText(QString::fromStdString(start.ReplaceFrom));
  replaceToEdit->setText(QString::fromStdString(start.ReplaceTo));
  caseSensitiveBox->setChecked(start.CaseSensitive);
  fileNamesOnlyBox->setChecked(start.Paths);

  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  caretLabel = panel(statusBar, "caretLabel", 120, Qt::AlignLeft);
  modifiedLabel = panel(statusBar, "modifiedLabel", 80, Qt::AlignHCenter);
  messageLabel = panel(statusBar, "messageLabel", 50, Qt::AlignLeft);

  auto* file = new QHBoxLayout;
  file->addWidget(fileLabel);
  file->addWidget(fileEdit, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(toolBar);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(6, 0, 6, 0);
  body->addLayout(file);
  body->addWidget(changesGroup);
  body->addWidget(sheetEdit, 1);
  layout->addLayout(body, 1);
  layout->addWidget(statusBar);

  setAcceptDrops(true);
  connect(openButton, &QToolButton::clicked, this, &CueEditorWindow::openWithDialog);
  connect(saveButton, &QToolButton::clicked, this, &CueEditorWindow::save);
  connect(undoButton, &QToolButton::clicked, this, &CueEditorWindow::undo);
  connect(splitButton, &QToolButton::clicked, this, &CueEditorWindow::splitIntoTracks);
  connect(applyButton, &QPushButton::clicked, this, &CueEditorWindow::applyChanges);
  connect(replaceBox, &QCheckBox::toggled, this, &CueEditorWindow::updateChangeControls);
  connect(fileNamesOnlyBox, &QCheckBox::toggled, this, &CueEditorWindow::updateChangeControls);
  connect(sheetEdit, &QPlainTextEdit::textChanged, this, [this] {
    updateModifiedState(sheetEdit->document()->isModified());
    updateCaretStatus();
  });
  connect(sheetEdit->document(), &QTextDocument::modificationChanged, this, &CueEditorWindow::updateModifiedState);
  connect(sheetEdit, &QPlainTextEdit::cursorPositionChanged, this, &CueEditorWindow::updateCaretStatus);
  updateChangeControls();
}

CueEditorWindow::~CueEditorWindow() = default;

QString CueEditorWindow::text(TextId id) const { return QString::fromStdString(texts_.text(id)); }

void CueEditorWindow::applyTexts() {
  openButton->setToolTip(text(TextId::OpenFileHint));
  saveButton->setToolTip(text(TextId::SaveFileHint));
  splitButton->setToolTip(text(TextId::SplitIntoTracksHint));
  undoButton->setToolTip(text(TextId::UndoHint));
  fileLabel->setText(text(TextId::FileLabel));
  if (!sheetOpen_) fileEdit->setText(text(TextId::NoFile));
  changesGroup->setTitle(text(TextId::SheetChangesGroup));
  replaceBox->setText(text(TextId::ReplaceBox));
  caseSensitiveBox->setText(text(TextId::CaseSensitiveBox));
  fileNamesOnlyLabel->setText(text(TextId::FileNamesOnlyBox));
  fileNamesOnlyBox->setAccessibleName(text(TextId::FileNamesOnlyBox));
  applyButton->setToolTip(text(TextId::ApplyChangesHint));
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
  if (watched == fileNamesOnlyLabel && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && fileNamesOnlyBox->isEnabled()) {
    fileNamesOnlyBox->click();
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

QString CueEditorWindow::sheetPath() const { return sheetOpen_ ? fileEdit->text() : QString(); }

bool CueEditorWindow::isModified() const { return sheetEdit->document()->isModified(); }

std::vector<std::string> CueEditorWindow::lines() const {
  std::vector<std::string> out;
  // Block by block rather than toPlainText(), which would turn no-break spaces into blanks.
  const QTextDocument* document = sheetEdit->document();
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
    sheetEdit->setPlainText(text);
    return;
  }
  // One step the user can undo.
  QTextCursor cursor(sheetEdit->document());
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
  sheetEdit->document()->setModified(false);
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
    showFileError("Cannot open file \"" + file + "\". " + read.error);
    return false;
  }
  const SheetText sheet = readSheetText(read.bytes);
  form_ = sheet.form;
  sheetEdit->setEnabled(true);
  setLines(sheet.lines, false);
  setWindowTitle(QStringLiteral("%1 - %2").arg(QStringLiteral("VIDuzuri"), QFileInfo(path).fileName()));
  sheetEdit->setFocus();
  sheetEdit->moveCursor(QTextCursor::Start);
  sheetEdit->document()->setModified(false);
  updateModifiedState(false);
  undoButton->setEnabled(false);
  sheetOpen_ = true;
  fileEdit->setText(path);
  splitButton->setEnabled(true);
  updateCaretStatus();
  return true;
}

bool CueEditorWindow::save() {
  if (!sheetOpen_) return false;
  const std::string file = pathBytes(fileEdit->text());
  TextFileForm written;
  const std::string bytes = sheetBytes(lines(), form_, &written);
  std::string error;
  if (!writeFileAtomically(file, bytes, &error)) {
    showFileError("Cannot create file \"" + file + "\". " + error);
    return false;
  }
  form_ = written;
  sheetEdit->document()->setModified(false);
  updateModifiedState(false);
  return true;
}

void CueEditorWindow::undo() { sheetEdit->undo(); }

void CueEditorWindow::applyChanges() {
  const bool replace = replaceBox->isChecked();
  const bool paths = fileNamesOnlyBox->isChecked();
  if (sheetOpen_ && (replace || paths)) {
    const std::vector<std::string> before = lines();
    std::vector<std::string> after = before;
    const std::string from = replaceFromEdit->text().toStdString();
    const std::string to = replaceToEdit->text().toStdString();
    for (std::string& line : after) {
      if (replace) line = replaceAll(line, from, to, caseSensitiveBox->isChecked());
      if (paths) line = withoutFolders(line);
    }
    if (after != before) setLines(after, true);
  }
  sheetEdit->setFocus();
}

void CueEditorWindow::splitIntoTracks() {
  if (!sheetOpen_) return;
  const std::string folder = FolderOfPath(pathBytes(fileEdit->text()));
  for (const TrackSheet& sheet : scorch::splitIntoTracks(lines())) {
    const std::string file = folder + sheet.fileName;
    std::string error;
    if (!isPlainFileName(sheet.fileName)) {
      error = "A file name cannot hold the character \"/\".";
    } else if (writeFileAtomically(file, sheetBytes(sheet.lines, form_), &error)) {
      continue;
    }
    showFileError("Cannot create file \"" + file + "\". " + error);
    return;
  }
}

void CueEditorWindow::updateChangeControls() {
  const bool replace = replaceBox->isChecked();
  applyButton->setEnabled(replace || fileNamesOnlyBox->isChecked());
  replaceFromEdit->setEnabled(replace);
  replaceToEdit->setEnabled(replace);
  caseSensitiveBox->setEnabled(replace);
}

void CueEditorWindow::updateModifiedState(bool modified) {
  if (modified) {
    modifiedLabel->setText(text(TextId::ModifiedMark));
    saveButton->setEnabled(true);
    undoButton->setEnabled(true);
  } else {
    modifiedLabel->clear();
    saveButton->setEnabled(false);
  }
}

void CueEditorWindow::updateCaretStatus() {
  const QTextCursor cursor = sheetEdit->textCursor();
  caretLabel->setText(QStringLiteral("%1: %2, %3: %4")
                          .arg(text(TextId::LineLabel), QString::number(cursor.blockNumber() + 1),
                               text(TextId::ColumnLabel), QString::number(cursor.positionInBlock() + 1)));
}

}  // namespace scorch
