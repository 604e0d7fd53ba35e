#include "app/gui/aboutdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "texts/model/stringtable.h"

#ifndef SCORCH_VERSION
#define SCORCH_VERSION "0.1.0"
#endif

namespace scorch {

namespace {
QLabel* linkLabel(const char* name, const QString& url, const QString& text, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(url, text.toHtmlEscaped()), parent);
  label->setObjectName(QLatin1String(name));
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::TextBrowserInteraction);
  label->setOpenExternalLinks(true);
  label->setAlignment(Qt::AlignCenter);
  label->setToolTip(url);
  return label;
}
}  // namespace

AboutDialog::AboutDialog(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("aboutDialog"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  nameLabel = new QLabel(QStringLiteral("Scorch"), this);
  nameLabel->setObjectName(QStringLiteral("nameLabel"));
  nameLabel->setAlignment(Qt::AlignCenter);
  QFont big = nameLabel->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() > 0 ? big.pointSize() * 2 : 18);
  nameLabel->setFont(big);

  versionLabel = new QLabel(versionText(), this);
  versionLabel->setObjectName(QStringLiteral("versionLabel"));
  versionLabel->setAlignment(Qt::AlignCenter);

  licenceLabel = new QLabel(this);
  licenceLabel->setObjectName(QStringLiteral("licenceLabel"));
  licenceLabel->setAlignment(Qt::AlignCenter);
  licenceLabel->setWordWrap(true);
  readmeLabel = new QLabel(this);
  readmeLabel->setObjectName(QStringLiteral("readmeLabel"));
  readmeLabel->setAlignment(Qt::AlignCenter);
  readmeLabel->setWordWrap(true);

  // Pointers to the toolkit and to the writing tool the program drives.
  qtLinkLabel = linkLabel("qtLinkLabel", QStringLiteral("https://www.qt.io/"), QStringLiteral("Qt"), this);
  cdrdaoLinkLabel = linkLabel("cdrdaoLinkLabel", QStringLiteral("https://cdrdao.sourceforge.net/"), QStringLiteral("cdrdao"), this);

  okButton = new QPushButton(this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &AboutDialog::onOkClicked);

  auto* links = new QHBoxLayout;
  links->addStretch(1);
  links->addWidget(qtLinkLabel);
  links->addSpacing(24);
  links->addWidget(cdrdaoLinkLabel);
  links->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addWidget(nameLabel);
  layout->addWidget(versionLabel);
  layout->addSpacing(12);
  layout->addWidget(licenceLabel);
  layout->addWidget(readmeLabel);
  layout->addSpacing(8);
  layout->addLayout(links);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  licenceLabel->setMinimumWidth(280);
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::versionText() { return QStringLiteral(SCORCH_VERSION); }

void AboutDialog::applyShownTexts() {
  auto text = [this](TextId id) { return QString::fromStdString(texts_.text(id)); };
  setWindowTitle(text(TextId::AboutTitle));
  licenceLabel->setText(text(TextId::AboutLicence));
  readmeLabel->setText(text(TextId::AboutReadme));
  okButton->setText(text(TextId::AboutOkButton));
}

void AboutDialog::onOkClicked() { accept(); }

void AboutDialog::showEvent(QShowEvent* event) {
  applyShownTexts();
  QDialog::showEvent(event);
}

}  // namespace scorch
