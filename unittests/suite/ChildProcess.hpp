#pragma once
// Runs a program as a user would, in a child process with a chosen environment, folder and
// standard output, and collects what it wrote and how it ended.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace suite {

// Where the child's standard output goes.
enum class Output {
  captured,    // a pipe that is read to the end
  closedPipe,  // a pipe whose read end is closed before the child starts
  deviceFull,  // /dev/full: every write fails with "no space left"
};

struct Launch {
  std::filesystem::path program;
  std::vector<std::string> arguments;              // without the program's name
  std::map<std::string, std::string> environment;  // the child's whole environment
  std::filesystem::path folder;                    // the child's current directory
  Output output = Output::captured;
};

struct Outcome {
  int status = -1;  // exit status; -1 when the child did not exit normally
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output (captured mode only)
  std::string err;  // standard error
};

Outcome runChild(const Launch& launch);

}  // namespace suite
