#pragma once
// The record of one item (a leaf of a specification tree) and the pieces its body is run with.

#include <bdd/Result.hpp>
#include <bdd/SourceLocation.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bdd {

// What an item asks of the scheduler. Items that ask for nothing run sequentially.
enum class Parallelism {
  sequential,  // never beside another item
  parallel,    // may run beside other parallel items
};

struct Annotation {
  std::string key;
  std::string value;
  friend bool operator==(const Annotation&, const Annotation&) = default;
};
using Annotations = std::vector<Annotation>;

// Settings a body may consult; the framework defines none yet.
struct RunParameters {};

// How far a body with steps of its own has got.
struct Progress {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
};
using ProgressCallback = std::function<void(const Progress&)>;

// The action of an item, run once per call.
using Action = std::function<void()>;
// Given an item's action, runs it as it sees fit: never, once or several times. The runner's
// hook runs it exactly once.
using AroundHook = std::function<void(const Action&)>;
// An item's body: evaluates the item and returns its result. Bodies made by `it` never throw;
// the runner captures whatever other bodies throw.
using ExampleBody =
    std::function<Result(const RunParameters&, const AroundHook&, const ProgressCallback&)>;

struct Item {
  std::string requirement;
  std::optional<SourceLocation> location;
  std::optional<Parallelism> parallel;
  bool focused = false;
  Annotations annotations;
  ExampleBody body;
};

}  // namespace bdd
