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

  stagePanel = new QFrame(this);
  stagePanel->setObjectName(QStringLiteral("stagePanel"));
  stagePanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  stageLabel = label(stagePanel, "stageLabel", Qt::AlignHCenter);
  stepLabel = label(stagePanel, "stepLabel", Qt::AlignHCenter);
  auto* stage = new QVBoxLayout(stagePanel);
  stage->addWidget(stageLabel);
  stage->addWidget(stepLabel);

  estimatedCaption = label(this, "estimatedCaption", Qt::AlignLeft);
  elapsedCaption = label(this, "elapsedCaption", Qt::AlignLeft);
  remainingCaption = label(this, "remainingCaption", Qt::AlignLeft);
  estimatedLabel = label(this, "estimatedLabel", Qt::AlignRight);
  elapsedLabel = label(this, "elapsedLabel", Qt::AlignRight);
  remainingLabel = label(this, "remainingLabel", Qt::AlignRight);

  log = new QPlainTextEdit(this);
  log->setObjectName(QStringLiteral("log"));
  log->setReadOnly(true);
  // Long lines (cdrdao's errors, a decoder's message naming a path) wrap within the memo,
  // paths without blanks too: centred lines that ran past both edges could not be read.
  log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QTextOption centred = log->document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  centred.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  log->document()->setDefaultTextOption(centred);
  log->setFixedSize(400, 180);

  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  QPalette bar = progressBar->palette();
  bar.setColor(QPalette::Highlight, QColor::fromRgb(kSkyBlue));
  progressBar->setPalette(bar);

  okButton = new QPushButton(this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &ProgressWindow::onOkClicked);
  okButton->setEnabled(false);

  secondsTimer = new QTimer(this);
  secondsTimer->setObjectName(QStringLiteral("secondsTimer"));
  secondsTimer->setInterval(1000);
  secondsTimer->setSingleShot(false);
  connect(secondsTimer, &QTimer::timeout, this, &ProgressWindow::tick);

  auto* times = new QGridLayout;
  times->addWidget(estimatedCaption, 0, 0);
  times->addWidget(estimatedLabel, 0, 1);
  times->addWidget(elapsedCaption, 1, 0);
  times->addWidget(elapsedLabel, 1, 1);
  times->addWidget(remainingCaption, 2, 0);
  times->addWidget(remainingLabel, 2, 1);
  times->setColumnStretch(0, 1);
  times->setColumnMinimumWidth(1, 60);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(okButton);
  buttons->addStretch(1);

  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(stagePanel);
  layout->addLayout(times);
  layout->addWidget(log);
  layout->addWidget(progressBar);
  layout->addLayout(buttons);
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::applyShownTexts() {
  auto text = [this](TextId id) { return QString::fromStdString(texts_.text(id)); };
  setWindowTitle(text(TextId::ProgressTitle) + captionSuffix_);
  okButton->setText(text(TextId::OkButton));
  estimatedCaption->setText(text(TextId::EstimatedTime));
  elapsedCaption->setText(text(TextId::ElapsedTime));
  remainingCaption->setText(text(TextId::RemainingTime));
}

void ProgressWindow::onOkClicked() { close(); }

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
  okButton->setEnabled(false);
  log->clear();
  stageLabel->clear();
  stepLabel->clear();
  elapsed_ = 0;
  count_ = WriteCount();
  captionSuffix_.clear();
  progressBar->setRange(0, 100);
  progressBar->setValue(0);
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  show();
}

void ProgressWindow::statusChanged(const std::string& stage, const std::string& step) {
  stageLabel->setText(QString::fromStdString(stage));
  stepLabel->setText(QString::fromStdString(step));
}

void ProgressWindow::lineAdded(const std::string& line) { log->appendPlainText(QString::fromStdString(line)); }

void ProgressWindow::writeStarted(int estimateSeconds) {
  elapsed_ = 0;
  count_ = WriteCount();
  count_.estimate = std::max(estimateSeconds, 1);
  progressBar->setRange(0, count_.estimate);
  progressBar->setValue(0);
  secondsTimer->start();
}

void ProgressWindow::writeProgress(const WrittenMegabytes& written) {
  count_.written = written;
  if (secondsTimer->isActive()) showCount();
}

void ProgressWindow::showCount() {
  count_.elapsedSeconds = elapsed_;
  const ProgressTick t = writeTick(count_);
  progressBar->setRange(0, std::max(t.maximum, 1));
  progressBar->setValue(t.position);
  captionSuffix_ = QString::fromStdString(t.captionSuffix);
  setWindowTitle(QString::fromStdString(texts_.text(TextId::ProgressTitle)) + captionSuffix_);
  estimatedLabel->setText(QString::fromStdString(t.estimated));
  elapsedLabel->setText(QString::fromStdString(t.elapsed));
  remainingLabel->setText(QString::fromStdString(t.remaining));
}

// Once a second while cdrdao writes: the count goes on until the write has ended.
void ProgressWindow::tick() {
  showCount();
  ++elapsed_;
}

void ProgressWindow::failed(const std::string& message) {
  // The chain stopped: the log keeps what happened, OK stays disabled, and the close box
  // brings the main window back.
  lineAdded(message);
  Dialogs::critical(this, QStringLiteral("Scorch"), QString::fromStdString(message));
}

void ProgressWindow::finished(bool succeeded, int) {
  // The count ends with the write; a write that went well shows its 100 %.
  if (secondsTimer->isActive()) {
    secondsTimer->stop();
    count_.ended = true;
    count_.succeeded = succeeded;
    elapsed_ = std::max(elapsed_ - 1, 0);
    showCount();
    ++elapsed_;
  }
  okButton->setEnabled(true);
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
  raise();
  activateWindow();
  okButton->setFocus();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  if (canClose && !canClose()) {
    event->ignore();
    return;
  }
  secondsTimer->stop();
  log->clear();
  captionSuffix_.clear();
  progressBar->setValue(0);
  estimatedLabel->clear();
  elapsedLabel->clear();
  remainingLabel->clear();
  QWidget::closeEvent(event);
  if (onClosed) onClosed();
}

}  // namespace scorch
