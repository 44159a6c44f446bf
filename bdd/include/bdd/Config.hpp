#pragma once
// The settled configuration of one run: what to run, in which order, and how to report it.
//
// A Config is a plain value. `defaultConfig()` is where a program starts; the option sources
// (option files, environment, command line) are applied on top of it by `settle`
// (bdd/Options.hpp) before any item runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bdd {

enum class ColorMode {
  // Color only when standard output is a terminal and TERM is not "dumb". NO_COLOR never
  // reaches the runner as `automatic`: settling turns it into `never` unless a later option says
  // otherwise.
  automatic,
  always,
  never,
};

struct Config {
  // Run only items whose path (group labels and requirement joined by "/") contains one of
  // these texts; empty selects every item.
  std::vector<std::string> match;
  // Leave out items whose path contains one of these texts.
  std::vector<std::string> skip;
  // Stop after the first failed item; the items not yet run are not reported.
  bool failFast = false;
  // Shuffle the order of the children of every group (and of the top-level list).
  bool randomize = false;
  // Seed of the shuffle; unset means a fresh seed is chosen (and printed) by the runner.
  std::optional<std::uint64_t> seed;
  // Worker threads for items that prefer parallel evaluation; unset means one per hardware
  // thread. Items without that preference always run one at a time.
  std::optional<unsigned> jobs;
  // Conditions turned into a failed run on top of failed items.
  bool failOnEmpty = false;    // no item was run
  bool failOnFocused = false;  // the tree holds a focused item
  bool failOnPending = false;  // an item ended pending
  ColorMode color = ColorMode::automatic;
  // Where to record the failed items of this run; also where `rerun` reads them from.
  std::optional<std::filesystem::path> failureReport;
  // Run only the items that failed in the run recorded at `failureReport`.
  bool rerun = false;

  friend bool operator==(const Config&, const Config&) = default;
};

// The framework's defaults: tree order, no shuffle, no stop at the first failure, every item.
inline Config defaultConfig() {
  return Config{};
}

}  // namespace bdd
