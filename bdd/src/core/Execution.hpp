#pragma once
// Running the items of a plan: one at a time on the calling thread, except that consecutive
// items preferring parallel evaluation run at once on worker threads.

#include <bdd/Result.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>

#include "Plan.hpp"

namespace bdd::detail {

// Evaluates one item's body with the runner's around-hook (runs the action once), with
// failures captured whatever the body is.
Result runItem(const Item& item);

// Runs the items of `plan`, and hands each item's result to `finished` in plan order, always on
// the calling thread. Each thread that runs items keeps a CrashWatch on the one it runs.
// `finished` returns false to stop the run: no further item starts, and no further result is
// handed on (items already running on workers finish and are dropped). `jobs` is the number of
// workers for a batch of parallel items (unset: one per hardware thread); with 1 everything runs
// on the calling thread.
void runItems(const Plan& plan, std::optional<unsigned> jobs,
              const std::function<bool(std::size_t, Result)>& finished);

}  // namespace bdd::detail
