// The runner over small in-memory trees: what runs, in which order, and what the summary says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>
#include <variant>

#include "FailureRecord.hpp"
#include "Harness.hpp"
#include "MadeUpProcess.hpp"

namespace bdd::coretest {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

using Requirements = std::vector<std::string>;

// An item that records its requirement in `log` when it runs and passes.
Tree logged(const std::string& requirement, std::vector<std::string>& log) {
  // The body holds `log` by reference and `requirement` by copy, so the vector must outlive each
  // tree built here, while the string passed in need not.
  return it(requirement, [&log, requirement] { log.push_back(requirement); });
}

// The body compares an actual false with an expected true. It writes to no log, so a failing item
// shows up only in the summary and the printed report.
Tree failing(const std::string& requirement) {
  return it(requirement, [] { shouldBe(false, true); });
}

TEST(RunnerTest, RunsTheSpecOnceAndEveryItemInTreeOrder) {
  std::vector<std::string> log;
  // Group B stands between two items of A, so the expected order a1, b1, a2, top shows that a
  // nested group runs at its own place among its siblings, not before or after them.
  const Forest trees = {
      describe("A", {logged("a1", log), describe("B", {logged("b1", log)}), logged("a2", log)}),
      logged("top", log)};
  int specCalls = 0;
  // This form of `run` takes the spec as a callback, which lets the test count how often the spec
  // is evaluated.
  const RunOutcome run = Harness().run([&](const BuilderEnvironment&) {
    ++specCalls;
    return SpecResult{keepConfig, trees};
  });
  EXPECT_EQ(specCalls, 1);
  EXPECT_EQ(log, (Requirements{"a1", "b1", "a2", "top"}));
  // The log is filled by the bodies and the summary by the runner; comparing the two ties the
  // order of the results to the order of execution.
  EXPECT_EQ(requirementsRun(run.summary), log);
  EXPECT_TRUE(run.summary.success);
  // The summary holds the spec's own leaves, and every pass is the one shared success result.
  EXPECT_TRUE(run.summary.results[0].leaf.sharesNodeWith(trees[0].asGroup()->children()[0]));
  for (const auto& result : run.summary.results) {
    EXPECT_TRUE(result.result.sharesRecordWith(Result::success()));
  }
}

TEST(RunnerTest, AppliesTheSpecsModifierToTheStartingConfiguration) {
  std::vector<std::string> log;
  // The failing item stands first, so an empty log at the end proves that the `failFast` set by
  // the modifier was in force for this run.
  const Forest trees = {failing("fails"), logged("after", log)};
  Config seen;
  const RunOutcome run = Harness().run([&](const BuilderEnvironment&) {
    return SpecResult{[&](const Config& given) {
                        seen = given;
                        // The modifier receives a const configuration and returns a changed copy;
                        // what it returns is what the run obeys.
                        Config changed = given;
                        changed.failFast = true;
                        return changed;
                      },
                      trees};
  });
  // No starting configuration is passed to this run, so the modifier must have been given the
  // default one.
  EXPECT_EQ(seen, defaultConfig());
  EXPECT_EQ(requirementsRun(run.summary), (Requirements{"fails"}));
  EXPECT_TRUE(log.empty());
}

TEST(RunnerTest, FailuresOfEveryKindStayInTheirItems) {
  // A type unrelated to std::exception, so a handler for standard exceptions alone would let it
  // escape from the item.
  struct NotAStandardError {};
  const Forest trees = {
      it("throws a standard error", [] { throw std::runtime_error("boom"); }),
      it("throws something else", [] { throw NotAStandardError{}; }),
      it("throws an int", [] { throw 42; }),
      it("asks for an exit", [] { throw ExitRequest{3}; }),
      failing("fails an expectation"),
      it("passes", [] {}),
  };
  const RunOutcome run = Harness().run(trees);
  // This has to be an assertion that ends the test, because the checks below index the results up
  // to 5.
  ASSERT_EQ(run.summary.results.size(), 6u);
  // Indices 0 to 4 are the items that throw or fail an expectation; index 5 is the passing one.
  // Its success also shows that an item asking for an exit does not end the run.
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(run.summary.results[i].result.isFailure());
  }
  EXPECT_TRUE(run.summary.results[5].result.isSuccess());
  EXPECT_FALSE(run.summary.success);
  EXPECT_THAT(run.out, HasSubstr("raised std::runtime_error: boom"));
  // The line break directly after the type name pins that nothing follows it: a thrown value that
  // is not a standard exception has no message to print.
  EXPECT_THAT(run.out, HasSubstr("raised int\n"));
  EXPECT_THAT(run.out, HasSubstr("raised bdd::ExitRequest\n"));
  EXPECT_THAT(run.out, HasSubstr("6 items, 5 failures"));
}

