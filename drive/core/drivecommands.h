// The single-command drive operations: disc information, erasing a rewritable disc and
// unlocking the tray. Each runs one cdrdao command on the program's tool runner and reports
// to an observer, so the dialogs, the command line and the tests drive the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/core/toolrunner.h"

namespace scorch {

class StringTable;

// The drive a command works on and the speed the main window shows.
struct DriveTarget {
  std::string writerId;
  std::string speed;
};

// How a drive command ended.
struct DriveOutcome {
  bool started = false;  // false: the tool could not be started, `failure` says why
  std::string failure;
  ToolExit exit;
  bool notReady = false;            // disc info stopped at the drive's not-ready warning
  std::vector<std::string> errors;  // cdrdao's "ERROR: ..." lines
  // cdrdao ended on its own and said it did what it was asked.
  bool succeeded() const { return started && !notReady && exit.succeeded(); }
};

class DriveObserver {
 public:
  virtual ~DriveObserver() = default;
  // A line for the user (disc info's report, the blank command's output).
  virtual void lineAdded(const std::string& /*line*/) {}
  // The command has ended, or could not start (then before the start call returns).
  virtual void finished(const DriveOutcome& /*outcome*/) {}
};

// Asks cdrdao disk-info on `runner` for the blocks (CD frames) the disc in the writer can
// take, as the checks before a burn do, without waiting: `done` hears the figure once the
// tool has ended, nothing when it cannot be told (no disc, a drive that is not ready, a
// report without the figure, the tool stopped). False, and `done` is not called, when the
// tool cannot start.
bool measureWritableBlocks(ToolRunner& runner, const DriveTarget& target,
                           std::function<void(std::optional<std::uint64_t> blocks)> done);

class DriveCommands {
 public:
  DriveCommands(ToolRunner& runner, const StringTable& strings) : runner_(runner), strings_(strings) {}

  // Each returns false when the command could not be started (another tool runs, or
  // cdrdao cannot be run); the observer has then been told already. The observer must
  // live until its finished() has been called.

  // cdrdao disk-info. Report lines reach the observer with runs of blanks collapsed;
  // empty lines and lines about initializing are left out. The first not-ready warning
  // stops the command and adds "Device not ready!" instead.
  bool discInfo(const DriveTarget& target, DriveObserver& observer);
  // cdrdao blank, minimal or full, ejecting the disc afterwards when asked. Every output
  // line reaches the observer, empty ones included.
  bool erase(const DriveTarget& target, bool eject, bool quickErase, DriveObserver& observer);
  // cdrdao unlock. Nothing is shown while it runs; the outcome carries cdrdao's errors.
  bool unlock(const DriveTarget& target, DriveObserver& observer);

 private:
  bool start(const ToolCommand& command, DriveObserver& observer,
             std::function<void(const std::string& line, DriveOutcome& outcome)> onLine);

  ToolRunner& runner_;
  const StringTable& strings_;
};

}  // namespace scorch
