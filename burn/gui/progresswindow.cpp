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
#include <QKeyEvent>

#include "burn/model/writeprogress.h"
#include "platform/gui/closeguard.h"
#include "platform/gui/dialogs.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace {
QLabel* label(QWidget* parent, const char* name, Qt::Alignment alignment) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setAlignment(alignment | Qt::AlignVCenter);
  return l;
}
}  // namespace

ProgressWindow::ProgressWindow(const StringTable& texts, QWidget* mainWindow)
    : QWidget(nullptr), texts_(texts), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("progressWindow"));
  // A window of its own: the burn hides the main window while this one stays up.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  stagePanel_ = new QFrame(this);
  stagePanel_->setObjectName(QStringLiteral("stagePanel"));
  stagePanel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  stageLabel_ = label(stagePanel_, "stageLabel", Qt::AlignHCenter);
  stepLabel_ = label(stagePanel_, "stepLabel", Qt::AlignHCenter);
  auto* stage = new QVBoxLayout(stagePanel_);
  stage->addWidget(stageLabel_);
  stage->addWidget(stepLabel_);

  estimatedCaption_ = label(this, "estimatedCaption", Qt::AlignLeft);
  elapsedCaption_ = label(this, "elapsedCaption", Qt::AlignLeft);
  remainingCaption_ = label(this, "remainingCaption", Qt::AlignLeft);
  estimatedLabel_ = label(this, "estimatedLabel", Qt::AlignRight);
  elapsedLabel_ = label(this, "elapsedLabel", Qt::AlignRight);
  remainingLabel_ = label(this, "remainingLabel", Qt::AlignRight);

  log_ = new QPlainTextEdit(this);
  log_->setObjectName(QStringLiteral("log"));
  log_->setReadOnly(true);
  // Long lines (cdrdao's errors, a decoder's message naming a path) wrap within the memo,
  // paths without blanks too: centred lines that ran past both edges could not be read.
  log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QTextOption centred = log_->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  log_->document()->setDefaultTextOption(centred);
  log_->setFixedSize(400, 180);

  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("progressBar"));
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  // The platform's own colours: its percentage text is drawn to be read on its bar.

  okButton_ = new QPushButton(this);
  okButton_->setObjectName(QStringLiteral("okButton"));
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QWidget::close);
  okButton_->setEnabled(false);

  cancelButton_ = new QPushButton(this);
  cancelButton_->setObjectName(QStringLiteral("cancelButton"));
  cancelButton_->setAutoDefault(false);
  connect(cancelButton_, &QPushButton::clicked, this, &ProgressWindow::cancelRequested);
  cancelButton_->hide();

  secondsTimer_ = new QTimer(this);
  secondsTimer_->setObjectName(QStringLiteral("secondsTimer"));
  secondsTimer_->setInterval(1000);
  secondsTimer_->setSingleShot(false);
  connect(secondsTimer_, &QTimer::timeout, this, &ProgressWindow::tick);

  auto* times = new QGridLayout;
  times->addWidget(estimatedCaption_, 0, 0);
  times->addWidget(estimatedLabel_, 0, 1);
  times->addWidget(elapsedCaption_, 1, 0);
  times->addWidget(elapsedLabel_, 1, 1);
  times->addWidget(remainingCaption_, 2, 0);
  times->addWidget(remainingLabel_, 2, 1);
  times->setColumnStretch(0, 1);
  times->setColumnMinimumWidth(1, 60);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancelButton_);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(stagePanel_);
  layout->addLayout(times);
  layout->addWidget(log_);
  layout->addWidget(progressBar_);
  layout->addLayout(buttons);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::applyShownTexts() {
  auto text = [this](TextId id) { return QString::fromStdString(texts_.text(id)); };
  setWindowTitle(text(TextId::ProgressTitle) + captionSuffix_);
  okButton_->setText(text(TextId::OkButton));
  cancelButton_->setText(text(TextId::CancelButton));
  estimatedCaption_->setText(text(TextId::EstimatedTime));
  elapsedCaption_->setText(text(TextId::ElapsedTime));
  remainingCaption_->setText(text(TextId::RemainingTime));
}

void ProgressWindow::centreOnMainWindow() {
  if (!mainWindow_) return;
  adjustSize();
  QRect mine(QPoint(0, 0), frameGeometry().size());
  mine.moveCenter(mainWindow_->frameGeometry().center());
  move(mine.topLeft());
}

void ProgressWindow::showEvent(QShowEvent* event) {
  applyShownTexts();
  centreOnMainWindow();
  QWidget::showEvent(event);
}

void ProgressWindow::beginBurn() {
  okButton_->setEnabled(false);
  cancelButton_->setEnabled(true);
  cancelButton_->show();
  log_->clear();
  stageLabel_->clear();
  stepLabel_->clear();
  elapsed_ = 0;
  count_ = WriteCount();
  captionSuffix_.clear();
  progressBar_->setRange(0, 100);
  progressBar_->setValue(0);
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  show();
}

