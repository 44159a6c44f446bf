// The entry of vesk-tests: joins the two specification groups into the suite's one tree, runs it
// under the framework's default configuration, and ends with the run's verdict as exit status.
#include <bdd/bdd.hpp>

#include "semanticcheck.hpp"
#include "syntaxcheck.hpp"

namespace Main {
namespace {
// Each group module's tree opens with a group of its own label; the entry's group of the same
// label sits above it, so every item stands two groups deep. Built before main starts, through
// the modules' accessors, so the order in which modules are initialised does not matter.
const bdd::Forest suite = {
    bdd::describe("Evaluation", semanticcheck::tree()),
    bdd::describe("Parser", syntaxcheck::tree()),
};
}  // namespace

bdd::SpecResult spec(const bdd::BuilderEnvironment&) {
  return {bdd::keepConfig, suite};
}

// Returns normally only when the run succeeded; otherwise the exit step's request to end the
// process travels up to the top-level handler.
void main(const bdd::Process& process) {
  bdd::evaluateSummary(bdd::runSpec(bdd::defaultConfig(), spec, process));
}
}  // namespace Main

int main(int argc, char** argv) {
  return bdd::runTopLevel(argc, argv, Main::main);
}
