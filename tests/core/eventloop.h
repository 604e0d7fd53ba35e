// Tests that need Qt's event loop: one application object for the test program, and a wait
// that runs the loop until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <functional>

namespace scorch::test {

inline void ensureCoreApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "scorch_core_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

// Runs the event loop until `done` holds; false if it still does not after a generous
// minute (a hang guard, not a timing check).
inline bool runEventsUntil(const std::function<bool()>& done) {
  QDeadlineTimer guard(60000);
  while (!done()) {
    if (guard.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  }
  return true;
}

}  // namespace scorch::test