void ProgressWindow::beginCheck() {
  beginBurn();
  stageLabel_->setText(QString::fromStdString(texts_.text(TextId::CheckingDisc)));
  stepLabel_->setText(QString::fromStdString(texts_.text(TextId::PleaseWait)));
}

void ProgressWindow::statusChanged(const std::string& stage, const std::string& step) {
  stageLabel_->setText(QString::fromStdString(stage));
  stepLabel_->setText(QString::fromStdString(step));
}

void ProgressWindow::lineAdded(const std::string& line) { log_->appendPlainText(QString::fromStdString(line)); }

void ProgressWindow::writeStarted(int estimateSeconds) {
  elapsed_ = 0;
  count_ = WriteCount();
  count_.estimate = std::max(estimateSeconds, 1);
  progressBar_->setRange(0, count_.estimate);
  progressBar_->setValue(0);
  secondsTimer_->start();
}

void ProgressWindow::writeProgress(const WrittenMegabytes& written) {
  count_.written = written;
  if (secondsTimer_->isActive()) showCount();
}

void ProgressWindow::nextBlankNeeded(int, int) {
  // That disc is written: its count ends, and the next write starts its own.
  if (!secondsTimer_->isActive()) return;
  secondsTimer_->stop();
  count_.ended = true;
  count_.succeeded = true;
  elapsed_ = std::max(elapsed_ - 1, 0);
  showCount();
}

void ProgressWindow::showCount() {
  count_.elapsedSeconds = elapsed_;
  const ProgressTick t = writeTick(count_);
  progressBar_->setRange(0, std::max(t.maximum, 1));
  progressBar_->setValue(t.position);
  captionSuffix_ = QString::fromStdString(t.captionSuffix);
  setWindowTitle(QString::fromStdString(texts_.text(TextId::ProgressTitle)) + captionSuffix_);
  estimatedLabel_->setText(QString::fromStdString(t.estimated));
  elapsedLabel_->setText(QString::fromStdString(t.elapsed));
  remainingLabel_->setText(QString::fromStdString(t.remaining));
}

// Once a second while cdrdao writes: the count goes on until the write has ended.
void ProgressWindow::tick() {
  showCount();
  ++elapsed_;
}

void ProgressWindow::failed(const std::string& message) {
  lineAdded(message);
  // The chain stopped: the log keeps what happened, the step says so, and the window can be
  // closed. (A speed line cdrdao printed wrong is reported too, but its write goes on.)
  const bool stopped = !closeGuard_ || closeGuard_->mayClose(*this);
  if (stopped) {
    stepLabel_->setText(QString::fromStdString(texts_.text(TextId::BurnFailed)));
    offerClose();
  }
  Dialogs::critical(this, QStringLiteral("Scorch"), QString::fromStdString(message));
  if (stopped) emit burnEnded();
}

void ProgressWindow::offerClose() {
  cancelButton_->hide();
  okButton_->setEnabled(true);
  okButton_->setFocus();
}

void ProgressWindow::writeStopping() {
  cancelButton_->setEnabled(false);
  stepLabel_->setText(QString::fromStdString(texts_.text(TextId::StoppingWrite)));
}

void ProgressWindow::addNotice(const QString& text) { log_->appendPlainText(text); }

void ProgressWindow::cancelled() {
  // Nothing of the burn runs any more and its files are gone: back to the list.
  offerClose();
  close();
  emit burnEnded();
}

void ProgressWindow::cancelCameTooLate() {
  // The image is written after all: the log says why the cancel changed nothing.
  cancelButton_->setEnabled(false);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Esc is Cancel while the burn works, and OK once it has ended.
    if (cancelButton_->isVisible() && cancelButton_->isEnabled())
      emit cancelRequested();
    else if (okButton_->isEnabled())
      close();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ProgressWindow::finished(bool succeeded, int) {
  // The count ends with the write; a write that went well shows its 100 %.
  if (secondsTimer_->isActive()) {
    secondsTimer_->stop();
    count_.ended = true;
    count_.succeeded = succeeded;
    elapsed_ = std::max(elapsed_ - 1, 0);
    showCount();
    ++elapsed_;
  }
  offerClose();
  // Nothing was written: the end says it was a simulation, not a finished disc.
  if (succeeded && simulation_) stepLabel_->setText(QString::fromStdString(texts_.text(TextId::SimulationFinished)));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
  activateWindow();
  okButton_->setFocus();
  emit burnEnded();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  if (closeGuard_ && !closeGuard_->mayClose(*this)) {
    event->ignore();
    return;
  }
  secondsTimer_->stop();
  log_->clear();
  captionSuffix_.clear();
  progressBar_->setValue(0);
  estimatedLabel_->clear();
  elapsedLabel_->clear();
  remainingLabel_->clear();
  QWidget::closeEvent(event);
  emit closed();
}

}  // namespace scorch
