#pragma once
// The runner: from a configuration and a spec to a printed report and a summary.

#include <bdd/Config.hpp>
#include <bdd/Process.hpp>
#include <bdd/Result.hpp>
#include <bdd/Spec.hpp>
#include <bdd/Tree.hpp>
#include <vector>

namespace bdd {

struct ItemResult {
  Tree leaf;  // the item's leaf, shared with the spec's tree
  Result result;
};

struct Summary {
  // One entry per item that ran, in the order the report shows them.
  std::vector<ItemResult> results;
  // False exactly when a result is a failure or a condition of `failOn...` holds.
  bool success = true;
};

// Runs `spec` once, applies its modifier to `start`, settles the options from `process`, runs
// the selected items and prints the report on process.out. Help and rejected options end the
// run before any item runs, by throwing ExitRequest (0 and 1). Failures inside items are
// captured into their results; std::system_error from the sinks or the failure record passes
// through. When a failure record is asked for, a failure of process.out does not stop the run:
// the rest of the report is dropped, every selected item runs, the record is written, and then
// the record's failure, else the report's, is thrown.
Summary runSpec(const Config& start, const Spec& spec, const Process& process);

}  // namespace bdd
