#include "drive/gui/erasedialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include "settings/model/settings.h"
#include "settings/model/stringtable.h"

namespace scorch {

TfrmErase::TfrmErase(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmErase"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  lblErase = new QLabel(this);
  lblErase->setObjectName(QStringLiteral("lblErase"));
  lblErase->setAlignment(Qt::AlignCenter);
  chckbxQuickErase = new QCheckBox(this);
  chckbxQuickErase->setObjectName(QStringLiteral("chckbxQuickErase"));
  chckbxQuickErase->setChecked(Settings{}.QuickErase);  // before the settings are read
  btnErase = new QPushButton(this);
  btnErase->setObjectName(QStringLiteral("btnErase"));
  btnNoErase = new QPushButton(this);
  btnNoErase->setObjectName(QStringLiteral("btnNoErase"));
  connect(btnNoErase, &QPushButton::clicked, this, &TfrmErase::btnNoEraseClick);

  memoErase = new QPlainTextEdit(this);
  memoErase->setObjectName(QStringLiteral("memoErase"));
  memoErase->setReadOnly(true);
  memoErase->setLineWrapMode(QPlainTextEdit::NoWrap);
  QTextOption centred = memoErase->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  memoErase->document()->setDefaultTextOption(centred);
  memoErase->setFixedSize(360, 140);

  auto* quick = new QHBoxLayout;
  quick->addStretch(1);
  quick->addWidget(chckbxQuickErase);
  quick->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnErase);
  buttons->addSpacing(16);
  buttons->addWidget(btnNoErase);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(lblErase);
  layout->addLayout(quick);
  layout->addLayout(buttons);
  layout->addWidget(memoErase);
}

TfrmErase::~TfrmErase() = default;

void TfrmErase::FormShow() {
  auto text = [this](int n) { return QString::fromStdString(texts_.GetLangText(n)); };
  setWindowTitle(text(55));
  lblErase->setText(text(56));
  chckbxQuickErase->setText(text(57));
  btnErase->setText(text(58));
  btnNoErase->setText(text(59));
  btnErase->setFocus();
}

void TfrmErase::btnNoEraseClick() { close(); }

void TfrmErase::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

}  // namespace scorch
