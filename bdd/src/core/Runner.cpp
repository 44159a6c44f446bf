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

namespace bdd {
namespace {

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

// Settles the options; help and rejections end the run here, before any item runs.
Config settleOrExit(const Config& config, const Process& process) {
  Settled settled = settle(config, process.sources);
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

// The items a rerun is limited to, or none when every item runs.
std::optional<std::set<ItemPath>> rerunSelection(const Config& config, const Process& process) {
  if (!config.rerun)
    return std::nullopt;
  if (!config.failureReport) {
    warn(process.err, "warning: --rerun without --failure-report; running every item");
    return std::nullopt;
  }
  auto record = readFailureRecord(*config.failureReport);
  if (const auto* unusable = std::get_if<UnusableRecord>(&record)) {
    warn(process.err, unusable->warning);
    return std::nullopt;
  }
  auto& paths = std::get<std::vector<ItemPath>>(record);
  return std::set<ItemPath>(std::make_move_iterator(paths.begin()),
                            std::make_move_iterator(paths.end()));
}

std::uint64_t freshSeed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
}

bool colourWanted(ColorMode mode, const Process& process) {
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

}  // namespace

Summary runSpec(const Config& start, const Spec& spec, const Process& process) {
  const SpecResult built = spec(BuilderEnvironment{});
  const Config config = settleOrExit(built.modifier ? built.modifier(start) : start, process);

  std::optional<std::uint64_t> seed;
  if (config.randomize)
    seed = config.seed ? *config.seed : freshSeed();
  const detail::Plan plan = detail::makePlan(
      built.trees, detail::Selection{config.match, config.skip, rerunSelection(config, process)},
      seed);

  // A run asked for a failure record finishes and writes it even when standard output fails
  // mid-run (its reader gone, its disk full): the rest of the report is dropped, and that
  // failure passes on once the record is safe. Without a record nothing is lost by stopping.
  detail::DeferringSink deferring(process.out);
  OutputSink& reportOut = config.failureReport ? deferring : process.out;
  detail::TextReport report(reportOut, colourWanted(config.color, process));
  report.runStarted(detail::RunStarted{seed});
  const auto started = std::chrono::steady_clock::now();

  Summary summary;
  summary.results.reserve(plan.items.size());
  std::vector<std::size_t> failed;  // indices into summary.results
  std::size_t pending = 0;
  GroupAnnouncer groups(plan, report);
  detail::runItems(plan, config.jobs, [&](std::size_t index, Result result) {
    const detail::PlannedItem& planned = plan.items[index];
    groups.above(planned.group);
    const bool isFailure = result.isFailure();
    if (isFailure)
      failed.push_back(summary.results.size());
    if (result.isPending())
      ++pending;
    report.itemFinished(detail::ItemFinished{planned.item->requirement, planned.depth, *result,
                                             isFailure ? failed.size() : 0});
    summary.results.push_back(ItemResult{*planned.leaf, std::move(result)});
    return !(isFailure && config.failFast);
  });
  const auto elapsed = std::chrono::steady_clock::now() - started;

  // Results were handed on in plan order, so result i is planned item i.
  std::vector<std::vector<std::string_view>> failedPaths;
  failedPaths.reserve(failed.size());
  for (std::size_t index : failed)
    failedPaths.push_back(detail::pathOf(plan, plan.items[index]));

  // A record that cannot be written must not cost the user the report: it is printed first,
  // and the error passes on afterwards.
  std::exception_ptr recordError;
  if (config.failureReport) {
    std::vector<ItemPath> record;
    for (const auto& path : failedPaths)
      record.emplace_back(path.begin(), path.end());
    try {
      writeFailureRecord(*config.failureReport, record);
    } catch (const std::system_error&) {
      recordError = std::current_exception();
    }
  }

  std::vector<detail::FailedItem> failures;
  failures.reserve(failed.size());
  for (std::size_t i = 0; i < failed.size(); ++i) {
    const Item& item = *plan.items[failed[i]].item;
    const auto& status = summary.results[failed[i]].result->status;
    failures.push_back(
        detail::FailedItem{i + 1, failedPaths[i], item.location, std::get<Failure>(status)});
  }
  const bool failedOnEmpty = config.failOnEmpty && summary.results.empty();
  const bool failedOnFocused = config.failOnFocused && plan.anyFocused;
  const bool failedOnPending = config.failOnPending && pending > 0;
  summary.success = failed.empty() && !failedOnEmpty && !failedOnFocused && !failedOnPending;
  try {
    report.runFinished(
        detail::RunFinished{failures, std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed),
                            summary.results.size(), pending, failedOnEmpty, failedOnFocused,
                            failedOnPending, summary.success});
    reportOut.flush();
  } catch (const std::system_error&) {
    // A lost record outweighs a lost report: a reader that went away ends a run normally, and
    // must not hide that the record this run was asked for is missing.
    if (recordError)
      std::rethrow_exception(recordError);
    throw;
  }

  if (recordError)
    std::rethrow_exception(recordError);
  deferring.rethrowFailure();
  return summary;
}

}  // namespace bdd
