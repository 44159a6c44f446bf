/*
 * Lets a test watch a whole run from outside, as a child process with arguments, environment and
 * streams of its own. The function given as `main` runs in that child under the top-level handler,
 * and can pass its trees to the verdict step, which throws when the run failed. Both argv and the
 * environment are built in the parent, before the fork.
 */
#include "ChildRun.hpp"

#include <bdd/TopLevel.hpp>
#include <bdd/bdd.hpp>
#include <string_view>

extern char** environ;

namespace bdd::coretest {
namespace {

// The test's own environment without what could make the child's run differ from machine to
// machine, with `variables` on top.
testsupport::Environment childEnvironment(const Variables& variables) {
  testsupport::Environment environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::size_t equals = text.find('=');
    if (equals != std::string_view::npos)
      environment.emplace(text.substr(0, equals), text.substr(equals + 1));
  }
  for (const char* name : {"BDD_OPTIONS", "LC_ALL", "LC_CTYPE", "LANG"})
    environment.erase(name);
  environment["HOME"] = "/nonexistent/home/of/bdd/core/tests";
  // Assigned last, so a test can set HOME or LC_ALL again in spite of the lines above.
  for (const auto& [name, value] : variables)
    environment[name] = value;
  return environment;
}

}  // namespace

void runToTheVerdict(const Forest& trees, const Process& process, Config start) {
  evaluateSummary(runSpec(
      std::move(start),
      [&trees](const BuilderEnvironment&) {
        return SpecResult{keepConfig, trees};
      },
      process));
}

ChildOutcome runTopLevelInChild(void (*main)(const Process&), std::vector<std::string> arguments,
                                ChildSetup setup, const Variables& variables) {
  // The pointers lead into the strings of `arguments`, which must not change from here on.
  std::vector<char*> argv;
  for (auto& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  setup.environment = childEnvironment(variables);
  return testsupport::runInChild(
      setup, [&] { return runTopLevel(static_cast<int>(arguments.size()), argv.data(), main); });
}

}  // namespace bdd::coretest
