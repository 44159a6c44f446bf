#pragma once
// Runs a program as a user would, in a child process with a chosen environment, folder, standard
// output and error, and file-size limit, and collects what it wrote and how it ended.

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace suite {

// Where the child's standard output goes.
enum class Output {
  captured,    // a pipe that is read to the end
  closedPipe,  // a pipe whose read end is closed before the child starts
  deviceFull,  // /dev/full: every write fails with "no space left"
};

// Where the child's standard error goes.
enum class ErrorOutput {
  captured,    // a pipe that is read to the end
  closed,      // no standard error at all, as after 2>&-
  closedPipe,  // a pipe whose read end is closed before the child starts
};

struct Launch {
  std::filesystem::path program;
  std::vector<std::string> arguments;              // without the program's name
  std::map<std::string, std::string> environment;  // the child's whole environment
  std::filesystem::path folder;                    // the child's current directory
  Output output = Output::captured;
  ErrorOutput errorOutput = ErrorOutput::captured;
  // When set, standard output (or standard error) goes to this file or device instead, opened
  // for writing and made when missing.
  std::optional<std::filesystem::path> outputFile = std::nullopt;
  std::optional<std::filesystem::path> errorFile = std::nullopt;
  // The child's limit on the size of the files it writes (RLIMIT_FSIZE), as `prlimit --fsize`.
  std::optional<rlim_t> fileSizeLimit = std::nullopt;
};

struct Outcome {
  int status = -1;  // exit status; -1 when the child did not exit normally
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output (captured mode only)
  std::string err;  // standard error
};

Outcome runChild(const Launch& launch);

}  // namespace suite
