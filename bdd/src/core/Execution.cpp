#include "Execution.hpp"

#include <algorithm>
#include <atomic>
#include <bdd/Evaluation.hpp>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "../report/CrashReport.hpp"

namespace bdd::detail {
namespace {

bool prefersParallel(const PlannedItem& planned) {
  return planned.item->parallel == Parallelism::parallel;
}

// The results of one batch of parallel items, filled in by the workers in any order and taken
// out by the calling thread in plan order.
class Batch {
 public:
  Batch(const Plan& plan, std::span<const PlannedItem> items)
      : plan_(plan), items_(items), results_(items.size()), errors_(items.size()) {}

  void work() {
    CrashWatch watch(plan_);
    while (!stopped_.load(std::memory_order_relaxed)) {
      const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
      if (index >= items_.size())
        return;
      std::optional<Result> result;
      std::exception_ptr error;
      watch.running(&items_[index]);
      try {
        result.emplace(runItem(*items_[index].item));
      } catch (...) {
        error = std::current_exception();  // only what capturing itself failed with
      }
      watch.running(nullptr);
      {
        const std::lock_guard lock(mutex_);
        results_[index] = std::move(result);
        errors_[index] = std::move(error);
      }
      ready_.notify_all();
    }
  }

  // Waits until the item at `index` has finished and hands over its result.
  Result take(std::size_t index) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return results_[index].has_value() || errors_[index] != nullptr; });
    if (errors_[index])
      std::rethrow_exception(errors_[index]);
    return std::move(*results_[index]);
  }

  // No item starts after this; the ones running finish.
  void stop() { stopped_.store(true, std::memory_order_relaxed); }

 private:
  const Plan& plan_;
  std::span<const PlannedItem> items_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::optional<Result>> results_;
  std::vector<std::exception_ptr> errors_;
};

// Runs a batch of parallel items on `workers` threads; returns false when `finished` stopped
// the run.
bool runBatch(const Plan& plan, std::span<const PlannedItem> items, std::size_t offset,
              unsigned workers, const std::function<bool(std::size_t, Result)>& finished) {
  Batch batch(plan, items);
  std::vector<std::jthread> threads;
  // Declared after the threads, so destroyed before them: the workers are told to stop before
  // they are joined, whether this function returns or throws.
  struct StopOnExit {
    Batch& batch;
    ~StopOnExit() { batch.stop(); }
  } stopOnExit{batch};
  const auto count = std::min<std::size_t>(workers, items.size());
  threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    threads.emplace_back([&batch] { batch.work(); });
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!finished(offset + index, batch.take(index)))
      return false;
  }
  return true;
}

}  // namespace

Result runItem(const Item& item) {
  // Plain functions, wrapped per call: a function pointer fits inside a std::function, so this
  // allocates nothing, and no static object is left to destroy at exit.
  constexpr auto runOnce = +[](const Action& action) {
    action();
  };
  constexpr auto ignoreProgress = +[](const Progress&) {
  };
  return captureFailures([&] {
    return item.body(RunParameters{}, AroundHook(runOnce), ProgressCallback(ignoreProgress));
  });
}

namespace {
// Asked only once a batch needs it: finding out reads a system file, which is a good part of
// the cost of a small run.
unsigned workerCount(std::optional<unsigned> jobs) {
  const unsigned wanted = jobs ? *jobs : std::thread::hardware_concurrency();
  return wanted == 0 ? 1 : wanted;
}
}  // namespace

void runItems(const Plan& plan, std::optional<unsigned> jobs,
              const std::function<bool(std::size_t, Result)>& finished) {
  const std::span<const PlannedItem> items = plan.items;
  CrashWatch watch(plan);
  std::optional<unsigned> workers;
  std::size_t index = 0;
  while (index < items.size()) {
    // A batch: the longest run of consecutive items that prefer parallel evaluation.
    std::size_t end = index + 1;
    if (prefersParallel(items[index])) {
      while (end < items.size() && prefersParallel(items[end]))
        ++end;
    }
    if (end - index > 1) {
      if (!workers)
        workers = workerCount(jobs);
      if (*workers > 1) {
        if (!runBatch(plan, items.subspan(index, end - index), index, *workers, finished))
          return;
        index = end;
        continue;
      }
    }
    for (; index < end; ++index) {
      watch.running(&items[index]);
      Result result = runItem(*items[index].item);
      watch.running(nullptr);
      if (!finished(index, std::move(result)))
        return;
    }
  }
}

}  // namespace bdd::detail
