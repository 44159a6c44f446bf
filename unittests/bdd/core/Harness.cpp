/*
 * Runs a spec, or a ready-made forest, in memory and returns what it wrote to two string sinks.
 * The forest overload of run wraps its trees in a spec and passes it to the spec overload, which
 * builds its process through processFor, as runToExit does. The free functions supply items and
 * results at places in an invented source file, and reduce reports and summaries to values a test
 * can compare.
 */
#include "Harness.hpp"

#include <regex>

#include "MadeUpProcess.hpp"

namespace bdd::coretest {

RunOutcome Harness::run(const Forest& trees, const RunOptions& options) const {
  return run([trees](const BuilderEnvironment&) { return SpecResult{keepConfig, trees}; }, options);
}

Process Harness::processFor(const RunOptions& options, OutputSink& out, OutputSink& err) const {
  return testsupport::madeUpProcess({.folder = folder_.path(),
                                     .arguments = options.arguments,
                                     .outIsTerminal = options.outIsTerminal},
                                    out, err);
}

RunOutcome Harness::run(const Spec& spec, const RunOptions& options) const {
  StringSink out;
  StringSink err;
  // An ExitRequest is not caught here and reaches the test; runToExit is the variant that turns it
  // into a value.
  Summary summary = runSpec(options.start, spec, processFor(options, out, err));
  return RunOutcome{std::move(summary), out.text(), err.text()};
}

ExitOutcome Harness::runToExit(const Forest& trees, std::vector<std::string> arguments) const {
  StringSink out;
  StringSink err;
  const RunOptions options{defaultConfig(), std::move(arguments), false};
  // Stays empty when runSpec returns, so a normal return differs from a request to exit with
  // status 0.
  std::optional<int> status;
  try {
    runSpec(
        options.start,
        [&trees](const BuilderEnvironment&) {
          return SpecResult{keepConfig, trees};
        },
        processFor(options, out, err));
  } catch (const ExitRequest& request) {
    status = request.status;
  }
  return ExitOutcome{status, out.text(), err.text(), out.flushes()};
}

std::string withoutTimes(const std::string& report) {
  // Static, so the pattern is compiled once and shared by later calls.
  static const std::regex elapsed("Finished in [0-9]+\\.[0-9]+ seconds");
  return std::regex_replace(report, elapsed, "Finished in <elapsed> seconds");
}

Tree itemReturning(std::string requirement, Result result, std::uint32_t line) {
  return Tree::leaf(
      Item{std::move(requirement),
           SourceLocation{"spec/example.cpp", line, 3},
           std::nullopt,
           false,
           {},
           [result](const RunParameters&, const AroundHook&, const ProgressCallback&) {
             return result;
           }});
}

// Column 9, against column 3 in itemReturning, lets a report show which of the two locations it
// used.
Result mismatchAt(std::uint32_t line, std::string expected, std::string actual) {
  return Result(
      ResultRecord{{},
                   Failure{SourceLocation{"spec/example.cpp", line, 9},
                           Mismatch{std::nullopt, std::move(expected), std::move(actual)}}});
}

std::vector<std::string> requirementsRun(const Summary& summary) {
  std::vector<std::string> requirements;
  for (const auto& result : summary.results) {
    requirements.push_back(result.leaf.asItem()->requirement);
  }
  return requirements;
}

}  // namespace bdd::coretest
