#include "platform/core/sleepinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace scorch {

namespace {
// A bus that answers nothing must not hold up the burn.
constexpr int kCallTimeoutMs = 3000;
}  // namespace

SleepInhibitor::~SleepInhibitor() { release(); }

bool SleepInhibitor::hold(const QString& who, const QString& why) {
  release();
  lastError_.clear();
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    lastError_ = bus.lastError().message();
    if (lastError_.isEmpty()) lastError_ = QStringLiteral("no system bus");
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
  call << QStringLiteral("sleep:shutdown") << who << why << QStringLiteral("block");
  const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    lastError_ = reply.errorMessage().isEmpty() ? QStringLiteral("no reply") : reply.errorMessage();
    return false;
  }
  descriptor_ = reply.arguments().constFirst().value<QDBusUnixFileDescriptor>();
  if (!descriptor_.isValid()) lastError_ = QStringLiteral("no file descriptor in the reply");
  return descriptor_.isValid();
}

void SleepInhibitor::release() {
  // The object owns a duplicate of the descriptor and closes it when it is replaced.
  descriptor_ = QDBusUnixFileDescriptor();
}

}  // namespace scorch
