#include "cueeditor/gui/cueeditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "settings/model/settings.h"
#include "settings/model/stringtable.h"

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

  // The long caption of the paths box may be cut at the narrowest window width rather than
  // force the window wider than its minimum.
  fileNamesOnlyBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  fileNamesOnlyBox->setMinimumWidth(200);

  auto* group = new QGridLayout(changesGroup);
  auto* replace = new QHBoxLayout;
  replace->addWidget(replaceBox);
  replace->addWidget(replaceFromEdit, 1);
  replace->addWidget(arrowLabel);
  replace->addWidget(replaceToEdit, 1);
  replace->addWidget(caseSensitiveBox);
  group->addLayout(replace, 0, 0);
  group->addWidget(applyButton, 0, 1);
  group->addWidget(fileNamesOnlyBox, 1, 0, 1, 2);
  group->setColumnStretch(0, 1);

  sheetEdit = new QPlainTextEdit(this);
  sheetEdit->setObjectName(QStringLiteral("sheetEdit"));
  sheetEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  sheetEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sheetEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sheetEdit->setEnabled(false);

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
  fileNamesOnlyBox->setText(text(TextId::FileNamesOnlyBox));
  applyButton->setToolTip(text(TextId::ApplyChangesHint));
}

void CueEditorWindow::applyShownTexts() { applyTexts(); }

void CueEditorWindow::showEvent(QShowEvent* event) {
  applyShownTexts();
  QWidget::showEvent(event);
}

}  // namespace scorch
