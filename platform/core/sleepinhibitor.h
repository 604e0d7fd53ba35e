// Holds off sleep and shutdown while Scorch does work that must not be broken off (a disc
// being written), through logind's Inhibit call on the system bus: logind hands out a file
// descriptor, and the hold lasts until it is closed. Where the system has no logind (or no
// system bus), nothing is held and the work goes on all the same.
#pragma once

#include <QDBusUnixFileDescriptor>
#include <QString>

namespace scorch {

class SleepInhibitor final {
 public:
  SleepInhibitor() = default;
  // Lets go of the hold.
  ~SleepInhibitor();
  SleepInhibitor(const SleepInhibitor&) = delete;
  SleepInhibitor& operator=(const SleepInhibitor&) = delete;

  // Asks logind to block sleep and shutdown, naming `who` and `why` (shown by the desktop
  // to a user who tries either). True when the hold was granted. The bus is the system bus
  // (DBUS_SYSTEM_BUS_ADDRESS names another, for tests).
  bool hold(const QString& who, const QString& why);
  // Closes the descriptor: sleep and shutdown are allowed again.
  void release();
  bool isHeld() const { return descriptor_.isValid(); }
  // Why the last hold() was not granted (empty when it was).
  const QString& lastError() const { return lastError_; }

 private:
  QDBusUnixFileDescriptor descriptor_;
  QString lastError_;
};

}  // namespace scorch
