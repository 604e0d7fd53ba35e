#include "drive/gui/erasedialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

#include "platform/gui/dialogs.h"
#include "settings/model/settings.h"
#include "texts/model/stringtable.h"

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
  connect(eraseButton, &QPushButton::clicked, this, &EraseDialog::onEraseClicked);
  connect(cancelButton, &QPushButton::clicked, this, &EraseDialog::onCancelClicked);

  log = new QPlainTextEdit(this);
  log->setObjectName(QStringLiteral("log"));
  log->setReadOnly(true);
  // Centred lines wrap rather than run off both edges.
  log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QTextOption centred = log->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  log->document()->setDefaultTextOption(centred);
  log->setFixedSize(420, 160);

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

void EraseDialog::setControlsEnabled(bool enabled) {
  for (QWidget* w : {static_cast<QWidget*>(eraseButton), static_cast<QWidget*>(cancelButton),
                     static_cast<QWidget*>(quickEraseBox), static_cast<QWidget*>(questionLabel)})
    w->setEnabled(enabled);
}

void EraseDialog::onEraseClicked() {
  setControlsEnabled(false);
  if (onErase)
    onErase(quickEraseBox->isChecked());  // a start that fails reports finished() at once
  else
    setControlsEnabled(true);
}

void EraseDialog::lineAdded(const std::string& line) { log->appendPlainText(QString::fromStdString(line)); }

void EraseDialog::finished(const DriveOutcome& outcome) {
  setControlsEnabled(true);
  if (!outcome.started) Dialogs::critical(this, QStringLiteral("Scorch"), QString::fromStdString(outcome.failure));
  eraseButton->setFocus();
}

void EraseDialog::onCancelClicked() { close(); }

void EraseDialog::reject() {
  if (closingAllowed()) QDialog::reject();
}

void EraseDialog::closeEvent(QCloseEvent* event) {
  if (!closingAllowed()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void EraseDialog::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (!event->spontaneous()) log->clear();  // not when the desktop minimizes it
}

void EraseDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

}  // namespace scorch
