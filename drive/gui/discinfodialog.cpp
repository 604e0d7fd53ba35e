#include "drive/gui/discinfodialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include "settings/model/stringtable.h"

namespace scorch {

TfrmDiscInfo::TfrmDiscInfo(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmDiscInfo"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  memoDiscInfo = new QPlainTextEdit(this);
  memoDiscInfo->setObjectName(QStringLiteral("memoDiscInfo"));
  memoDiscInfo->setReadOnly(true);
  memoDiscInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QTextOption centred = memoDiscInfo->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  memoDiscInfo->document()->setDefaultTextOption(centred);
  memoDiscInfo->setFixedSize(400, 260);

  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TfrmDiscInfo::btnOKClick);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(memoDiscInfo);
  layout->addLayout(buttons);
}

TfrmDiscInfo::~TfrmDiscInfo() = default;

void TfrmDiscInfo::FormShow() {
  setWindowTitle(QString::fromStdString(texts_.GetLangText(54)));
  btnOK->setText(QString::fromStdString(texts_.GetLangText(47)));
}

void TfrmDiscInfo::btnOKClick() { close(); }

void TfrmDiscInfo::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

}  // namespace scorch