TEST(RunnerTest, PendingItemsDoNotFailTheRun) {
  const Forest trees = {it("waits", [] { pending(); }),
                        it("waits for a reason", [] { pending("the parser comes first"); })};
  const RunOutcome run = Harness().run(trees);
  ASSERT_EQ(run.summary.results.size(), 2u);
  EXPECT_TRUE(run.summary.results[0].result.isPending());
  // std::get throws if the status holds another alternative, so a result that is not pending fails
  // the test here instead of giving a wrong reason.
  const auto& withReason = std::get<Pending>(run.summary.results[1].result->status);
  EXPECT_EQ(withReason.reason, "the parser comes first");
  EXPECT_TRUE(run.summary.success);
}

TEST(RunnerTest, WhenAnyItemIsFocusedOnlyFocusedItemsRun) {
  std::vector<std::string> log;
  // The trees cover a focused item, a plain item beside it, a group with no focused item and a
  // focused group. Focusing F reaches both items inside it, although neither is marked itself.
  const Forest trees = {logged("plain", log), focus(logged("focused", log)),
                        describe("G", {logged("plain in G", log)}),
                        focus(describe("F", {logged("f1", log), logged("f2", log)}))};
  const RunOutcome run = Harness().run(trees);
  EXPECT_EQ(log, (Requirements{"focused", "f1", "f2"}));
  EXPECT_TRUE(run.summary.success);
  EXPECT_THAT(run.out, Not(HasSubstr("G\n")));  // no group without items
}

