/*
 * Takes a plan from its checks to a BurnJob as a state machine that mostly moves on by events.
 * start() checks without a capacity first, then checked() repeats the check with what disk-info
 * reported, and decide() refuses, asks or burns. An end before the job goes through
 * endBeforeBurn(), so active() is already false when the observer hears why. Once the job runs,
 * its reports reach the observers through the Relay.
 */
#include "app/core/burnsession.h"

#include "burn/core/preflight.h"
#include "drive/core/drivecommands.h"
#include "runner/core/toolrunner.h"

namespace scorch {

// Passes the job's reports on, and notes when the burn has ended.
class BurnSession::Relay final : public BurnObserver {
 public:
  explicit Relay(BurnSession& session) : session_(session) {}
  void statusChanged(const std::string& stage, const std::string& step) override {
    session_.burn_->statusChanged(stage, step);
  }
  void lineAdded(const std::string& line) override { session_.burn_->lineAdded(line); }
  void writeStarted(int estimateSeconds) override { session_.burn_->writeStarted(estimateSeconds); }
  void writeProgress(const WrittenMegabytes& written) override { session_.burn_->writeProgress(written); }
  void nextBlankNeeded(int written, int copies) override {
    session_.burn_->nextBlankNeeded(written, copies);
    session_.checks_->nextBlankNeeded(written, copies);
  }
  void failed(const std::string& message) override {
    // The observer hears the outcome first; activityChanged() can only follow it.
    session_.burn_->failed(message);
    session_.noteEnd();
  }
  void cancelCameTooLate() override { session_.burn_->cancelCameTooLate(); }
  void finished(bool succeeded, int exitCode) override {
    session_.burn_->finished(succeeded, exitCode);
    session_.noteEnd();
  }
  void cancelled() override {
    session_.burn_->cancelled();
    session_.noteEnd();
  }

 private:
  BurnSession& session_;
};

BurnSession::BurnSession(const StringTable& strings, ToolRunner& runner, Disc* record, QObject* parent)
    : QObject(parent), strings_(strings), runner_(runner), record_(record) {
  measureTimeout_.setSingleShot(true);
  measureTimeout_.setInterval(kMeasureTimeoutMs);
  // A drive that never answers is one whose capacity is unknown.
  connect(&measureTimeout_, &QTimer::timeout, this, [this] {
    // Stopping disk-info brings its report through the callback in start(). The flag keeps a late
    // timeout from stopping another tool on the same runner.
    if (measuring_) runner_.stop();
  });
}

BurnSession::~BurnSession() = default;

bool BurnSession::active() const {
  switch (state_) {
    case State::Idle: return false;
    case State::Checking:
    case State::Asking: return true;
    // The state stays Burning after the job has ended, so the job's stage tells whether a new
    // start() is allowed.
    case State::Burning: return job_ && job_->stage() != BurnStage::Ended;
  }
  return false;
}

bool BurnSession::busy() const {
  if (state_ == State::Checking) return measuring_;
  return state_ == State::Burning && job_ && job_->isBusy();
}

BurnStage BurnSession::stage() const {
  switch (state_) {
    case State::Idle: return job_ ? job_->stage() : BurnStage::Idle;
    case State::Checking:
    case State::Asking: return BurnStage::Checking;
    case State::Burning: return job_ ? job_->stage() : BurnStage::Idle;
  }
  return BurnStage::Idle;
}

void BurnSession::noteEnd() {
  // Called at beginnings as well as ends: comparing with the value last told gives one signal per
  // change, however often this runs.
  const bool now = active();
  if (now == wasActive_) return;
  wasActive_ = now;
  emit activityChanged();
}

bool BurnSession::start(BurnPlan plan, CheckObserver& checks, BurnObserver& burn) {
  if (active()) return false;
  // The job was given the relay by reference, so it goes before the relay does.
  job_.reset();
  relay_.reset();
  plan_ = std::move(plan);
  checks_ = &checks;
  burn_ = &burn;
  cancelled_ = false;
  state_ = State::Checking;
  noteEnd();
  // Everything that can be told without the drive first: a list that cannot be written
  // never waits for the disc.
  const BurnCheck first = checkPlan(*plan_, strings_, std::nullopt);
  if (!first.refusals.empty() || !plan_->settings.writeDisc) {
    decide(first);
    return true;
  }
  const DriveTarget target{plan_->settings.writerId, plan_->settings.speed};
  measuring_ = measureWritableBlocks(runner_, target, [this](std::optional<std::uint64_t> blocks) {
    measuring_ = false;
    measureTimeout_.stop();
    checked(blocks);
  });
  if (!measuring_) {
    // No disk-info to ask (cdrdao cannot start, another tool runs): the capacity is unknown.
    checked(std::nullopt);
    return true;
  }
  measureTimeout_.start();
  checks_->checkingDisc();
  return true;
}

void BurnSession::checked(std::optional<std::uint64_t> capacityBlocks) {
  // A report that comes after the session has left Checking, as after abandon(), is dropped.
  if (state_ != State::Checking) return;
  if (cancelled_) {
    endBeforeBurn();
    burn_->cancelled();
    return;
  }
  decide(checkPlan(*plan_, strings_, capacityBlocks));
}

void BurnSession::decide(const BurnCheck& check) {
  // Refusals come before the question: a plan with both is refused and the user is not asked.
  if (!check.refusals.empty()) {
    endBeforeBurn();
    checks_->refused(check.refusals);
    return;
  }
  if (!check.question.empty()) {
    state_ = State::Asking;
    checks_->confirmationNeeded(check.question);
    return;
  }
  beginBurn();
}

void BurnSession::answer(bool goOn) {
  if (state_ != State::Asking) return;
  // cancel() gets here with goOn false, so this test comes first; otherwise the cancel would be
  // reported as declined().
  if (cancelled_) {
    endBeforeBurn();
    burn_->cancelled();
    return;
  }
  if (!goOn) {
    endBeforeBurn();
    checks_->declined();
    return;
  }
  beginBurn();
}

void BurnSession::nextBlank(bool goOn) {
  if (state_ == State::Burning && job_) job_->nextBlank(goOn);
}

void BurnSession::beginBurn() {
  state_ = State::Burning;
  // The relay must exist before the job that takes it, and burnBegins() is told before start() so
  // that it precedes the job's reports. noteEnd() comes last, when the stage shows whether the job
  // is still going.
  relay_ = std::make_unique<Relay>(*this);
  job_ = std::make_unique<BurnJob>(*plan_, strings_, runner_, *relay_, record_);
  checks_->burnBegins();
  job_->start();
  noteEnd();
}

void BurnSession::endBeforeBurn() {
  state_ = State::Idle;
  noteEnd();
}

void BurnSession::cancel() {
  switch (state_) {
    case State::Idle: return;
    case State::Checking:
      cancelled_ = true;
      // Its end comes as an event and reports the cancel; without a tool it is told now.
      if (measuring_)
        runner_.stop();
      else
        checked(std::nullopt);
      return;
    case State::Asking:
      cancelled_ = true;
      answer(false);
      return;
    case State::Burning:
      if (job_) job_->cancel();
      return;
  }
}

// Goes to Idle without telling the observers or emitting activityChanged(), unlike the other ways
// out.
void BurnSession::abandon() {
  measureTimeout_.stop();
  measuring_ = false;
  runner_.abandon();
  job_.reset();
  relay_.reset();
  state_ = State::Idle;
}

}  // namespace scorch
