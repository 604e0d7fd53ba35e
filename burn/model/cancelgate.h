// The one gate every stage of a burn looks at. A cancel closes it, unless the stage has
// already begun the step that cannot be taken back (putting a disc image's files in place):
// then the cancel comes too late and the step ends as it began. Each of the two wins or loses
// as a whole, whichever thread asks first.
#pragma once

#include <atomic>

namespace scorch {

class CancelGate {
 public:
  // Cancels. True when the cancel took hold (now or before); false when the last step had
  // begun already, so the burn goes to its end.
  bool cancel() {
    State expected = State::Open;
    if (state_.compare_exchange_strong(expected, State::Cancelled)) return true;
    return expected == State::Cancelled;
  }
  // The stage is about to take the step that cannot be taken back. True when no cancel
  // came before; from now on a cancel comes too late.
  bool commit() {
    State expected = State::Open;
    if (state_.compare_exchange_strong(expected, State::Committed)) return true;
    return expected == State::Committed;
  }
  bool cancelled() const { return state_.load() == State::Cancelled; }
  bool committed() const { return state_.load() == State::Committed; }

 private:
  enum class State { Open, Cancelled, Committed };
  std::atomic<State> state_{State::Open};
};

}  // namespace scorch
