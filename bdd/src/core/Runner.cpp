#include <bdd/Exit.hpp>
#include <bdd/Options.hpp>
#include <bdd/Runner.hpp>
#include <chrono>
#include <exception>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "../record/FailureRecord.hpp"
#include "DeferringSink.hpp"
#include "Execution.hpp"
#include "Plan.hpp"
#include "TextReport.hpp"

// A run goes through its stages in this order, each a function below: settle the
// configuration, plan the items, execute them with the report following along, record the
// failures, decide the verdict; then the report closes and runSpec returns the summary.

namespace bdd {
namespace {

// Ends the text with exactly one added newline if it lacks one; empty text becomes a bare newline,
// and is tested first because back() needs a character. The flush gets the line out before the
// caller throws or goes on.
void writeLine(OutputSink& sink, std::string_view text) {
  sink.write(text);
  if (text.empty() || text.back() != '\n')
    sink.write("\n");
  sink.flush();
}

// A warning is advice on the side: when standard error cannot take it (closed, full, no reader
// left), the run goes on as if it had been read.
void warn(OutputSink& err, std::string_view text) {
  try {
    writeLine(err, text);
  } catch (const std::system_error&) {
    // Nothing else could be told of it either; the run's own verdict still holds.
  }
}

// Settle: the spec's modifier applied to `start`, then the option sources on top. Help and
// rejections end the run here, before any item runs.
Config settleConfig(const SpecResult& built, const Config& start, const Process& process) {
  Settled settled = settle(built.modifier ? built.modifier(start) : start, process.sources);
  if (const auto* help = std::get_if<HelpRequested>(&settled)) {
    writeLine(process.out, help->text);
    throw ExitRequest{0};
  }
  if (const auto* rejected = std::get_if<OptionsRejected>(&settled)) {
    writeLine(process.err, rejected->message);
    throw ExitRequest{1};
  }
  return std::get<Config>(std::move(settled));
}

std::uint64_t freshSeed() {
  // The device yields 32 bits a call, so two draws fill the upper and lower halves of the seed.
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
}

// The items a rerun is limited to, or none when every item runs. Settling refuses a rerun
// without a record to read, so a rerun always names one.
std::optional<std::set<ItemPath>> rerunSelection(const Config& config, const Process& process) {
  if (!config.rerun)
    return std::nullopt;
  auto record = readFailureRecord(*config.failureReport);
  if (const auto* unusable = std::get_if<UnusableRecord>(&record)) {
    warn(process.err, unusable->warning);
    return std::nullopt;
  }
  auto& paths = std::get<std::vector<ItemPath>>(record);
  return std::set<ItemPath>(std::make_move_iterator(paths.begin()),
                            std::make_move_iterator(paths.end()));
}

struct PlannedRun {
  std::optional<std::uint64_t> seed;  // set when the order is shuffled
  detail::Plan plan;
};

// Plan: the seed of a shuffle, the record a rerun is limited to, and the selected items in the
// order they run.
PlannedRun planRun(const Forest& trees, const Config& config, const Process& process) {
  std::optional<std::uint64_t> seed;
  if (config.randomize)
    seed = config.seed ? *config.seed : freshSeed();
  detail::Plan plan = detail::makePlan(
      trees, detail::Selection{config.match, config.skip, rerunSelection(config, process)}, seed);
  return PlannedRun{seed, std::move(plan)};
}

bool colorWanted(ColorMode mode, const Process& process) {
  switch (mode) {
    case ColorMode::always:
      return true;
    case ColorMode::never:
      return false;
    case ColorMode::automatic:
      break;
  }
  // A terminal that calls itself dumb shows escape sequences as they are.
  const auto& environment = process.sources.environment;
  return process.outIsTerminal && !(environment && environment("TERM") == "dumb");
}

// Announces the groups above an item that have not been announced yet, outermost first.
class GroupAnnouncer {
 public:
  GroupAnnouncer(const detail::Plan& plan, detail::Formatter& formatter)
      : plan_(plan), formatter_(formatter), announced_(plan.groups.size(), false) {}

  // The climb can stop at the first announced group, since announcing a group also announces
  // everything above it. With group 0 holding groups 1 and 2, an item in 1 gives the chain 1, 0,
  // announced as 0, 1; a later item in 2 adds only 2.
  void above(std::size_t group) {
    chain_.clear();
    for (; group != detail::noGroup && !announced_[group]; group = plan_.groups[group].parent) {
      chain_.push_back(group);
    }
    for (auto at = chain_.rbegin(); at != chain_.rend(); ++at) {
      announced_[*at] = true;
      const auto& planned = plan_.groups[*at];
      formatter_.groupStarted(detail::GroupStarted{*planned.label, planned.depth});
    }
  }

