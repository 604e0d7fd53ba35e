// The one runner of outside console tools (decoders, wavegain, cdrdao). It runs one tool at
// a time, never through a shell, with standard output and standard error merged and standard
// input closed at once. The tool's output reaches the output handler line by line on the
// event loop (see OutputLineSplitter for the line rules), then the termination handler runs
// once. The runner is idle again before the termination handler runs, so that handler can
// start the next step of a chain.
//
// Each tool runs in a process group of its own, so that a terminal's Ctrl-C reaches Scorch
// alone (Scorch decides what its tools are told) and so that stopping a tool stops what it
// started too. A tool is sent SIGTERM by the system when Scorch dies without ending it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "runner/model/outputlines.h"
#include "runner/model/toolcommand.h"

class QProcess;
class QSocketNotifier;

namespace scorch {

// How a tool ended.
struct ToolExit {
  int exitCode = 0;
  bool crashed = false;  // ended by a signal (stop() included) rather than by exiting
  bool stopped = false;  // ended by stop()
  bool succeeded() const { return !crashed && exitCode == 0; }
};

class ToolRunner final : public QObject {
  Q_OBJECT

 public:
  using OnOutput = std::function<void(const std::string& line)>;
  using OnTerminate = std::function<void(const ToolExit& exit)>;

  explicit ToolRunner(QObject* parent = nullptr);
  // A tool still running is killed (with what it started); its handlers are not called
  // any more.
  ~ToolRunner() override;

  // Starts `command` (its first word is the program, looked up with findTool, so a tool in
  // the program's folder comes before one on PATH) and installs the two handlers, either
  // of which may be empty. Returns once the child process exists.
  // Returns false, reports the reason through errorOccurred() and calls no handler when a
  // tool is already running (that tool and its handlers stay as they are) or when the
  // tool cannot be started (the runner stays idle).
  // `onRewrite`, when given, also receives each line that the tool sends back to its start
  // with CR to rewrite it (a progress line), as it stood then, in order with the lines.
  bool run(const ToolCommand& command, OnTerminate onTerminate = {}, OnOutput onOutput = {}, OnOutput onRewrite = {});

  // Ends the running tool at once (SIGKILL to it and to every process it started). Its
  // remaining output is still delivered and its termination handler still runs, with
  // ToolExit::stopped set.
  void stop();

  // Asks the running tool to end (SIGTERM to it and to every process it started) and lets it
  // end in its own time: cdrdao stops a write in order on it. Its output and its end come as
  // usual, with ToolExit::stopped set.
  void terminate();

  // Waits (blocking, no events) up to `msecs` for the running tool to end; true when it has.
  // Its handlers run later, on the event loop.
  bool waitForEnd(int msecs);

  // The running tool's process id (0 when idle).
  qint64 processId() const;

  // Later output lines of the running tool are dropped.
  void clearOutputHandler();

  // Ends the running tool at once and calls neither of its handlers any more: for owners
  // of the handlers that are going away.
  void abandon();

  bool isRunning() const { return process_ != nullptr; }

  // The command that runs now (empty when idle).
  const ToolCommand& command() const { return command_; }

  // The text of the last refused or failed start.
  const QString& lastError() const { return lastError_; }

 signals:
  // A start was refused or failed, or a handler raised an error; the text is for the user.
  void errorOccurred(const QString& message);

 private:
  // What a read of the output pipe found at its end.
  enum class ReadEnd { Drained, MoreWaiting, EndOfFile };
  void outputWaiting();
  ReadEnd readOutput(std::size_t limit);
  void closeOutput();
  void processFinished(int exitCode, bool crashed);
  void pump();
  void complete();
  struct Pending {
    std::string text;
    bool rewrite = false;  // a line sent back to its start, not a finished line
  };
  void deliver(const Pending& item);
  void fail(const QString& message);
  // Sends `signal` to the tool's process group.
  void signalTool(int signal);

  QProcess* process_ = nullptr;
  // The read end of the pipe that the tool's standard output and standard error share, and
  // its notifier, which rests between reads (see readPause_).
  int outputFd_ = -1;
  QSocketNotifier* outputNotifier_ = nullptr;
  QTimer readPause_;
  ToolCommand command_;
  OnOutput onOutput_;
  OnOutput onRewrite_;
  OnTerminate onTerminate_;
  OutputLineSplitter splitter_;
  // Lines read but not yet handed over, so that a handler that waits in a nested event loop
  // (a message box) never sees lines out of order or the end before the last line.
  std::deque<Pending> pending_;
  bool delivering_ = false;
  bool ended_ = false;
  ToolExit exit_;
  bool stopRequested_ = false;
  QString lastError_;
};

}  // namespace scorch
