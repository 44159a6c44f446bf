#pragma once
// Running the top-level handler in a child process, with its standard output sent to a pipe,
// to a pipe nobody reads, or to /dev/full.

#include <bdd/Process.hpp>
#include <string>
#include <vector>

namespace bdd::testing {

enum class StandardOutput { pipe, closedPipe, deviceFull };

struct ChildOutcome {
  bool exited = false;  // false when a signal ended the child
  int status = -1;
  std::string out;
  std::string err;
};

// Forks; the child calls runTopLevel with `arguments` as its argv and `main`, and exits with
// what it returns.
ChildOutcome runTopLevelInChild(void (*main)(const Process&), std::vector<std::string> arguments,
                                StandardOutput output = StandardOutput::pipe);

}  // namespace bdd::testing
