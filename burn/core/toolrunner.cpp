#include "burn/core/toolrunner.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <exception>

#include "platform/core/folders.h"

namespace scorch {

namespace {

QString fromBytes(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QString fileName(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

}  // namespace

ToolRunner::ToolRunner(QObject* parent) : QObject(parent) {}

ToolRunner::~ToolRunner() {
  if (!process_) return;
  process_->disconnect(this);
  process_->kill();
  process_->waitForFinished(5000);
  delete process_;
}

void ToolRunner::fail(const QString& message) {
  lastError_ = message;
  emit errorOccurred(message);
}

bool ToolRunner::run(const ToolCommand& command, OnTerminate onTerminate, OnOutput onOutput) {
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

  auto* process = new QProcess(this);
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setProgram(fileName(path));
  process->setArguments(arguments);
  process->start(QIODevice::ReadWrite);
  if (!process->waitForStarted(-1)) {
    const QString reason = process->errorString();
    delete process;
    fail(tr("Cannot start %1: %2").arg(fromBytes(name), reason));
    return false;
  }
  // Nothing is ever written to a tool: one that asks a question reads end of file.
  process->closeWriteChannel();

  process_ = process;
  command_ = command;
  onOutput_ = std::move(onOutput);
  onTerminate_ = std::move(onTerminate);
  splitter_.reset();
  pending_.clear();
  ended_ = false;
  exit_ = ToolExit();
  stopRequested_ = false;
  connect(process, &QProcess::readyRead, this, &ToolRunner::readOutput);
  connect(process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
    processFinished(exitCode, status == QProcess::CrashExit);
  });
  return true;
}

void ToolRunner::stop() {
  if (!process_ || ended_ || stopRequested_) return;
  stopRequested_ = true;
  process_->kill();
}

void ToolRunner::clearOutputHandler() { onOutput_ = nullptr; }

void ToolRunner::readOutput() {
  if (!process_) return;
  const QByteArray bytes = process_->readAll();
  for (std::string& line : splitter_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    pending_.push_back(std::move(line));
  pump();
}

void ToolRunner::processFinished(int exitCode, bool crashed) {
  if (!process_ || ended_) return;
  const QByteArray bytes = process_->readAll();
  for (std::string& line : splitter_.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    pending_.push_back(std::move(line));
  if (std::optional<std::string> rest = splitter_.finish()) pending_.push_back(std::move(*rest));
  exit_ = ToolExit{exitCode, crashed, stopRequested_};
  ended_ = true;
  pump();
}

void ToolRunner::pump() {
  if (delivering_) return;  // the call further up the stack goes on with the queue
  delivering_ = true;
  while (!pending_.empty()) {
    const std::string line = std::move(pending_.front());
    pending_.pop_front();
    deliver(line);
  }
  delivering_ = false;
  if (ended_) complete();
}

void ToolRunner::deliver(const std::string& line) {
  if (!onOutput_) return;
  // A copy, so a handler that clears the handler does not destroy itself while it runs.
  const OnOutput handler = onOutput_;
  try {
    handler(line);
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
