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

TfrmVIDuzuri::TfrmVIDuzuri(const StringTable& texts, QWidget* parent) : QWidget(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmVIDuzuri"));
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("VIDuzuri"));
  setMinimumSize(EditorMinWidth, EditorMinHeight);
  resize(EditorMinWidth, EditorMinHeight);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  tlbtn1Open = toolButton(ToolBar1, "tlbtn1Open", QStyle::SP_DialogOpenButton);
  tlbtn2Save = toolButton(ToolBar1, "tlbtn2Save", QStyle::SP_DialogSaveButton);
  tlbtn2Split = toolButton(ToolBar1, "tlbtn2Split", QStyle::SP_FileDialogDetailedView);
  ToolBar1->addSeparator();
  tlbtn3Undo = toolButton(ToolBar1, "tlbtn3Undo", QStyle::SP_ArrowBack);
  tlbtn2Save->setEnabled(false);
  tlbtn2Split->setEnabled(false);
  tlbtn3Undo->setEnabled(false);

  lblCUEFile = new QLabel(this);
  lblCUEFile->setObjectName(QStringLiteral("lblCUEFile"));
  lbldtCUEFile = new QLineEdit(this);
  lbldtCUEFile->setObjectName(QStringLiteral("lbldtCUEFile"));
  lbldtCUEFile->setReadOnly(true);
  lblCUEFile->setBuddy(lbldtCUEFile);

  grpbxVIDuzuri = new QGroupBox(this);
  grpbxVIDuzuri->setObjectName(QStringLiteral("grpbxVIDuzuri"));
  chckbx1Replace = new QCheckBox(grpbxVIDuzuri);
  chckbx1Replace->setObjectName(QStringLiteral("chckbx1Replace"));
  edt1From = new QLineEdit(grpbxVIDuzuri);
  edt1From->setObjectName(QStringLiteral("edt1From"));
  lbl1Arrow = new QLabel(QStringLiteral("->"), grpbxVIDuzuri);
  lbl1Arrow->setObjectName(QStringLiteral("lbl1Arrow"));
  edt1To = new QLineEdit(grpbxVIDuzuri);
  edt1To->setObjectName(QStringLiteral("edt1To"));
  chckbx1Case = new QCheckBox(grpbxVIDuzuri);
  chckbx1Case->setObjectName(QStringLiteral("chckbx1Case"));
  chckbx2Paths = new QCheckBox(grpbxVIDuzuri);
  chckbx2Paths->setObjectName(QStringLiteral("chckbx2Paths"));
  btbtnGo = new QPushButton(grpbxVIDuzuri);
  btbtnGo->setObjectName(QStringLiteral("btbtnGo"));
  btbtnGo->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));

  // The long caption of the paths box may be cut at the narrowest window width rather than
  // force the window wider than its minimum.
  chckbx2Paths->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  chckbx2Paths->setMinimumWidth(200);

  auto* group = new QGridLayout(grpbxVIDuzuri);
  auto* replace = new QHBoxLayout;
  replace->addWidget(chckbx1Replace);
  replace->addWidget(edt1From, 1);
  replace->addWidget(lbl1Arrow);
  replace->addWidget(edt1To, 1);
  replace->addWidget(chckbx1Case);
  group->addLayout(replace, 0, 0);
  group->addWidget(btbtnGo, 0, 1);
  group->addWidget(chckbx2Paths, 1, 0, 1, 2);
  group->setColumnStretch(0, 1);

  memoVIDuzuri = new QPlainTextEdit(this);
  memoVIDuzuri->setObjectName(QStringLiteral("memoVIDuzuri"));
  memoVIDuzuri->setLineWrapMode(QPlainTextEdit::NoWrap);
  memoVIDuzuri->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoVIDuzuri->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoVIDuzuri->setEnabled(false);

  // The bulk-change options before the settings file is read: the keys' defaults.
  const Settings start;
  chckbx1Replace->setChecked(start.Replace);
  edt1From->setText(QString::fromStdString(start.ReplaceFrom));
  edt1To->setText(QString::fromStdString(start.ReplaceTo));
  chckbx1Case->setChecked(start.CaseSensitive);
  chckbx2Paths->setChecked(start.Paths);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBarPanel1 = panel(StatusBar, "StatusBarPanel1", 120, Qt::AlignLeft);
  StatusBarPanel2 = panel(StatusBar, "StatusBarPanel2", 80, Qt::AlignHCenter);
  StatusBarPanel3 = panel(StatusBar, "StatusBarPanel3", 50, Qt::AlignLeft);

  auto* file = new QHBoxLayout;
  file->addWidget(lblCUEFile);
  file->addWidget(lbldtCUEFile, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(ToolBar1);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(6, 0, 6, 0);
  body->addLayout(file);
  body->addWidget(grpbxVIDuzuri);
  body->addWidget(memoVIDuzuri, 1);
  layout->addLayout(body, 1);
  layout->addWidget(StatusBar);
}

TfrmVIDuzuri::~TfrmVIDuzuri() = default;

QString TfrmVIDuzuri::text(int n) const { return QString::fromStdString(texts_.GetLangText(n)); }

void TfrmVIDuzuri::ApplyTexts() {
  tlbtn1Open->setToolTip(text(78));
  tlbtn2Save->setToolTip(text(79));
  tlbtn2Split->setToolTip(text(102));
  tlbtn3Undo->setToolTip(text(80));
  lblCUEFile->setText(text(81));
  if (!sheetOpen_) lbldtCUEFile->setText(text(82));
  grpbxVIDuzuri->setTitle(text(83));
  chckbx1Replace->setText(text(84));
  chckbx1Case->setText(text(85));
  chckbx2Paths->setText(text(86));
  btbtnGo->setToolTip(text(87));
}

void TfrmVIDuzuri::FormShow() { ApplyTexts(); }

void TfrmVIDuzuri::showEvent(QShowEvent* event) {
  FormShow();
  QWidget::showEvent(event);
}

}  // namespace scorch
