// The real scorch program as a process of its own, for the tests that signal it, race two of
// them or watch what it leaves behind: its merged output read as it comes, its exit status,
// and the processes still alive that name a folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace scorch::test {

// A hang guard for things that must happen, not a timing check.
inline constexpr int kProcessWait = 60000;

// Runs the event loop until `done` holds; false when it still does not after `ms`.
inline bool waitFor(const std::function<bool()>& done, int ms = kProcessWait) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(20000);
  }
  return true;
}

// One scorch process (or any program), its merged output read as it comes.
class Scorch {
 public:
  Scorch(const std::vector<std::string>& args, const QProcessEnvironment& env) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setProcessEnvironment(env);
    QStringList list;
    for (std::size_t i = 1; i < args.size(); ++i) list << QString::fromStdString(args[i]);
    process_.start(QString::fromStdString(args.front()), list);
    process_.waitForStarted();
  }
  ~Scorch() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished();
    }
  }
  Scorch(const Scorch&) = delete;
  Scorch& operator=(const Scorch&) = delete;

  const std::string& output() {
    process_.waitForReadyRead(10);
    output_ += process_.readAll().toStdString();
    return output_;
  }
  bool said(const std::string& text) { return output().find(text) != std::string::npos; }
  // Signals the process while it runs (a pid of 0 would signal the test's whole group).
  void signal(int sig) {
    const auto pid = static_cast<pid_t>(process_.processId());
    if (pid > 0 && running()) ::kill(pid, sig);
  }
  bool running() const { return process_.state() != QProcess::NotRunning; }
  // The exit status once it has ended (-1 when it did not end in time, -2 killed by a signal).
  int wait(int ms = kProcessWait) {
    if (!process_.waitForFinished(ms) && process_.state() != QProcess::NotRunning) return -1;
    output();
    return process_.exitStatus() == QProcess::CrashExit ? -2 : process_.exitCode();
  }
  qint64 pid() const { return process_.processId(); }
  // Whether the process has a handler of its own for `sig` (its SigCgt in /proc): from then
  // on a signal reaches the program, not the system's default action.
  bool catches(int sig) const {
    std::ifstream status("/proc/" + std::to_string(pid()) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
  }

 private:
  QProcess process_;
  std::string output_;
};

// The processes (other than this one) whose command line names something under `folder`:
// the tools a scorch run started from there, its stand-in writer and decoders.
inline std::vector<std::string> processesNaming(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (pid == std::to_string(::getpid())) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A zombie has an empty command line: it no longer runs.
    if (cmdline.find(folder) == std::string::npos) continue;
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    found.push_back(pid + ": " + cmdline);
  }
  return found;
}

}  // namespace scorch::test
