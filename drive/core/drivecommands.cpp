#include "drive/core/drivecommands.h"

#include <memory>

#include "drive/model/discinfolines.h"
#include "runner/model/cdrdaocommand.h"
#include "runner/model/outputlines.h"
#include "texts/model/stringtable.h"

namespace scorch {

namespace {
bool isErrorLine(const std::string& line) { return line.rfind("ERROR:", 0) == 0; }
}  // namespace

bool DriveCommands::start(const ToolCommand& command, DriveObserver& observer,
                          std::function<void(const std::string& line, DriveOutcome& outcome)> onLine) {
  // One outcome per run, shared by the two handlers.
  auto outcome = std::make_shared<DriveOutcome>();
  outcome->started = true;
  const bool started = runner_.run(
      command,
      [outcome, &observer](const ToolExit& exit) {
        outcome->exit = exit;
        observer.finished(*outcome);
      },
      [outcome, onLine = std::move(onLine)](const std::string& line) {
        if (isErrorLine(line)) outcome->errors.push_back(collapseSpaces(line));
        onLine(line, *outcome);
      });
  if (!started) {
    DriveOutcome refused;
    refused.failure = runner_.lastError().toStdString();
    observer.finished(refused);
  }
  return started;
}

bool measureWritableBlocks(ToolRunner& runner, const DriveTarget& target,
                           std::function<void(std::optional<std::uint64_t>)> done) {
  auto room = std::make_shared<DiscRoom>();
  return runner.run(
      cdrdaoDiskInfoCommand(target.writerId, target.speed),
      [room, done = std::move(done)](const ToolExit& exit) {
        done(exit.stopped ? std::nullopt : room->writableBlocks());
      },
      [room, &runner](const std::string& line) {
        // A drive without a disc keeps cdrdao trying for a long while: no figure comes.
        if (classifyDiscInfoLine(line) == DiscInfoLine::NotReady) {
          runner.clearOutputHandler();
          runner.stop();
          return;
        }
        readDiscRoomLine(line, *room);
      });
}

bool DriveCommands::discInfo(const DriveTarget& target, DriveObserver& observer) {
  return start(cdrdaoDiskInfoCommand(target.writerId, target.speed), observer,
               [this, &observer](const std::string& line, DriveOutcome& outcome) {
                 switch (classifyDiscInfoLine(line)) {
                   case DiscInfoLine::NotReady:
                     // cdrdao would go on trying for a long while; no later line is wanted.
                     outcome.notReady = true;
                     runner_.clearOutputHandler();
                     runner_.stop();
                     observer.lineAdded(strings_.text(TextId::DeviceNotReady));
                     break;
                   case DiscInfoLine::Shown: observer.lineAdded(collapseSpaces(line)); break;
                   case DiscInfoLine::Dropped: break;
                 }
               });
}

bool DriveCommands::erase(const DriveTarget& target, bool eject, bool quickErase, DriveObserver& observer) {
  return start(cdrdaoBlankCommand(target.writerId, target.speed, eject, quickErase), observer,
               [&observer](const std::string& line, DriveOutcome&) { observer.lineAdded(collapseSpaces(line)); });
}

bool DriveCommands::unlock(const DriveTarget& target, DriveObserver& observer) {
  return start(cdrdaoUnlockCommand(target.writerId, target.speed), observer, [](const std::string&, DriveOutcome&) {});
}

}  // namespace scorch
