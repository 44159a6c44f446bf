// Items that prefer parallel evaluation: they run at once on workers, the report keeps tree
// order, and items without that preference never run beside another. Run under ThreadSanitizer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Harness.hpp"

namespace bdd::coretest {
namespace {

using testing::HasSubstr;
using testing::Not;

using namespace std::chrono_literals;

// Lets items wait for one another, with a deadline so that a run that does not overlap them
// fails instead of hanging.
class Rendezvous {
 public:
  // Marks `step` reached and waits (up to the deadline) until `awaited` steps are reached.
  bool reachAndAwait(int awaited) {
    std::unique_lock lock(mutex_);
    ++reached_;
    changed_.notify_all();
    return changed_.wait_for(lock, 10s, [&] { return reached_ >= awaited; });
  }
  // Waits until `awaited` steps are reached, without reaching one.
  bool await(int awaited) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return reached_ >= awaited; });
  }
  void reach() {
    const std::lock_guard lock(mutex_);
    ++reached_;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int reached_ = 0;
};

Config withJobs(unsigned jobs) {
  Config config;
  config.jobs = jobs;
  return config;
}

TEST(ParallelTest, ParallelItemsRunAtOnceAndTheReportKeepsTreeOrder) {
  // Every item waits until all four have started, so the run only passes when they overlap;
  // the later an item stands in the tree, the sooner it finishes.
  Rendezvous started;
  Rendezvous finished;
  std::vector<Tree> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(it("item " + std::to_string(i), [&, i] {
      shouldBe(started.reachAndAwait(4), true);
      shouldBe(finished.await(3 - i), true);
      finished.reach();
    }));
  }
  const Forest trees = {describe("Together", {parallel(describe("Batch", Forest(items)))})};
  const RunOutcome run = Harness().run(trees, withJobs(4));
  EXPECT_TRUE(run.summary.success) << run.out;
  EXPECT_EQ(requirementsRun(run.summary),
            (std::vector<std::string>{"item 0", "item 1", "item 2", "item 3"}));
  EXPECT_EQ(withoutTimes(run.out),
            "Together\n"
            "  Batch\n"
            "    item 0 [passed]\n"
            "    item 1 [passed]\n"
            "    item 2 [passed]\n"
            "    item 3 [passed]\n"
            "\n"
            "Finished in <elapsed> seconds\n"
            "4 items, 0 failures\n");
}

TEST(ParallelTest, ItemsWithoutTheParallelPreferenceNeverRunBesideAnother) {
  std::atomic<int> running = 0;
  std::atomic<bool> sequentialRunning = false;
  std::atomic<int> overlaps = 0;
  auto body = [&](bool isSequential) {
    return [&, isSequential] {
      if (sequentialRunning)
        ++overlaps;
      if (isSequential && running > 0)
        ++overlaps;
      if (isSequential)
        sequentialRunning = true;
      ++running;
      std::this_thread::sleep_for(2ms);
      --running;
      if (isSequential)
        sequentialRunning = false;
    };
  };
  // Parallel batches of three, separated by items that leave the preference unset (3, 11) or
  // ask for sequential evaluation (7).
  std::vector<Tree> trees;
  for (int i = 0; i < 12; ++i) {
    const bool isSequential = i % 4 == 3;
    const Tree item = it("item " + std::to_string(i), body(isSequential));
    trees.push_back(isSequential ? (i == 7 ? sequential(item) : item) : parallel(item));
  }
  const RunOutcome run = Harness().run(Forest(trees), withJobs(4));
  EXPECT_TRUE(run.summary.success);
  EXPECT_EQ(run.summary.results.size(), 12u);
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(ParallelTest, SequentialItemsAndSingleJobsRunOnTheRunnersThread) {
  const auto runner = std::this_thread::get_id();
  std::vector<std::thread::id> seen(3);
  const Forest trees = {it("sequential", [&] { seen[0] = std::this_thread::get_id(); }),
                        parallel(it("parallel 1", [&] { seen[1] = std::this_thread::get_id(); })),
                        parallel(it("parallel 2", [&] { seen[2] = std::this_thread::get_id(); }))};
  Harness().run(trees, withJobs(1));
  for (const auto& id : seen)
    EXPECT_EQ(id, runner);
}

TEST(ParallelTest, FailFastStopsABatchAtItsFirstFailureInTreeOrder) {
  std::vector<Tree> items;
  items.push_back(it("fails", [] { shouldBe(1 == 2, true); }));
  for (int i = 0; i < 20; ++i) {
    items.push_back(it("passes " + std::to_string(i), [] { std::this_thread::sleep_for(1ms); }));
  }
  Config start = withJobs(3);
  start.failFast = true;
  const RunOutcome run = Harness().run(Forest{parallel(describe("Batch", Forest(items)))}, start);
  EXPECT_EQ(requirementsRun(run.summary), (std::vector<std::string>{"fails"}));
  EXPECT_THAT(run.out, Not(HasSubstr("passes")));
  EXPECT_FALSE(run.summary.success);
}

TEST(ParallelTest, FailuresInWorkersAreCapturedIntoTheirItems) {
  std::vector<Tree> items;
  for (int i = 0; i < 16; ++i) {
    items.push_back(it("item " + std::to_string(i), [i] {
      if (i % 2 == 1)
        throw std::runtime_error("odd " + std::to_string(i));
    }));
  }
  const RunOutcome run =
      Harness().run(Forest{parallel(describe("Batch", Forest(items)))}, withJobs(4));
  ASSERT_EQ(run.summary.results.size(), 16u);
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(run.summary.results[i].result.isFailure(), i % 2 == 1);
  }
  EXPECT_THAT(run.out, HasSubstr("Batch/item 15\n       raised std::runtime_error: odd 15\n"));
}

}  // namespace
}  // namespace bdd::coretest
