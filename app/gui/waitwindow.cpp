#include "app/gui/waitwindow.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "settings/model/stringtable.h"

namespace scorch {

TfrmWait::TfrmWait(const StringTable& texts, QWidget* mainWindow) : QWidget(nullptr), texts_(texts), mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("frmWait"));
  // Not a child of the main window: disabling the main window must not disable this one.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kWidth, kHeight);

  Panel1 = new QLabel(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  Panel1->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Panel1);
}

TfrmWait::~TfrmWait() = default;

void TfrmWait::setMessage(const QString& text) { Panel1->setText(text); }

QString TfrmWait::message() const { return Panel1->text(); }

void TfrmWait::centreOnMainWindow() {
  if (!mainWindow_) return;
  const QRect frame = mainWindow_->frameGeometry();
  QRect mine(QPoint(0, 0), size());
  mine.moveCenter(frame.center());
  move(mine.topLeft());
}

void TfrmWait::showEvent(QShowEvent* event) {
  centreOnMainWindow();
  QWidget::showEvent(event);
}

void TfrmWait::begin() {
  setMessage(QString::fromStdString(texts_.GetLangText(35)));
  if (mainWindow_) mainWindow_->setEnabled(false);
  show();
  raise();
  QApplication::processEvents();
}

void TfrmWait::end() {
  hide();
  if (mainWindow_) mainWindow_->setEnabled(true);
}

void TfrmWait::RunWithWait(const std::function<void()>& work) {
  // Restores the windows however `work` ends, so a failure never leaves the main window
  // disabled behind a wait window that nobody hides.
  struct Restore {
    TfrmWait* self;
    ~Restore() { self->end(); }
  };
  begin();
  Restore restore{this};
  if (work) work();
}

}  // namespace scorch
