#pragma once
// Running code or a program in a child process with a chosen standard output and error,
// environment, folder, file-size limit and write signals, and collecting what it wrote and how
// it ended. Every test that forks goes through here.

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Where the child's standard output goes.
enum class Output {
  captured,  // a pipe that is read to the end
  // A pipe of one page that its opener left non-blocking: writes beyond what it holds fail with
  // EAGAIN until the reader catches up. Read to the end.
  nonBlockingPipe,
  closedPipe,  // a pipe whose read end is closed before the child starts
  // A pipe whose reader reads up to the end of the first line and then closes it, as `head -1`.
  readerLeavesAfterFirstLine,
};

// Where the child's standard error goes.
enum class ErrorOutput {
  captured,    // a pipe that is read to the end
  closed,      // no standard error at all, as after 2>&-
  closedPipe,  // a pipe whose read end is closed before the child starts
};

using Environment = std::map<std::string, std::string>;

struct ChildSetup {
  Output output = Output::captured;
  ErrorOutput errorOutput = ErrorOutput::captured;
  // When set, standard output (or standard error) goes to this file or device instead, opened
  // for writing, emptied, and made when missing. A full device of the test's own (made with
  // makeCharacterDevice) stands for /dev/full.
  std::optional<std::filesystem::path> outputFile = std::nullopt;
  std::optional<std::filesystem::path> errorFile = std::nullopt;
  // The child's whole environment.
  Environment environment = {};
  // The child's current directory; the test's own when unset.
  std::optional<std::filesystem::path> folder = std::nullopt;
  // The child's limit on the size of the files it writes (RLIMIT_FSIZE), as `prlimit --fsize`.
  std::optional<rlim_t> fileSizeLimit = std::nullopt;
  // SIGPIPE and SIGXFSZ are ignored when the child starts, as if its parent had ignored them;
  // otherwise they have their default action, as from a shell.
  bool startsIgnoringWriteSignals = false;
};

struct ChildOutcome {
  bool exited = false;  // false when a signal ended the child
  int status = -1;      // exit status when it exited
  int signal = 0;       // the signal that ended it otherwise
  std::string out;      // standard output, when it is a pipe that is read
  std::string err;      // standard error, when it is a pipe that is read
};

// Forks; the child, once set up, calls `body` and exits with what it returns (126 when its
// streams or folder cannot be set up, 125 when its limit cannot). A crashed child leaves no core
// file behind. Everything `body` uses must be made before the call: the child may only call
// async-signal-safe functions until it runs `body`.
ChildOutcome runInChild(const ChildSetup& setup, const std::function<int()>& body);

// Runs `program` with `arguments` (without the program's name) as a user would start it; 127
// when it cannot be started.
ChildOutcome runProgram(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments, const ChildSetup& setup);

}  // namespace testsupport
