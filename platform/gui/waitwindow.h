// The small borderless "please wait" window shown over the main window while a long list
// operation (a playlist import, the line-ending conversion) runs on the user-interface
// thread.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace scorch {

class WaitWindow final : public QWidget {
  Q_OBJECT

 public:
  // `mainWindow` is the window the wait window centres on and disables while it shows;
  // `message` gives the text it shows, in the language of the moment.
  explicit WaitWindow(std::function<QString()> message, QWidget* mainWindow = nullptr);
  ~WaitWindow() override;

  // Runs `work` with the wait window up: the message is brought up to date, the main window is
  // disabled, the wait window is shown and drawn (pending events handled once), then
  // `work` runs; afterwards the wait window is hidden and the main window enabled again.
  // The clean-up also happens when `work` throws; the exception then goes on to the caller.
  void runWithWait(const std::function<void()>& work);
  // The two halves of runWithWait, for work that reports its own start and end.
  void begin();
  void end();

  void setMessage(const QString& text);
  QString message() const;

  static constexpr int kWidth = 280;
  static constexpr int kHeight = 44;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void centreOnMainWindow();

  std::function<QString()> message_;
  QPointer<QWidget> mainWindow_;
  // The one raised panel; its caption is the message.
  QLabel* messageLabel_ = nullptr;
};

}  // namespace scorch
