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
  // The signals get their default actions back, or are ignored (see ignoreAfterwards).
  ~QuitSignals() override;
  Q_DISABLE_COPY_MOVE(QuitSignals)

  // For a program that ends once this object goes: a signal that comes while it shuts down
  // is ignored, so that it cannot end the program with another status than the one its
  // work has ended with.
  void ignoreAfterwards() { ignoreAfterwards_ = true; }

 private:
  void readSignal();

  std::function<void(int)> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
  bool ignoreAfterwards_ = false;
};

}  // namespace scorch
