// srfview: the kept worker threads run every task of a run once, round after round, throw
// what a task throws, and run a run started from within one of their tasks on its caller;
// the kept thread beside the caller runs its tasks one by one and throws what they throw.
#include "srfview/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

// Runs of every size from none to past the threads, many times over, each task counting
// itself: each runs once a run.
TEST(Workers, RunEachTaskOnceEveryRound) {
  for (std::size_t threads : {1u, 2u, 3u, 8u}) {
    srfview::Workers workers(threads);
    for (int round = 0; round < 200; ++round) {
      std::size_t count = static_cast<std::size_t>(round) % 12;
      std::vector<std::atomic<int>> ran(count);
      workers.run(count, [&](std::size_t i) { ++ran[i]; });
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(ran[i].load(), 1) << threads << " threads, round " << round << ", task " << i;
    }
  }
}

// A task that throws, on the calling thread or on a kept one: the run throws it, and the
// next run runs every task.
TEST(Workers, ThrowWhatATaskThrowsAndGoOn) {
  srfview::Workers workers(4);
  for (std::size_t failing : {0u, 3u, 6u}) {
    EXPECT_THROW(workers.run(7,
                             [&](std::size_t i) {
                               if (i == failing)
                                 throw std::runtime_error("task failed");
                             }),
                 std::runtime_error)
        << "task " << failing;
    std::atomic<int> ran{0};
    workers.run(5, [&](std::size_t) { ++ran; });
    EXPECT_EQ(ran.load(), 5) << "after task " << failing << " failed";
  }
}

// A run started from within a task of a run of the same workers runs on its caller.
TEST(Workers, RunWithinATaskRunsOnItsCaller) {
  srfview::Workers workers(3);
  std::vector<std::atomic<int>> inner(9);
  workers.run(3,
              [&](std::size_t i) { workers.run(3, [&](std::size_t k) { ++inner[i * 3 + k]; }); });
  for (std::size_t i = 0; i < inner.size(); ++i)
    EXPECT_EQ(inner[i].load(), 1) << i;
}

// A task run beside, round after round, while the caller works: each runs once, its work
// seen once it is waited for, and what it throws thrown by the wait, after which the next
// runs as before.
TEST(Beside, RunsEachTaskBesideTheCaller) {
  srfview::Beside beside;
  std::vector<int> written(100, 0);
  for (std::size_t round = 0; round < written.size(); ++round) {
    beside.start([&written, round] { written[round] = static_cast<int>(round) + 1; });
    EXPECT_TRUE(beside.busy());
    if (round % 10 == 5) {
      beside.wait();
      beside.start([] { throw std::runtime_error("task failed"); });
      EXPECT_THROW(beside.wait(), std::runtime_error) << "round " << round;
      continue;
    }
    beside.wait();
    EXPECT_FALSE(beside.busy());
  }
  for (std::size_t i = 0; i < written.size(); ++i)
    EXPECT_EQ(written[i], static_cast<int>(i) + 1) << i;
}

}  // namespace
