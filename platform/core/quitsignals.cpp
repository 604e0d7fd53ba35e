#include "platform/core/quitsignals.h"

#include <QSocketNotifier>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace scorch {

namespace {
// The write end of the pipe the signal handler talks through; a signal handler can reach
// nothing else.
volatile std::sig_atomic_t gSignalFd = -1;
int gPair[2] = {-1, -1};

extern "C" void onQuitSignal(int signal) {
  const char byte = static_cast<char>(signal);
  const int fd = gSignalFd;
  if (fd >= 0) [[maybe_unused]]
    ssize_t n = ::write(fd, &byte, 1);
}

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPair) != 0) return;
  gSignalFd = gPair[0];
  notifier_ = new QSocketNotifier(gPair[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  for (int sig : kSignals) std::signal(sig, ignoreAfterwards_ ? SIG_IGN : SIG_DFL);
  gSignalFd = -1;
  for (int& fd : gPair) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void QuitSignals::readSignal() {
  // Each signal is one byte holding its number; every one is passed on, in order.
  char buf[16];
  ssize_t n = 0;
  while ((n = ::read(gPair[1], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i)
      if (onSignal_) onSignal_(static_cast<unsigned char>(buf[i]));
  }
}

}  // namespace scorch