 private:
  const detail::Plan& plan_;
  detail::Formatter& formatter_;
  std::vector<bool> announced_;
  std::vector<std::size_t> chain_;
};

// What the items left behind. Results were handed on in plan order, so result i is planned
// item i.
struct Executed {
  std::vector<ItemResult> results;
  // Indices of the failed results, in the order the report numbered them: failure n is
  // failed[n - 1].
  std::vector<std::size_t> failed;
  std::size_t pending = 0;
  std::chrono::nanoseconds elapsed{};
};

// Execute: runs the planned items and reports each one, with the groups above it, as it is
// decided. With `failFast` the first failure is the last item reported.
Executed executeItems(const PlannedRun& planned, const Config& config, detail::Formatter& report) {
  const detail::Plan& plan = planned.plan;
  report.runStarted(detail::RunStarted{planned.seed});
  const auto started = std::chrono::steady_clock::now();

  Executed executed;
  executed.results.reserve(plan.items.size());
  GroupAnnouncer groups(plan, report);
  detail::runItems(plan, config.jobs, [&](std::size_t index, Result result) {
    const detail::PlannedItem& item = plan.items[index];
    groups.above(item.group);
    const bool isFailure = result.isFailure();
    if (isFailure)
      executed.failed.push_back(executed.results.size());
    if (result.isPending())
      ++executed.pending;
    report.itemFinished(detail::ItemFinished{item.item->requirement, item.depth, *result,
                                             isFailure ? executed.failed.size() : 0});
    executed.results.push_back(ItemResult{*item.leaf, std::move(result)});
    return !(isFailure && config.failFast);
  });
  executed.elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - started);
  return executed;
}

using FailedPaths = std::vector<std::vector<std::string_view>>;

// The path of each failed item, in the order of its number.
FailedPaths failedPaths(const detail::Plan& plan, const Executed& executed) {
  FailedPaths paths;
  paths.reserve(executed.failed.size());
  for (std::size_t index : executed.failed)
    paths.push_back(detail::pathOf(plan, plan.items[index]));
  return paths;
}

// Record: writes the failure record, when one was asked for. A record that cannot be written
// must not cost the user the report, so its error is handed back to pass on once the report is
// out.
std::exception_ptr recordFailures(const Config& config, const FailedPaths& paths) {
  if (!config.failureReport)
    return nullptr;
  std::vector<ItemPath> record;
  record.reserve(paths.size());
  for (const auto& path : paths)
    record.emplace_back(path.begin(), path.end());
  try {
    writeFailureRecord(*config.failureReport, record);
  } catch (const std::system_error&) {
    return std::current_exception();
  }
  return nullptr;
}

// Verdict: the one place where the fail-on rules are applied. A condition fails the run only
// when it was asked for and holds.
detail::Verdict decideVerdict(const Config& config, const detail::Plan& plan,
                              const Executed& executed) {
  detail::Verdict verdict;
  verdict.failedOnEmpty = config.failOnEmpty && executed.results.empty();
  verdict.failedOnFocused = config.failOnFocused && plan.anyFocused;
  verdict.failedOnPending = config.failOnPending && executed.pending > 0;
  verdict.success = executed.failed.empty() && !verdict.failedOnEmpty && !verdict.failedOnFocused &&
                    !verdict.failedOnPending;
  return verdict;
}

// Closes the report: the numbered failures, the counts and the verdict.
void closeReport(detail::Formatter& report, const detail::Plan& plan, const Executed& executed,
                 const FailedPaths& paths, const detail::Verdict& verdict) {
  std::vector<detail::FailedItem> failures;
  failures.reserve(executed.failed.size());
  for (std::size_t i = 0; i < executed.failed.size(); ++i) {
    const std::size_t index = executed.failed[i];
    failures.push_back(
        detail::FailedItem{i + 1, paths[i], plan.items[index].item->location,
                           std::get<Failure>(executed.results[index].result->status)});
  }
  report.runFinished(detail::RunFinished{failures, executed.elapsed, executed.results.size(),
                                         executed.pending, verdict});
}

}  // namespace

Summary runSpec(const Config& start, const Spec& spec, const Process& process) {
  const SpecResult built = spec(BuilderEnvironment{});
  const Config config = settleConfig(built, start, process);
  const PlannedRun planned = planRun(built.trees, config, process);

  // A run asked for a failure record finishes and writes it even when standard output fails
  // mid-run (its reader gone, its disk full): the rest of the report is dropped, and that
  // failure passes on once the record is safe. Without a record nothing is lost by stopping.
  detail::DeferringSink deferring(process.out);
  OutputSink& reportOut = config.failureReport ? deferring : process.out;
  detail::TextReport report(reportOut, colorWanted(config.color, process));

  Executed executed = executeItems(planned, config, report);
  const FailedPaths paths = failedPaths(planned.plan, executed);
  const std::exception_ptr recordError = recordFailures(config, paths);
  const detail::Verdict verdict = decideVerdict(config, planned.plan, executed);
  closeReport(report, planned.plan, executed, paths, verdict);
  reportOut.flush();

  // A lost record outweighs a lost report: a reader that went away ends a run normally, and
  // must not hide that the record this run was asked for is missing.
  if (recordError)
    std::rethrow_exception(recordError);
  deferring.rethrowFailure();
  return Summary{std::move(executed.results), verdict.success};
}

}  // namespace bdd
