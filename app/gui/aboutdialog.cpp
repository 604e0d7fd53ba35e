#include "app/gui/aboutdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/model/stringtable.h"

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

TfrmAbout::TfrmAbout(const StringTable& texts, QWidget* parent) : QDialog(parent), texts_(texts) {
  setObjectName(QStringLiteral("frmAbout"));
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  lblName = new QLabel(QStringLiteral("Scorch"), this);
  lblName->setObjectName(QStringLiteral("lblName"));
  lblName->setAlignment(Qt::AlignCenter);
  QFont big = lblName->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() > 0 ? big.pointSize() * 2 : 18);
  lblName->setFont(big);

  lblVersion = new QLabel(versionText(), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblVersion->setAlignment(Qt::AlignCenter);

  lblLine1 = new QLabel(this);
  lblLine1->setObjectName(QStringLiteral("lblLine1"));
  lblLine1->setAlignment(Qt::AlignCenter);
  lblLine1->setWordWrap(true);
  lblLine2 = new QLabel(this);
  lblLine2->setObjectName(QStringLiteral("lblLine2"));
  lblLine2->setAlignment(Qt::AlignCenter);
  lblLine2->setWordWrap(true);

  // Pointers to the toolkit and to the writing tool the program drives.
  lblLink1 = linkLabel("lblLink1", QStringLiteral("https://www.qt.io/"), QStringLiteral("Qt"), this);
  lblLink2 = linkLabel("lblLink2", QStringLiteral("https://cdrdao.sourceforge.net/"), QStringLiteral("cdrdao"), this);

  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::btnOKClick);

  auto* links = new QHBoxLayout;
  links->addStretch(1);
  links->addWidget(lblLink1);
  links->addSpacing(24);
  links->addWidget(lblLink2);
  links->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->addWidget(lblName);
  layout->addWidget(lblVersion);
  layout->addSpacing(12);
  layout->addWidget(lblLine1);
  layout->addWidget(lblLine2);
  layout->addSpacing(8);
  layout->addLayout(links);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  lblLine1->setMinimumWidth(280);
}

TfrmAbout::~TfrmAbout() = default;

QString TfrmAbout::versionText() { return QStringLiteral(SCORCH_VERSION); }

void TfrmAbout::FormShow() {
  auto text = [this](int n) { return QString::fromStdString(texts_.GetLangText(n)); };
  setWindowTitle(text(61));
  lblLine1->setText(text(62));
  lblLine2->setText(text(63));
  btnOK->setText(text(64));
}

void TfrmAbout::btnOKClick() { accept(); }

void TfrmAbout::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

}  // namespace scorch
