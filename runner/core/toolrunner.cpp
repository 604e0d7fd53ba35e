#include "runner/core/toolrunner.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/core/folders.h"

namespace scorch {

namespace {

QString fromBytes(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString fileName(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

// A word that comes back from a QString as the same bytes. A file name that is not UTF-8
// does not ("caf\xe9" becomes "caf\uFFFD"), and the tool would be given another name.
bool passesAsText(const std::string& s) { return QFile::encodeName(fileName(s)).toStdString() == s; }

// The words of a command as the bytes the system is to be given, for a start that goes
// around QProcess's own text arguments.
struct RawCommand {
  std::vector<std::string> words;
  std::vector<char*> argv;  // into `words`, ended by a null pointer
};

// Decoders print their progress thousands of times a track, a few bytes each time. Waking
// for every print costs the program more than a tenth of the decoder's own time, so after a
// read the output rests this long and the next read takes all that came meanwhile. Lines
// still arrive in order and before the end; they are at most this late.
constexpr int kReadPauseMs = 20;
// One read call's share; a wake-up that finds at least this much reads on without resting,
// so a tool that prints a lot never waits on a full pipe.
constexpr std::size_t kReadChunk = 64 * 1024;
// More than a pipe holds: what a tool wrote before it ended is read whole at its end.
constexpr std::size_t kFinalReadLimit = 16 * 1024 * 1024;

}  // namespace

ToolRunner::ToolRunner(QObject* parent) : QObject(parent) {
  readPause_.setSingleShot(true);
  readPause_.setInterval(kReadPauseMs);
  connect(&readPause_, &QTimer::timeout, this, [this] {
    if (outputNotifier_) outputNotifier_->setEnabled(true);
  });
}

ToolRunner::~ToolRunner() {
  closeOutput();
  if (!process_) return;
  process_->disconnect(this);
  signalTool(SIGKILL);
  process_->waitForFinished(5000);
  delete process_;
}

void ToolRunner::signalTool(int signal) {
  if (!process_) return;
  const qint64 pid = process_->processId();
  if (pid <= 0) return;
  // The group first (the tool and what it started); the tool itself if the group is gone.
  if (::kill(-static_cast<pid_t>(pid), signal) != 0) ::kill(static_cast<pid_t>(pid), signal);
}

bool ToolRunner::waitForEnd(int msecs) {
  if (!process_) return true;
  return process_->waitForFinished(msecs) || process_->state() == QProcess::NotRunning;
}

qint64 ToolRunner::processId() const { return process_ ? process_->processId() : 0; }

void ToolRunner::fail(const QString& message) {
  lastError_ = message;
  emit errorOccurred(message);
}

bool ToolRunner::run(const ToolCommand& command, OnTerminate onTerminate, OnOutput onOutput, OnOutput onRewrite) {
  if (process_) {
    fail(tr("Cannot start %1: %2 is still running.").arg(fromBytes(command.program()), fromBytes(command_.program())));
    return false;
  }
  if (command.words.empty() || command.words.front().empty()) {
    fail(tr("Cannot start a tool: the command line names no program."));
    return false;
  }

  const std::string& name = command.words.front();
  std::string path = findTool(name);
  if (path.empty()) path = name;  // the system then says why it cannot be started
  QStringList arguments;
  for (std::size_t i = 1; i < command.words.size(); ++i) arguments << fileName(command.words[i]);

  // Standard output and standard error go into one pipe of the runner's own, so that the
  // runner decides when to read it (QProcess reads its pipes at every single write).
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    fail(tr("Cannot start %1: %2").arg(fromBytes(name), qt_error_string(errno)));
    return false;
  }
  const int writeEnd = pipeEnds[1];
  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // Words that would not pass through QProcess unchanged are given to the system as they
  // are: the child starts the tool itself, and never with other words than these.
  std::shared_ptr<RawCommand> raw;
  bool allText = passesAsText(path);
  for (std::size_t i = 1; i < command.words.size(); ++i) allText = allText && passesAsText(command.words[i]);
  if (!allText) {
    raw = std::make_shared<RawCommand>();
    raw->words = command.words;
    raw->words.front() = path;
    for (std::string& word : raw->words) raw->argv.push_back(word.data());
    raw->argv.push_back(nullptr);
  }
  const pid_t parent = ::getpid();
  process->setChildProcessModifier([writeEnd, raw, parent] {
    ::dup2(writeEnd, STDOUT_FILENO);
    ::dup2(writeEnd, STDERR_FILENO);
    // A group of its own: signals meant for Scorch (a terminal's Ctrl-C) are Scorch's to
    // pass on, and the whole group can be stopped.
    ::setpgid(0, 0);
    // Scorch dying without ending the tool ends it too (cdrdao in order).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    if (!raw) return;
    if (raw->words.front().find('/') != std::string::npos)
      ::execv(raw->argv.front(), raw->argv.data());
    else
      ::execvp(raw->argv.front(), raw->argv.data());
    ::_exit(127);
  });
  process->setProgram(fileName(path));
  process->setArguments(arguments);
  process->start(QIODevice::ReadWrite);
  const bool started = process->waitForStarted(-1);
  ::close(writeEnd);  // the tool holds the only write end now: its exit ends the output
  if (!started) {
    const QString reason = process->errorString();
    delete process;
    ::close(pipeEnds[0]);
    fail(tr("Cannot start %1: %2").arg(fromBytes(name), reason));
    return false;
  }
  // Nothing is ever written to a tool: one that asks a question reads end of file.
  process->closeWriteChannel();

  process_ = process;
  command_ = command;
  onOutput_ = std::move(onOutput);
  onRewrite_ = std::move(onRewrite);
  onTerminate_ = std::move(onTerminate);
  splitter_.reset();
  pending_.clear();
  ended_ = false;
  exit_ = ToolExit();
  stopRequested_ = false;
  outputFd_ = pipeEnds[0];
  ::fcntl(outputFd_, F_SETFL, ::fcntl(outputFd_, F_GETFL) | O_NONBLOCK);
  readPause_.stop();
  outputNotifier_ = new QSocketNotifier(outputFd_, QSocketNotifier::Read, this);
  connect(outputNotifier_, &QSocketNotifier::activated, this, &ToolRunner::outputWaiting);
  connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    processFinished(exitCode, status == QProcess::CrashExit);
  });
  return true;
}

