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

EraseDialog::EraseDialog(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("eraseDialog"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  questionLabel = new QLabel(this);
  questionLabel->setObjectName(QStringLiteral("questionLabel"));
  questionLabel->setAlignment(Qt::AlignCenter);
  quickEraseBox = new QCheckBox(this);
  quickEraseBox->setObjectName(QStringLiteral("quickEraseBox"));
  quickEraseBox->setChecked(Settings{}.QuickErase);  // before the settings are read
  eraseButton = new QPushButton(this);
  eraseButton->setObjectName(QStringLiteral("eraseButton"));
  cancelButton = new QPushButton(this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  connect(cancelButton, &QPushButton::clicked, this, &EraseDialog::onCancelClicked);

  log = new QPlainTextEdit(this);
  log->setObjectName(QStringLiteral("log"));
  log->setReadOnly(true);
  log->setLineWrapMode(QPlainTextEdit::NoWrap);
  QTextOption centred = log->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  log->document()->setDefaultTextOption(centred);
  log->setFixedSize(360, 140);

  auto* quick = new QHBoxLayout;
  quick->addStretch(1);
  quick->addWidget(quickEraseBox);
  quick->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(eraseButton);
  buttons->addSpacing(16);
  buttons->addWidget(cancelButton);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(questionLabel);
  layout->addLayout(quick);
  layout->addLayout(buttons);
  layout->addWidget(log);
}

EraseDialog::~EraseDialog() = default;

void EraseDialog::applyShownTexts() {
  auto text = [this](TextId id) { return QString::fromStdString(texts_.text(id)); };
  setWindowTitle(text(TextId::EraseTitle));
  questionLabel->setText(text(TextId::EraseQuestion));
  quickEraseBox->setText(text(TextId::QuickEraseBox));
  eraseButton->setText(text(TextId::EraseConfirmButton));
  cancelButton->setText(text(TextId::EraseCancelButton));
  eraseButton->setFocus();
}

void EraseDialog::onCancelClicked() { close(); }

void EraseDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

}  // namespace scorch
