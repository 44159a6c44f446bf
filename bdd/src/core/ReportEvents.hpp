#pragma once
// What the runner tells a formatter, as plain records. Every event, and everything it points
// or refers to, lives only for the duration of the call that receives it; a formatter that
// wants to keep something copies it.

#include <bdd/Result.hpp>
#include <bdd/SourceLocation.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bdd::detail {

struct RunStarted {
  std::optional<std::uint64_t> shuffleSeed;  // set when the order is shuffled
};

// A group is announced once, before the first of its items that runs.
struct GroupStarted {
  std::string_view label;
  std::size_t depth;  // 0 at the top level
};

struct ItemFinished {
  std::string_view requirement;
  std::size_t depth;
  const ResultRecord& result;
  std::size_t failureNumber;  // 1, 2, ... for failures in the order they were reported; else 0
};

struct FailedItem {
  std::size_t number;
  std::span<const std::string_view> path;  // group labels, outermost first, then requirement
  const std::optional<SourceLocation>& itemLocation;
  const Failure& failure;
};

// How the run ends, decided once by the runner. A fail-on condition is set when it was asked
// for and holds; any of them, like any failed item, fails the run.
struct Verdict {
  bool failedOnEmpty = false;    // no item ran
  bool failedOnFocused = false;  // the tree holds a focused item
  bool failedOnPending = false;  // an item ended pending
  bool success = true;
};

struct RunFinished {
  std::span<const FailedItem> failures;
  std::chrono::nanoseconds elapsed;
  std::size_t items;
  std::size_t pending;
  const Verdict& verdict;
};

}  // namespace bdd::detail