void ToolRunner::stop() {
  if (!process_ || ended_ || stopRequested_) return;
  stopRequested_ = true;
  signalTool(SIGKILL);
}

void ToolRunner::terminate() {
  if (!process_ || ended_) return;
  stopRequested_ = true;
  signalTool(SIGTERM);
}

void ToolRunner::clearOutputHandler() {
  onOutput_ = nullptr;
  onRewrite_ = nullptr;
}

void ToolRunner::abandon() {
  onOutput_ = nullptr;
  onRewrite_ = nullptr;
  onTerminate_ = nullptr;
  pending_.clear();
  stop();
}

ToolRunner::ReadEnd ToolRunner::readOutput(std::size_t limit) {
  if (outputFd_ < 0) return ReadEnd::EndOfFile;
  char buffer[kReadChunk];
  std::size_t total = 0;
  while (total < limit) {
    const ssize_t n = ::read(outputFd_, buffer, sizeof buffer);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      for (OutputLineSplitter::Piece& piece :
           splitter_.feedPieces(std::string_view(buffer, static_cast<std::size_t>(n))))
        if (!piece.rewritten || onRewrite_) pending_.push_back({std::move(piece.text), piece.rewritten});
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadEnd::Drained;
    return ReadEnd::EndOfFile;  // end of file, or a pipe that cannot be read any more
  }
  return ReadEnd::MoreWaiting;
}

void ToolRunner::outputWaiting() {
  if (!outputNotifier_) return;
  switch (readOutput(kReadChunk)) {
    case ReadEnd::EndOfFile:
      // Nothing more can come; the end arrives through processFinished.
      outputNotifier_->setEnabled(false);
      break;
    case ReadEnd::Drained:
      outputNotifier_->setEnabled(false);
      readPause_.start();
      break;
    case ReadEnd::MoreWaiting: break;
  }
  pump();
}

void ToolRunner::closeOutput() {
  readPause_.stop();
  if (outputNotifier_) {
    outputNotifier_->setEnabled(false);
    outputNotifier_->disconnect(this);
    // Later: this may run from within the notifier's own signal (a handler's nested loop).
    outputNotifier_->deleteLater();
    outputNotifier_ = nullptr;
  }
  if (outputFd_ >= 0) ::close(outputFd_);
  outputFd_ = -1;
}

void ToolRunner::processFinished(int exitCode, bool crashed) {
  if (!process_ || ended_) return;
  // All the tool wrote before it ended is in the pipe now. A process it left behind may
  // still hold the pipe open; its later output is not waited for.
  readOutput(kFinalReadLimit);
  closeOutput();
  if (std::optional<std::string> rest = splitter_.finish()) pending_.push_back({std::move(*rest), false});
  exit_ = ToolExit{exitCode, crashed, stopRequested_};
  ended_ = true;
  pump();
}

void ToolRunner::pump() {
  if (delivering_) return;  // the call further up the stack goes on with the queue
  delivering_ = true;
  while (!pending_.empty()) {
    const Pending item = std::move(pending_.front());
    pending_.pop_front();
    deliver(item);
  }
  delivering_ = false;
  if (ended_) complete();
}

void ToolRunner::deliver(const Pending& item) {
  // A copy, so a handler that clears the handler does not destroy itself while it runs.
  const OnOutput handler = item.rewrite ? onRewrite_ : onOutput_;
  if (!handler) return;
  try {
    handler(item.text);
  } catch (const std::exception& e) {
    fail(QString::fromUtf8(e.what()));
  }
}

void ToolRunner::complete() {
  QProcess* const process = process_;
  const ToolExit exit = exit_;
  const OnTerminate onTerminate = std::move(onTerminate_);
  onTerminate_ = nullptr;
  onOutput_ = nullptr;
  onRewrite_ = nullptr;
  command_ = ToolCommand();
  ended_ = false;
  stopRequested_ = false;
  process_ = nullptr;
  process->disconnect(this);
  process->deleteLater();

  // Idle from here on: the handler may start the next tool.
  if (!onTerminate) return;
  try {
    onTerminate(exit);
  } catch (const std::exception& e) {
    fail(QString::fromUtf8(e.what()));
  }
}

}  // namespace scorch
