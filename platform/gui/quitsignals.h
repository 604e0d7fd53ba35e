// SIGTERM, SIGINT and SIGHUP end the program the way Quit does: the handler only writes a
// byte into a pipe, and the event loop turns it into a call of `onSignal`.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace scorch {

class QuitSignals final : public QObject {
  Q_OBJECT

 public:
  explicit QuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;
  Q_DISABLE_COPY_MOVE(QuitSignals)

 private:
  void readSignal();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace scorch
