#include "burn/gui/progresswindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextOption>
#include <QTimer>
#include <QVBoxLayout>

#include <QApplication>
#include <QCloseEvent>

#include "burn/model/writeprogress.h"
#include "platform/gui/dialogs.h"
#include "settings/model/stringtable.h"

namespace scorch {

namespace {
QLabel* label(QWidget* parent, const char* name, Qt::Alignment alignment) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setAlignment(alignment | Qt::AlignVCenter);
  return l;
}
}  // namespace

TfrmProgress::TfrmProgress(const StringTable& texts, QWidget* mainWindow)
    : QWidget(nullptr), texts_(texts), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("frmProgress"));
  // A window of its own: the burn hides the main window while this one stays up.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  pnlStage = new QFrame(this);
  pnlStage->setObjectName(QStringLiteral("pnlStage"));
  pnlStage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  lbl1 = label(pnlStage, "lbl1", Qt::AlignHCenter);
  lbl2 = label(pnlStage, "lbl2", Qt::AlignHCenter);
  auto* stage = new QVBoxLayout(pnlStage);
  stage->addWidget(lbl1);
  stage->addWidget(lbl2);

  lblEstimatedTime = label(this, "lblEstimatedTime", Qt::AlignLeft);
  lblElapsedTime = label(this, "lblElapsedTime", Qt::AlignLeft);
  lblRemainingTime = label(this, "lblRemainingTime", Qt::AlignLeft);
  lblEstimatedTime2 = label(this, "lblEstimatedTime2", Qt::AlignRight);
  lblElapsedTime2 = label(this, "lblElapsedTime2", Qt::AlignRight);
  lblRemainingTime2 = label(this, "lblRemainingTime2", Qt::AlignRight);

  memoProgress = new QPlainTextEdit(this);
  memoProgress->setObjectName(QStringLiteral("memoProgress"));
  memoProgress->setReadOnly(true);
  // Long lines (cdrdao's errors, a decoder's message naming a path) wrap within the memo,
  // paths without blanks too: centred lines that ran past both edges could not be read.
  memoProgress->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoProgress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoProgress->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QTextOption centred = memoProgress->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  memoProgress->document()->setDefaultTextOption(centred);
  memoProgress->setFixedSize(400, 180);

  GaugeScorching = new QProgressBar(this);
  GaugeScorching->setObjectName(QStringLiteral("GaugeScorching"));
  GaugeScorching->setRange(0, 100);
  GaugeScorching->setValue(0);
  QPalette bar = GaugeScorching->palette();
  bar.setColor(QPalette::Highlight, QColor::fromRgb(kSkyBlue));
  GaugeScorching->setPalette(bar);

  btnOK = new QPushButton(this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &TfrmProgress::btnOKClick);
  btnOK->setEnabled(false);

  TimerScorching = new QTimer(this);
  TimerScorching->setObjectName(QStringLiteral("TimerScorching"));
  TimerScorching->setInterval(1000);
  TimerScorching->setSingleShot(false);
  connect(TimerScorching, &QTimer::timeout, this, &TfrmProgress::tick);

  auto* times = new QGridLayout;
  times->addWidget(lblEstimatedTime, 0, 0);
  times->addWidget(lblEstimatedTime2, 0, 1);
  times->addWidget(lblElapsedTime, 1, 0);
  times->addWidget(lblElapsedTime2, 1, 1);
  times->addWidget(lblRemainingTime, 2, 0);
  times->addWidget(lblRemainingTime2, 2, 1);
  times->setColumnStretch(0, 1);
  times->setColumnMinimumWidth(1, 60);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(pnlStage);
  layout->addLayout(times);
  layout->addWidget(memoProgress);
  layout->addWidget(GaugeScorching);
  layout->addLayout(buttons);
}

TfrmProgress::~TfrmProgress() = default;

void TfrmProgress::FormShow() {
  auto text = [this](int n) { return QString::fromStdString(texts_.GetLangText(n)); };
  setWindowTitle(text(53));
  btnOK->setText(text(47));
  lblEstimatedTime->setText(text(66));
  lblElapsedTime->setText(text(67));
  lblRemainingTime->setText(text(68));
}

void TfrmProgress::btnOKClick() { close(); }

void TfrmProgress::centreOnMainWindow() {
  if (!mainWindow_) return;
  adjustSize();
  QRect mine(QPoint(0, 0), frameGeometry().size());
  mine.moveCenter(mainWindow_->frameGeometry().center());
  move(mine.topLeft());
}

void TfrmProgress::showEvent(QShowEvent* event) {
  FormShow();
  centreOnMainWindow();
  QWidget::showEvent(event);
}

void TfrmProgress::beginBurn() {
  btnOK->setEnabled(false);
  memoProgress->clear();
  lbl1->clear();
  lbl2->clear();
  elapsed_ = 0;
  GaugeScorching->setRange(0, 100);
  GaugeScorching->setValue(0);
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  show();
}

void TfrmProgress::statusChanged(const std::string& stage, const std::string& step) {
  lbl1->setText(QString::fromStdString(stage));
  lbl2->setText(QString::fromStdString(step));
}

void TfrmProgress::lineAdded(const std::string& line) { memoProgress->appendPlainText(QString::fromStdString(line)); }

void TfrmProgress::writeStarted(int estimateSeconds) {
  elapsed_ = 0;
  GaugeScorching->setRange(0, std::max(estimateSeconds, 1));
  GaugeScorching->setValue(0);
  TimerScorching->start();
}

void TfrmProgress::tick() {
  const int estimate = GaugeScorching->maximum();
  const ProgressTick t = progressTick(elapsed_, estimate);
  if (t.stopTimer) TimerScorching->stop();
  GaugeScorching->setValue(t.position);
  setWindowTitle(QString::fromStdString(texts_.GetLangText(53) + t.captionSuffix));
  lblEstimatedTime2->setText(QString::fromStdString(t.estimated));
  lblElapsedTime2->setText(QString::fromStdString(t.elapsed));
  lblRemainingTime2->setText(QString::fromStdString(t.remaining));
  ++elapsed_;
}

void TfrmProgress::failed(const std::string& message) {
  // The chain stopped: the log keeps what happened, OK stays disabled, and the close box
  // brings the main window back.
  lineAdded(message);
  Dialogs::critical(this, QStringLiteral("Scorch"), QString::fromStdString(message));
}

void TfrmProgress::finished(bool, int) {
  btnOK->setEnabled(true);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
  activateWindow();
  btnOK->setFocus();
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
  if (canClose && !canClose()) {
    event->ignore();
    return;
  }
  TimerScorching->stop();
  memoProgress->clear();
  GaugeScorching->setValue(0);
  lblEstimatedTime2->clear();
  lblElapsedTime2->clear();
  lblRemainingTime2->clear();
  QWidget::closeEvent(event);
  if (onClosed) onClosed();
}

}  // namespace scorch
