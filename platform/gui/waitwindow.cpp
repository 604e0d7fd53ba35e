#include "platform/gui/waitwindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace scorch {

WaitWindow::WaitWindow(std::function<QString()> message, QWidget* mainWindow)
    : QWidget(nullptr), message_(std::move(message)), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("waitWindow"));
  // Not a child of the main window: disabling the main window must not disable this one.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kWidth, kHeight);

  messageLabel_ = new QLabel(this);
  messageLabel_->setObjectName(QStringLiteral("messageLabel"));
  messageLabel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  messageLabel_->setLineWidth(1);
  messageLabel_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(messageLabel_);
}

WaitWindow::~WaitWindow() = default;

void WaitWindow::setMessage(const QString& text) { messageLabel_->setText(text); }

QString WaitWindow::message() const { return messageLabel_->text(); }

void WaitWindow::centreOnMainWindow() {
  if (!mainWindow_) return;
  const QRect frame = mainWindow_->frameGeometry();
  QRect mine(QPoint(0, 0), size());
  mine.moveCenter(frame.center());
  move(mine.topLeft());
}

void WaitWindow::showEvent(QShowEvent* event) {
  centreOnMainWindow();
  QWidget::showEvent(event);
}

void WaitWindow::begin() {
  if (message_) setMessage(message_());
  if (mainWindow_) mainWindow_->setEnabled(false);
  show();
  raise();
  QApplication::processEvents();
}

void WaitWindow::end() {
  hide();
  if (mainWindow_) mainWindow_->setEnabled(true);
}

void WaitWindow::runWithWait(const std::function<void()>& work) {
  // Restores the windows however `work` ends, so a failure never leaves the main window
  // disabled behind a wait window that nobody hides.
  struct Restore {
    WaitWindow* self;
    ~Restore() { self->end(); }
  };
  begin();
  Restore restore{this};
  if (work) work();
}

}  // namespace scorch
