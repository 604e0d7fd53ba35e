// One burn from the burn button (or `scorch --burn`, `--toc`, `--image`) to its end: the
// plan checked (checkPlan), the disc in the writer measured with cdrdao disk-info on the
// event loop like any other drive command, the user asked when the list may not fit a disc
// whose capacity cannot be told, then the plan burned by a BurnJob. The window and the
// command line both run their burns through it, so they check and burn alike.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "burn/core/burnjob.h"
#include "burn/core/burnplan.h"
#include "burn/core/preflight.h"

namespace scorch {

class StringTable;
class ToolRunner;

// What the checks of a burn have to say.
class CheckObserver {
 public:
  virtual ~CheckObserver() = default;
  // cdrdao is asked what disc the writer holds, which takes a moment on a real drive;
  // cancel() stops it.
  virtual void checkingDisc() {}
  // The plan cannot be burned, for these reasons in words for the user; nothing started.
  virtual void refused(const std::vector<std::string>& /*reasons*/) {}
  // A question for the user (the list is longer than 80 minutes and the disc's capacity
  // cannot be told); the answer comes through BurnSession::answer().
  virtual void confirmationNeeded(const std::string& /*question*/) {}
  // The user said no: nothing started.
  virtual void declined() {}
  // The checks are passed: the burn begins, and the burn observer hears the rest.
  virtual void burnBegins() {}
  // Disc `written` of `copies` is written, its tray open: the user is asked for the next
  // blank disc, and the answer comes through BurnSession::nextBlank().
  virtual void nextBlankNeeded(int /*written*/, int /*copies*/) {}
};

class BurnSession final : public QObject {
  Q_OBJECT

 public:
  // The burn's tools (disk-info, wavegain, cdrdao) run on `runner`; what a burn learns
  // for the next one is recorded on `record` (see BurnJob).
  BurnSession(const StringTable& strings, ToolRunner& runner, Disc* record, QObject* parent = nullptr);
  ~BurnSession() override;

  // Checks `plan` and, when it passes, burns it; both observers must live until the burn
  // has ended. False, and nothing happens, while another plan is checked or burned.
  bool start(BurnPlan plan, CheckObserver& checks, BurnObserver& burn);
  // The user's answer to confirmationNeeded().
  void answer(bool goOn);
  // The user's answer to nextBlankNeeded(): the blank disc is in (true), or no more copies.
  void nextBlank(bool goOn);
  // Stops the burn: while the disc is checked, disk-info is stopped and the burn observer
  // hears cancelled(); while the user is asked, the same; during the burn, BurnJob::cancel.
  void cancel();

  // A plan is being checked, asked about or burned.
  bool active() const;
  // A tool or a conversion of it runs.
  bool busy() const;
  // Checking while the plan is checked or asked about, then the job's stage.
  BurnStage stage() const;
  // The job of the last plan that passed its checks, if any.
  BurnJob* job() const { return job_.get(); }
  // The tools still running report to nobody any more; for the end of the program.
  void abandon();

  // How long disk-info may take before the disc counts as one whose capacity is unknown.
  static constexpr int kMeasureTimeoutMs = 60000;

 signals:
  // active() changed: a plan was taken up, or the burn has ended.
  void activityChanged();

 private:
  class Relay;
  enum class State { Idle, Checking, Asking, Burning };

  // The checks with what disk-info reported (nothing: not asked, or it could not tell).
  void checked(std::optional<std::uint64_t> capacityBlocks);
  // Refused, asked about, or burned, as the check says.
  void decide(const BurnCheck& check);
  void beginBurn();
  // The burn has ended before it began (refused, declined, cancelled during the checks).
  void endBeforeBurn();
  void noteEnd();

  const StringTable& strings_;
  ToolRunner& runner_;
  Disc* record_;
  State state_ = State::Idle;
  std::optional<BurnPlan> plan_;
  CheckObserver* checks_ = nullptr;
  BurnObserver* burn_ = nullptr;
  std::unique_ptr<Relay> relay_;
  std::unique_ptr<BurnJob> job_;
  bool measuring_ = false;
  bool cancelled_ = false;
  bool wasActive_ = false;
  QTimer measureTimeout_;
};

}  // namespace scorch
