#pragma once
// Running the top-level handler in a child process, with its standard output sent to a pipe
// (blocking or not), to a pipe nobody reads, to /dev/full or to a file, under a file-size limit
// and with locale variables if asked.

#include <sys/resource.h>

#include <bdd/Config.hpp>
#include <bdd/Process.hpp>
#include <bdd/Tree.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bdd::coretest {

enum class StandardOutput {
  pipe,
  // A pipe of one page that its opener left non-blocking: writes beyond what it holds fail
  // with EAGAIN until the reader catches up.
  nonBlockingPipe,
  closedPipe,
  // A pipe whose reader reads up to the end of the first line and then closes it, as `head -1`.
  readerLeavesAfterFirstLine,
  deviceFull,
};

struct ChildOutcome {
  bool exited = false;  // false when a signal ended the child
  int status = -1;
  int signal = 0;  // the signal that ended it otherwise
  std::string out;
  std::string err;
};

// A whole run of `trees` through the runner and the exit step, as a test program's main does it.
void runToTheVerdict(const Forest& trees, const Process& process, Config start = defaultConfig());

// Variables set in the child's environment, on top of the test's own with LC_ALL, LC_CTYPE and
// LANG taken out (so that the machine's locale does not change what the child writes).
using Variables = std::vector<std::pair<std::string, std::string>>;

// How the child starts, beyond its standard output and its arguments.
struct ChildSetup {
  // Standard output goes to this file (opened for writing, made when missing) instead.
  std::optional<std::filesystem::path> outFile = std::nullopt;
  // The child's limit on the size of the files it writes (RLIMIT_FSIZE).
  std::optional<rlim_t> fileSizeLimit = std::nullopt;
  // SIGPIPE and SIGXFSZ are ignored when the child starts, as if its parent had ignored them;
  // otherwise they have their default action.
  bool startsIgnoringWriteSignals = false;
  Variables variables = {};
};

// Forks; the child calls runTopLevel with `arguments` as its argv and `main`, and exits with
// what it returns.
ChildOutcome runTopLevelInChild(void (*main)(const Process&), std::vector<std::string> arguments,
                                StandardOutput output = StandardOutput::pipe,
                                const ChildSetup& setup = {});

}  // namespace bdd::coretest
