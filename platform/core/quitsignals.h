// SIGTERM, SIGINT and SIGHUP reach the program as events: the handler only writes the
// signal's number into a pipe, and the event loop turns it into a call of `onSignal` with
// that number. What a signal means is the caller's choice (the window quits as Quit does,
// the command-line burn cancels).
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace scorch {

class QuitSignals final : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;
  Q_DISABLE_COPY_MOVE(QuitSignals)

 private:
  void readSignal();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace scorch
