#include "app/gui/mainwindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/core/folders.h"
#include "platform/gui/dialogs.h"

namespace scorch {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
std::string ss(const QString& s) { return s.toStdString(); }

// Local files among the dragged URLs, as the byte paths the file system knows them by.
std::vector<std::string> localPaths(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}
}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmMain"));
  state_.SystemTempPath = systemTempFolder();
  intake_ = std::make_unique<Intake>(state_, *this);
  buildControls();
  setAcceptDrops(true);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::buildControls() {
  setWindowTitle(QStringLiteral("Scorch"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(452, 514);

  lblArtist = new QLabel(tr("Artist"), this);
  lbldtArtist = new QLineEdit(this);
  lbldtArtist->setObjectName(QStringLiteral("lbldtArtist"));
  lblArtist->setBuddy(lbldtArtist);
  lblTitle = new QLabel(tr("Title"), this);
  lbldtTitle = new QLineEdit(this);
  lbldtTitle->setObjectName(QStringLiteral("lbldtTitle"));
  lblTitle->setBuddy(lbldtTitle);

  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setColumnCount(3);
  ListView1->setHeaderLabels({tr("Track"), tr("Name"), tr("Length")});
  ListView1->headerItem()->setTextAlignment(2, Qt::AlignCenter);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setFocusPolicy(Qt::ClickFocus);
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionsMovable(false);
  ListView1->setColumnWidth(0, 44);
  ListView1->setColumnWidth(1, kNameColumnWidth);
  ListView1->setColumnWidth(2, 54);
  ListView1->setToolTip(tr("Drop Files Here"));

  btnScorch = new QPushButton(tr("Scorch"), this);
  btnScorch->setObjectName(QStringLiteral("btnScorch"));
  QFont bold = btnScorch->font();
  bold.setBold(true);
  bold.setPointSize(12);
  btnScorch->setFont(bold);
  btnScorch->setEnabled(false);

  grpbxCDLength = new QGroupBox(tr("CD Length:"), this);
  grpbxCDLength->setObjectName(QStringLiteral("grpbxCDLength"));
  lblLength = new QLabel(QStringLiteral("00:00"), grpbxCDLength);
  lblLength->setObjectName(QStringLiteral("lblLength"));
  lblLength->setAlignment(Qt::AlignCenter);
  QFont big = lblLength->font();
  big.setPointSize(18);
  lblLength->setFont(big);
  auto* lengthLayout = new QVBoxLayout(grpbxCDLength);
  lengthLayout->addWidget(lblLength);

  btnClear = new QPushButton(tr("Clear"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  btnQuit = new QPushButton(tr("Quit"), this);
  btnQuit->setObjectName(QStringLiteral("btnQuit"));
  connect(btnClear, &QPushButton::clicked, this, &TfrmMain::btnClearClick);
  connect(btnQuit, &QPushButton::clicked, this, &TfrmMain::btnQuitClick);

  auto* edits = new QGridLayout;
  edits->addWidget(lblArtist, 0, 0);
  edits->addWidget(lbldtArtist, 0, 1);
  edits->addWidget(lblTitle, 1, 0);
  edits->addWidget(lbldtTitle, 1, 1);

  auto* left = new QVBoxLayout;
  left->addLayout(edits);
  left->addWidget(ListView1, 1);

  auto* right = new QVBoxLayout;
  right->setObjectName(QStringLiteral("rightColumn"));
  right->addWidget(btnScorch);
  right->addWidget(grpbxCDLength);
  right->addWidget(btnClear);
  right->addStretch(1);
  right->addWidget(btnQuit);

  auto* main = new QHBoxLayout(this);
  main->setContentsMargins(6, 6, 6, 6);
  main->addLayout(left, 1);
  main->addLayout(right);
}

int TfrmMain::rowCount() const { return ListView1->topLevelItemCount(); }

ListRow TfrmMain::row(int index) const {
  const QTreeWidgetItem* item = ListView1->topLevelItem(index);
  if (!item) return {};
  return {ss(item->text(0)), ss(item->text(1)), ss(item->text(2))};
}

void TfrmMain::appendRow(const ListRow& r) {
  auto* item = new QTreeWidgetItem({qs(r.caption), qs(r.name), qs(r.length)});
  item->setTextAlignment(2, Qt::AlignCenter);
  ListView1->addTopLevelItem(item);
  btnScorch->setEnabled(true);
  ListView1Change();
}

void TfrmMain::setRowCaption(int index, const std::string& caption) {
  if (QTreeWidgetItem* item = ListView1->topLevelItem(index)) item->setText(0, qs(caption));
}

void TfrmMain::removeAllRows() { ListView1->clear(); }

std::string TfrmMain::artistText() const { return ss(lbldtArtist->text()); }
void TfrmMain::setArtistText(const std::string& text) { lbldtArtist->setText(qs(text)); }
std::string TfrmMain::titleText() const { return ss(lbldtTitle->text()); }
void TfrmMain::setTitleText(const std::string& text) { lbldtTitle->setText(qs(text)); }
void TfrmMain::setLengthText(const std::string& text) { lblLength->setText(qs(text)); }

void TfrmMain::resetControls() {
  btnScorch->setEnabled(false);
  ListView1->setColumnWidth(1, kNameColumnWidth);
}

void TfrmMain::setFixedOrder(bool) {}

void TfrmMain::showError(const std::string& message) { Dialogs::critical(this, QStringLiteral("Scorch"), qs(message)); }

void TfrmMain::ListView1Change() {
  if (state_.TrackCount() > 26) ListView1->setColumnWidth(1, kNameColumnNarrow);
}

void TfrmMain::btnClearClick() { intake_->Clear(); }

void TfrmMain::btnQuitClick() { close(); }

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!localPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = localPaths(event->mimeData());
  if (paths.empty()) return;
  event->acceptProposedAction();
  intake_->drop(std::move(paths));
}

}  // namespace scorch
