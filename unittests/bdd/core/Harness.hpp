#pragma once
// Running trees in memory: a made-up process with string sinks, an empty environment and a
// fresh folder of its own as the current directory, so no option file of the machine applies.

#include <bdd/bdd.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ConfigPrinter.hpp"
#include "ScratchFolder.hpp"

namespace bdd::coretest {

using testsupport::ScratchFolder;

struct RunOutcome {
  Summary summary;
  std::string out;
  std::string err;
};

// How a run that was expected to end the process early ended.
struct ExitOutcome {
  std::optional<int> status;  // the requested exit status; none when the run returned
  std::string out;
  std::string err;
  int outFlushes = 0;  // how often standard output was flushed
};

struct RunOptions {
  Config start = defaultConfig();
  std::vector<std::string> arguments;
  bool outIsTerminal = false;
};

class Harness {
 public:
  RunOutcome run(const Forest& trees, const RunOptions& options = {}) const;
  RunOutcome run(const Forest& trees, const Config& start) const {
    return run(trees, RunOptions{start, {}, false});
  }
  RunOutcome run(const Spec& spec, const RunOptions& options = {}) const;
  // Runs `trees` with `arguments` on the command line, catching a request to end the process.
  ExitOutcome runToExit(const Forest& trees, std::vector<std::string> arguments) const;
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  Process processFor(const RunOptions& options, OutputSink& out, OutputSink& err) const;
  ScratchFolder folder_{"bdd-core-tests"};
};

// The report with its elapsed time replaced by "<elapsed>", for comparing whole reports.
std::string withoutTimes(const std::string& report);

// An item whose body returns `result` as it is, located at line `line` of "spec/example.cpp".
Tree itemReturning(std::string requirement, Result result, std::uint32_t line = 1);

// A failure result of a mismatch, located at line `line` of "spec/example.cpp".
Result mismatchAt(std::uint32_t line, std::string expected, std::string actual);

// The requirements of the items that ran, in order.
std::vector<std::string> requirementsRun(const Summary& summary);

}  // namespace bdd::coretest