TEST(RunnerTest, FailOnConditionsTurnIntoAFailedRun) {
  struct Case {
    const char* name;
    Forest trees;
    bool empty, focused, pending;
    bool success;
  };
  const Tree passes = it("passes", [] {});
  const Tree waits = it("waits", [] { pending(); });
  // Each of the three conditions is tried asked for and met, asked for and not met, and not asked
  // for. For example, one passing focused item gives success when `focused` is false and a failed
  // run when it is true, with no item failing in either case.
  const std::vector<Case> cases{
      {"nothing asked, nothing ran", {}, false, false, false, true},
      {"empty asked, nothing ran", {}, true, false, false, false},
      {"empty asked, an item ran", {passes}, true, false, false, true},
      {"focused asked, none focused", {passes}, false, true, false, true},
      {"focused asked, one focused", {focus(passes)}, false, true, false, false},
      {"focused not asked, one focused", {focus(passes)}, false, false, false, true},
      {"pending asked, none pending", {passes}, false, false, true, true},
      {"pending asked, one pending", {passes, waits}, false, false, true, false},
      {"pending not asked, one pending", {waits}, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh configuration for each row keeps the flags of one row from reaching the next.
    Config start;
    start.failOnEmpty = c.empty;
    start.failOnFocused = c.focused;
    start.failOnPending = c.pending;
    EXPECT_EQ(Harness().run(c.trees, start).summary.success, c.success);
  }
}

TEST(RunnerTest, FailFastStopsAfterTheFirstFailure) {
  std::vector<std::string> log;
  // The failure comes second, with a3 after it in the same group and b1 in a later group, so the
  // run has to stop both within the group and across groups.
  const Forest trees = {describe("A", {logged("a1", log), failing("a2"), logged("a3", log)}),
                        describe("B", {logged("b1", log)})};
  Config start;
  start.failFast = true;
  const RunOutcome run = Harness().run(trees, start);
  EXPECT_EQ(requirementsRun(run.summary), (Requirements{"a1", "a2"}));
  // a2 ran as well, as the summary shows, but a failing item leaves nothing in the log.
  EXPECT_EQ(log, (Requirements{"a1"}));
  EXPECT_FALSE(run.summary.success);
  EXPECT_THAT(run.out, Not(HasSubstr("a3")));
  EXPECT_THAT(run.out, Not(HasSubstr("B\n")));
  // The totals count the items that ran, a1 and a2, not the four that were declared.
  EXPECT_THAT(run.out, HasSubstr("2 items, 1 failure\n"));
}

// The first letter of each requirement names its group, which the shuffle test below relies on to
// tell the groups apart. The ten bodies refer to the caller's `log`, so it must stay alive as long
// as the trees.
Forest twoGroupsOfFive(std::vector<std::string>& log) {
  std::vector<Tree> a;
  std::vector<Tree> b;
  for (int i = 0; i < 5; ++i) {
    a.push_back(logged("a" + std::to_string(i), log));
    b.push_back(logged("b" + std::to_string(i), log));
  }
  return {describe("A", Forest(a)), describe("B", Forest(b))};
}

TEST(RunnerTest, ASeedRepeatsItsOrderAndShufflesWithinGroups) {
  std::vector<std::string> log;
  const Forest trees = twoGroupsOfFive(log);
  // Each call runs the same trees from a new configuration, so the seed is the only thing that
  // differs between two calls.
  auto orderFor = [&](std::uint64_t seed) {
    Config start;
    start.randomize = true;
    start.seed = seed;
    return requirementsRun(Harness().run(trees, start).summary);
  };
  const Requirements first = orderFor(7);
  EXPECT_EQ(orderFor(7), first);
  // With fixed seeds this is no gamble: 7 and 8 give the same two orders each time the test runs.
  // A change to the shuffle could make them coincide, and then other seeds would be needed here.
  EXPECT_NE(orderFor(8), first);
  // The last run uses the default configuration, which keeps tree order, so this checks that the
  // seeded order really was shuffled.
  EXPECT_NE(first, requirementsRun(Harness().run(trees).summary));
  // Every item once, and the items of a group together.
  Requirements sorted = first;
  // Sorting removes the effect of the shuffle. Equality with the ten names then rules out an item
  // that was lost or run twice.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (Requirements{"a0", "a1", "a2", "a3", "a4", "b0", "b1", "b2", "b3", "b4"}));
  const auto groupOf = [](const std::string& requirement) {
    return requirement[0];
  };
  // Positions 1 to 4 are compared with position 0, and 6 to 9 with position 5. Either group may
  // come first; the check asks only that the groups do not mix.
  for (std::size_t i = 1; i < 5; ++i)
    EXPECT_EQ(groupOf(first[i]), groupOf(first[0]));
  for (std::size_t i = 6; i < 10; ++i)
    EXPECT_EQ(groupOf(first[i]), groupOf(first[5]));
}

TEST(RunnerTest, AShuffleWithoutSeedPrintsOneThatRepeatsIt) {
  std::vector<std::string> log;
  const Forest trees = twoGroupsOfFive(log);
  Config start;
  start.randomize = true;
  const RunOutcome unseeded = Harness().run(trees, start);
  const std::string opening = "Order shuffled with --seed ";
  // The extraction below cuts at the length of this opening, so the test must end here if the
  // output starts differently.
  ASSERT_THAT(unseeded.out, StartsWith(opening));
  // The seed is the text between the opening and the first line break. The opening is 27
  // characters long, so for a seed printed as 42 the break is at index 29 and the cut is 29 - 27 =
  // 2 characters.
  const std::string seed =
      unseeded.out.substr(opening.size(), unseeded.out.find('\n') - opening.size());
  // The tests pass seeds as 64-bit unsigned values, so the text is read with stoull; a narrower
  // conversion could throw on a large seed. Text without digits makes stoull throw, which also
  // fails the test.
  start.seed = std::stoull(seed);
  EXPECT_EQ(requirementsRun(Harness().run(trees, start).summary),
            requirementsRun(unseeded.summary));
}

TEST(RunnerTest, MatchAndSkipSelectByPath) {
  struct Case {
    const char* name;
    std::vector<std::string> match;
    std::vector<std::string> skip;
    Requirements run;
  };
  // A pattern needs to cover only part of a path and may reach across the slash between two
  // labels: "Model/Eval" selects the item under Model and Evaluation. Several match patterns widen
  // the choice, and skip then removes from it: "Model" keeps parses, prints and evaluates, and
  // skipping "prints" leaves two.
  const std::vector<Case> cases{
      {"everything", {}, {}, {"parses", "prints", "evaluates", "alone"}},
      {"a group label", {"Parser"}, {}, {"parses", "prints"}},
      {"across labels", {"Model/Eval"}, {}, {"evaluates"}},
      {"a requirement", {"prints"}, {}, {"prints"}},
      {"either of two", {"parses", "alone"}, {}, {"parses", "alone"}},
      {"skip a group", {}, {"Parser"}, {"evaluates", "alone"}},
      {"match then skip", {"Model"}, {"prints"}, {"parses", "evaluates"}},
      {"no match", {"nothing like it"}, {}, {}},
      {"case matters", {"parser"}, {}, {}},
  };
  std::vector<std::string> log;
  const Forest trees = {
      describe("Model", {describe("Parser", {logged("parses", log), logged("prints", log)}),
                         describe("Evaluation", {logged("evaluates", log)})}),
      logged("alone", log)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config start;
    start.match = c.match;
    start.skip = c.skip;
    // The cases are compared through the summary, because the log is shared by all rows and keeps
    // growing.
    EXPECT_EQ(requirementsRun(Harness().run(trees, start).summary), c.run);
  }
}

TEST(RunnerTest, OptionsOnTheCommandLineApply) {
  std::vector<std::string> log;
  const Forest trees = {logged("first", log), logged("second", log)};
  const RunOutcome run =
      Harness().run(trees, RunOptions{defaultConfig(), {"--match", "second"}, false});
  // The starting configuration is the default, so the selection can only have come from the
  // `--match` argument.
  EXPECT_EQ(log, (Requirements{"second"}));
  EXPECT_THAT(run.out, HasSubstr("1 item, 0 failures"));
}

TEST(RunnerTest, HelpEndsTheRunWithZeroBeforeAnyItem) {
  std::vector<std::string> log;
  // Here the run is expected to end through an exit status instead of a summary, so the harness
  // hands back the status and what went to each stream.
  const ExitOutcome run = Harness().runToExit({logged("never", log)}, {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_THAT(run.out, HasSubstr("--match"));
  EXPECT_EQ(run.out.back(), '\n');
  // The help text has to be flushed before the run ends, not merely written.
  EXPECT_GE(run.outFlushes, 1);
  EXPECT_EQ(run.err, "");
}

TEST(RunnerTest, RejectedOptionsEndTheRunWithOneBeforeAnyItem) {
  std::vector<std::string> log;
  // The mirror image of the help case: the message goes to the error stream, standard output stays
  // empty and the status is 1.
  const ExitOutcome run = Harness().runToExit({logged("never", log)}, {"--no-such-option"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("--no-such-option"));
  EXPECT_EQ(run.err.back(), '\n');
}

TEST(RunnerTest, ARerunRunsOnlyTheRecordedFailures) {
  std::vector<std::string> log;
  // The item reads this flag through a reference each time it runs, so setting it between runs
  // changes the outcome without rebuilding the trees.
  std::atomic<bool> fixed = false;
  const Forest trees = {
      describe("G", {logged("passes", log),
                     it("fails until fixed", [&] { shouldBe(fixed.load(), true); })}),
      failing("always fails")};
  // One harness serves all three runs, because the record lies in its folder and each rerun reads
  // what the run before it wrote.
  const Harness harness;
  Config start;
  start.failureReport = harness.folder() / "failures";
  const RunOutcome first = harness.run(trees, start);
  EXPECT_FALSE(first.summary.success);
  EXPECT_EQ(log, (Requirements{"passes"}));

  // The path in `failureReport` stays the same, so it names both the record to read and the record
  // to write.
  start.rerun = true;
  fixed = true;
  const RunOutcome second = harness.run(trees, start);
  EXPECT_EQ(requirementsRun(second.summary), (Requirements{"fails until fixed", "always fails"}));
  // The log still has its single entry from the first run, which shows that the item that had
  // passed was not run again.
  EXPECT_EQ(log, (Requirements{"passes"}));
  EXPECT_EQ(second.err, "");

  // The rerun recorded only what still fails.
  const RunOutcome third = harness.run(trees, start);
  // The second run read two failures and replaced them with one, since the fixed item passed
  // there; the third run therefore has one item left.
  EXPECT_EQ(requirementsRun(third.summary), (Requirements{"always fails"}));
}

TEST(RunnerTest, AnUnusableRecordRunsEverythingWithAWarning) {
  std::vector<std::string> log;
  const Forest trees = {logged("first", log), logged("second", log)};
  const Harness harness;
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // none: no file at all
  };
  const std::vector<Case> cases{{"missing", std::nullopt},
                                {"corrupt", std::string("\x01\x02 this is not a record\n\"")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trees refer to this one log, so it is emptied before each case to compare only the
    // current run.
    log.clear();
    Config start;
    // Each case has its own file name, so a record written at the end of one run cannot be taken
    // for the input of the next.
    start.failureReport = harness.folder() / (std::string("record-") + c.name);
    start.rerun = true;
    // The stream is a temporary that closes at the end of the statement, so the contents are in
    // the file before the run reads it.
    if (c.contents)
      std::ofstream(*start.failureReport, std::ios::binary) << *c.contents;
    const RunOutcome run = harness.run(trees, start);
    EXPECT_EQ(log, (Requirements{"first", "second"}));
    // The wording of the warning is left open; only its presence and its closing line break are
    // fixed.
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.back(), '\n');
  }
}

TEST(RunnerTest, ARecordThatCannotBeWrittenFailsAfterTheReport) {
  const Harness harness;
  Config start;
  // The parent folder does not exist, and the run is expected to report that as an error instead
  // of creating it.
  start.failureReport = harness.folder() / "no such folder" / "failures";
  // The test owns the sinks and calls `runSpec` directly, because a run that throws returns no
  // outcome to read the output from.
  StringSink out;
  StringSink err;
  const Process process = testsupport::madeUpProcess({.folder = harness.folder()}, out, err);
  const Forest trees = {failing("fails")};
  EXPECT_THROW(runSpec(
                   start,
                   [&](const BuilderEnvironment&) {
                     return SpecResult{keepConfig, trees};
                   },
                   process),
               std::system_error);
  // The totals are already in the output although the call threw, so the report was written before
  // the record was attempted.
  EXPECT_THAT(out.text(), HasSubstr("1 item, 1 failure\n"));
}

// A sink that takes its first `kept` writes (none by default) and then fails with `error` on
// every call, as a closed, full or abandoned standard stream does, or one whose reader leaves
// mid-run.
class FailingSink final : public OutputSink {
 public:
  explicit FailingSink(int error, int kept = 0) : error_(error), kept_(kept) {}
  void write(std::string_view bytes) override {
    // `fail` throws, so the decrement below is not reached at zero and the count cannot become
    // negative.
    if (kept_ == 0)
      fail();
    --kept_;
    text_.append(bytes);
  }
  // A flush uses up none of the kept writes; it succeeds while some are left and fails once they
  // are spent.
  void flush() override {
    if (kept_ == 0)
      fail();
  }
  // Counts the failed calls, writes and flushes together; calls that succeeded are not included.
  int attempts() const { return attempts_; }
  const std::string& text() const { return text_; }

 private:
  // The count is raised before the throw, so a caller that swallows the exception still leaves a
  // trace. The generic category keeps the errno value readable through the exception's code.
  void fail() {
    ++attempts_;
    throw std::system_error(error_, std::generic_category(), "cannot write to the stream");
  }
  int error_;
  int kept_;
  int attempts_ = 0;
  std::string text_;
};

// The returned spec holds its own copy of the trees, so a caller may pass a temporary, as the
// tests with a single passing item do.
Spec specOf(const Forest& trees) {
  return [trees](const BuilderEnvironment&) {
    return SpecResult{keepConfig, trees};
  };
}

TEST(RunnerTest, AWarningThatCannotBeWrittenStopsNothing) {
  for (const int error : {EBADF, ENOSPC, EPIPE}) {
    SCOPED_TRACE(std::generic_category().message(error));
    std::vector<std::string> log;
    const Forest trees = {logged("first", log), logged("second", log)};
    const Harness harness;
    Config start;
    // No file of this name exists in the new folder, so asking for a rerun produces a warning,
    // which then meets a sink that fails from its first write.
    start.failureReport = harness.folder() / "missing-record";
    start.rerun = true;
    StringSink out;
    FailingSink err(error);
    const Summary summary = runSpec(
        start, specOf(trees), testsupport::madeUpProcess({.folder = harness.folder()}, out, err));
    EXPECT_GE(err.attempts(), 1);  // the warning that the record is missing was tried
    EXPECT_TRUE(summary.success);
    EXPECT_EQ(log, (Requirements{"first", "second"}));
    EXPECT_THAT(out.text(), HasSubstr("2 items, 0 failures\n"));
    // The run started without a record but still writes one, at the same path, after the failed
    // warning.
    EXPECT_TRUE(std::filesystem::is_regular_file(*start.failureReport));
  }
}

// A rerun reads the record it is named; one that names none is refused while the options are
// settled, whoever asked for it, so the run ends with 1 before it plans or runs any item.
TEST(RunnerTest, ARerunWithoutARecordEndsTheRunBeforeAnyItem) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool inStart;
    bool byModifier;
  };
  const Case cases[] = {
      {"on the command line", {"--rerun"}, false, false},
      {"in the starting configuration", {}, true, false},
      {"by the spec's modifier", {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    const Forest trees = {logged("never", log)};
    const Harness harness;
    Config start;
    // Each case sets just one of the three sources: the argument list, this flag or the modifier.
    start.rerun = c.inStart;
    const bool byModifier = c.byModifier;
    const Spec spec = [&](const BuilderEnvironment&) {
      return SpecResult{[byModifier](const Config& config) {
                          Config modified = config;
                          // The modifier only adds the request. With a plain assignment, the row
                          // that sets `rerun` in the starting configuration would have it cleared
                          // again, because `byModifier` is false there.
                          modified.rerun = modified.rerun || byModifier;
                          return modified;
                        },
                        trees};
    };
    StringSink out;
    StringSink err;
    const Process process = testsupport::madeUpProcess(
        {.folder = harness.folder(), .arguments = c.arguments}, out, err);
    // Stays empty if `runSpec` returns normally, and an empty optional is not equal to 1, so a run
    // that is not refused fails the check below.
    std::optional<int> status;
    try {
      runSpec(start, spec, process);
    } catch (const ExitRequest& request) {
      status = request.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(out.text(), "");
    EXPECT_THAT(err.text(), HasSubstr("--rerun needs the failure record"));
  }
}

// Standard output that takes the report and fails when it is flushed at the end, as a pipe
// whose reader has gone does.
class ReaderGoneSink final : public OutputSink {
 public:
  // The report is accepted and dropped, so the error can arise only from a flush.
  void write(std::string_view) override {}
  void flush() override {
    throw std::system_error(EPIPE, std::generic_category(), "cannot write to standard output");
  }
};

// A reader that has gone ends a run normally, unless the record the run was asked for is lost:
// that outweighs it.
TEST(RunnerTest, ALostRecordOutweighsAReportWhoseReaderHasGone) {
  // Standard output fails in both rounds; only the path of the record differs, so the exception
  // that comes out shows which of the two errors wins.
  for (const bool recordLost : {true, false}) {
    SCOPED_TRACE(recordLost ? "record lost" : "record written");
    const Harness harness;
    Config start;
    start.failureReport = recordLost ? harness.folder() / "no such folder" / "failures"
                                     : harness.folder() / "failures";
    ReaderGoneSink out;
    StringSink err;
    try {
      runSpec(start, specOf({it("passes", [] {})}),
              testsupport::madeUpProcess({.folder = harness.folder()}, out, err));
      // Reached only when `runSpec` returns, which is wrong in both rounds: even with the record
      // written, the broken pipe must reach the caller.
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::system_error& error) {
      if (recordLost) {
        // The whole message is compared, because both failures are std::system_error and the type
        // alone would not tell them apart.
        EXPECT_EQ(std::string(error.what()), "cannot write the failure record " +
                                                 start.failureReport->string() +
                                                 ": No such file or directory");
      } else {
        EXPECT_EQ(error.code(), std::errc::broken_pipe);
      }
    }
    // A written record must be there even though the run ended in an exception.
    EXPECT_EQ(std::filesystem::is_regular_file(*start.failureReport), !recordLost);
  }
}

// A run asked for a failure record still runs every item and writes the record when standard
// output fails mid-run; that failure passes on after the record, unless the record is lost too.
TEST(RunnerTest, AReportThatFailsMidRunStillLetsTheRunWriteItsRecord) {
  struct Case {
    const char* name;
    int error;
    bool recordLost;
  };
  const Case cases[] = {
      {"reader gone", EPIPE, false},
      {"disk full", ENOSPC, false},
      {"reader gone, record lost", EPIPE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    // One failure comes before the output breaks and one after it, with two passing items between,
    // so both the log and the record show whether the run went on.
    const Forest trees = {describe("G", {failing("fails first"), logged("passes", log),
                                         logged("passes too", log), failing("fails last")})};
    const Harness harness;
    Config start;
    start.failureReport = c.recordLost ? harness.folder() / "no such folder" / "failures"
                                       : harness.folder() / "failures";
    FailingSink out(c.error, 2);  // the group's line and the first item's
    StringSink err;
    try {
      runSpec(start, specOf(trees),
              testsupport::madeUpProcess({.folder = harness.folder()}, out, err));
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::system_error& error) {
      if (c.recordLost)
        EXPECT_THAT(error.what(), HasSubstr("failure record"));
      else
        EXPECT_EQ(error.code().value(), c.error);
    }
    // The sink kept two writes: the group's line took the count from 2 to 1 and the first item's
    // line from 1 to 0. The next call failed, so no later text is here.
    EXPECT_EQ(out.text(), "G\n  fails first [FAILED 1]\n");
    EXPECT_EQ(out.attempts(), 1);  // what follows the failure is dropped, not retried
    // Both entries come from items that finished after the last line the sink accepted.
    EXPECT_EQ(log, (Requirements{"passes", "passes too"}));
    if (!c.recordLost) {
      const auto record = readFailureRecord(*start.failureReport);
      // Reading a record gives a variant; get_if returns null if it does not hold a list of paths,
      // which the next check reports.
      const auto* recorded = std::get_if<std::vector<ItemPath>>(&record);
      EXPECT_TRUE(recorded != nullptr) << "no record";
      if (recorded != nullptr) {
        // A path lists the group labels from the outside in and ends with the requirement. "fails
        // last" is present although its line never reached the output.
        EXPECT_EQ(*recorded, (std::vector<ItemPath>{{"G", "fails first"}, {"G", "fails last"}}));
      }
    }
  }
}

TEST(RunnerTest, AutomaticColorIsOnlyForATerminalThatIsNotDumb) {
  struct Case {
    const char* name;
    bool terminal;
    std::optional<std::string> term;
    std::vector<std::string> arguments;
    bool colored;
  };
  // Without an option, color needs a terminal whose TERM is not "dumb"; an unset TERM does not
  // prevent it. The `--color` argument overrides the dumb terminal.
  const std::vector<Case> cases{
      {"a terminal", true, "xterm-256color", {}, true},
      {"a terminal without TERM", true, std::nullopt, {}, true},
      {"a dumb terminal", true, "dumb", {}, false},
      {"a dumb terminal asked for color", true, "dumb", {"--color"}, true},
      {"no terminal", false, "xterm", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Harness harness;
    StringSink out;
    StringSink err;
    std::map<std::string, std::string> variables;
    // An empty optional leaves TERM out of the environment altogether, which is a different case
    // from setting it to some value.
    if (c.term)
      variables["TERM"] = *c.term;
    const Process process = testsupport::madeUpProcess({.folder = harness.folder(),
                                                        .arguments = c.arguments,
                                                        .environment = variables,
                                                        .outIsTerminal = c.terminal},
                                                       out, err);
    runSpec(defaultConfig(), specOf({it("passes", [] {})}), process);
    // The escape character followed by a bracket opens a terminal control sequence, so its
    // presence or absence anywhere in the output decides the case.
    if (c.colored)
      EXPECT_THAT(out.text(), HasSubstr("\x1b["));
    else
      EXPECT_THAT(out.text(), Not(HasSubstr("\x1b[")));
  }
}

TEST(RunnerTest, TheShuffleMovesTopLevelGroupsToo) {
  std::vector<std::string> log;
  // Each group has a single item, so shuffling inside groups can change nothing and any difference
  // in order comes from moving the groups.
  const Forest trees = {describe("A", {logged("a", log)}), describe("B", {logged("b", log)}),
                        describe("C", {logged("c", log)})};
  // A set keeps only distinct orders; three groups allow at most 3 * 2 * 1 = 6 of them.
  std::set<Requirements> orders;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    Config start;
    start.randomize = true;
    start.seed = seed;
    orders.insert(requirementsRun(Harness().run(trees, start).summary));
  }
  EXPECT_GT(orders.size(), 1u);
  // More than one order could also come from B and C changing places behind a fixed A. This asks
  // for at least one seed that moves A away from the front.
  EXPECT_TRUE(std::any_of(orders.begin(), orders.end(),
                          [](const Requirements& order) { return order.front() != "a"; }));
}

}  // namespace
}  // namespace bdd::coretest
