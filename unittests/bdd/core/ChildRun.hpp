#pragma once
// Running the top-level handler in a child process, as a test program's main does, with its
// standard streams, limits and locale variables set up as a test asks.

#include <bdd/Config.hpp>
#include <bdd/Process.hpp>
#include <bdd/Tree.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ChildProcess.hpp"

namespace bdd::coretest {

using testsupport::ChildOutcome;
using testsupport::ChildSetup;
using testsupport::Output;

// A whole run of `trees` through the runner and the exit step, as a test program's main does it.
void runToTheVerdict(const Forest& trees, const Process& process, Config start = defaultConfig());

// Variables set in the child's environment, in order, on top of the test's own with LC_ALL,
// LC_CTYPE and LANG taken out (so that the machine's locale does not change what the child
// writes) and with no option file or variable of the machine's user that could change what it
// does.
using Variables = std::vector<std::pair<std::string, std::string>>;

// Forks; the child calls runTopLevel with `arguments` as its argv and `main`, and exits with
// what it returns. The environment of `setup` gives way to the one `variables` describe.
ChildOutcome runTopLevelInChild(void (*main)(const Process&), std::vector<std::string> arguments,
                                ChildSetup setup = {}, const Variables& variables = {});

}  // namespace bdd::coretest
