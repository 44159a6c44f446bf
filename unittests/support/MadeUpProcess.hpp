#pragma once
// A process for a run in memory: its sinks are the test's, its environment holds the variables
// the test names and no other, and its current directory is a folder the test chose, so that no
// option file or variable of the machine's user applies.

#include <bdd/Options.hpp>
#include <bdd/Process.hpp>
#include <bdd/Sink.hpp>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessSetup {
  // The current directory: where "./.bdd" is looked for and relative file names are taken from.
  std::filesystem::path folder;
  std::vector<std::string> arguments = {};  // without the program's name
  std::map<std::string, std::string> environment = {};
  bool outIsTerminal = false;
  std::string programName = "tests";
};

// The option sources such a process hands to settling.
bdd::OptionSources madeUpSources(const ProcessSetup& setup);

// The process itself, writing to `out` and `err`, which must outlive it.
bdd::Process madeUpProcess(const ProcessSetup& setup, bdd::OutputSink& out, bdd::OutputSink& err);

}  // namespace testsupport
