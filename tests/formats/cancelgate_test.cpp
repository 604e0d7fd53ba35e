#include "burn/model/cancelgate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace scorch {
namespace {

TEST(CancelGate, ACancelWinsOrComesTooLateNeverBoth) {
  CancelGate cancelledFirst;
  EXPECT_TRUE(cancelledFirst.cancel());
  EXPECT_TRUE(cancelledFirst.cancel());  // again: still cancelled
  EXPECT_FALSE(cancelledFirst.commit());
  EXPECT_TRUE(cancelledFirst.cancelled());
  EXPECT_FALSE(cancelledFirst.committed());

  CancelGate committedFirst;
  EXPECT_TRUE(committedFirst.commit());
  EXPECT_FALSE(committedFirst.cancel());  // too late
  EXPECT_FALSE(committedFirst.cancelled());
  EXPECT_TRUE(committedFirst.committed());

  // A cancel on one thread and the last step on another: exactly one of them wins.
  for (int round = 0; round < 300; ++round) {
    CancelGate gate;
    std::atomic<bool> go{false};
    bool cancelWon = false;
    bool commitWon = false;
    std::thread canceller([&] {
      while (!go.load()) {
      }
      cancelWon = gate.cancel();
    });
    std::thread committer([&] {
      while (!go.load()) {
      }
      commitWon = gate.commit();
    });
    go.store(true);
    canceller.join();
    committer.join();
    ASSERT_NE(cancelWon, commitWon) << round;
    EXPECT_EQ(gate.cancelled(), cancelWon);
  }
}

}  // namespace
}  // namespace scorch
