// Golden tests of the report's text, with the elapsed time normalised.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "Harness.hpp"
#include "MadeUpProcess.hpp"

namespace bdd::coretest {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

Result pendingBecause(std::string reason) {
  return Result(ResultRecord{{}, Pending{std::nullopt, std::move(reason)}});
}

TEST(ReportTest, ShowsTheTreeThenTheNumberedFailuresThenTheCounts) {
  const Forest trees = {
      describe("Arithmetic",
               {
                   itemReturning("adds", Result::success(), 4),
                   describe("Division",
                            {
                                itemReturning("divides by two",
                                              mismatchAt(8, "Right 2", "Left \"λ\""), 7),
                                itemReturning("waits", pendingBecause("not written yet"), 9),
                            }),
               }),
      itemReturning(
          "stands alone",
          Result(ResultRecord{{}, Failure{std::nullopt, RaisedError{"std::runtime_error: boom"}}}),
          12),
      itemReturning("says why",
                    Result(ResultRecord{"two tries\nthird one lucky",
                                        Failure{SourceLocation{"spec/example.cpp", 20, 9},
                                                FailureMessage{"gave up\nfor good"}}}),
                    19),
  };
  const RunOutcome run = Harness().run(trees);
  // Failure numbers are given in tree order and link each [FAILED n] marker to its entry below.
  // Notes and pending reasons sit one level deeper than their item: four spaces for "waits" become
  // six for its reason, and each line of a longer note is indented alike. A pending item counts
  // among the 5 items but not among the 3 failures.
  EXPECT_EQ(withoutTimes(run.out),
            "Arithmetic\n"
            "  adds [passed]\n"
            "  Division\n"
            "    divides by two [FAILED 1]\n"
            "    waits [pending]\n"
            "      not written yet\n"
            "stands alone [FAILED 2]\n"
            "says why [FAILED 3]\n"
            "  two tries\n"
            "  third one lucky\n"
            "\n"
            "Failures:\n"
            "\n"
            "  1) spec/example.cpp:8:9: Arithmetic/Division/divides by two\n"
            "       expected: Right 2\n"
            "         actual: Left \"λ\"\n"
            "\n"
            "  2) spec/example.cpp:12:3: stands alone\n"
            "       raised std::runtime_error: boom\n"
            "\n"
            "  3) spec/example.cpp:20:9: says why\n"
            "       gave up\n"
            "       for good\n"
            "\n"
            "Finished in <elapsed> seconds\n"
            "5 items, 3 failures, 1 pending\n");
  EXPECT_EQ(run.err, "");
}

// Both labels end at the same column, since "actual:" is indented two more than "expected:". A
// further line of a value is padded to that column, 17 spaces, so "second" stands right under
// "first".
TEST(ReportTest, PrefaceAndValuesOfSeveralLinesKeepTheirColumns) {
  const Forest trees = {itemReturning(
      "compares",
      Result(ResultRecord{{},
                          Failure{SourceLocation{"spec/example.cpp", 3, 9},
                                  Mismatch{"comparing parses", "first\nsecond", "third"}}}))};
  EXPECT_EQ(withoutTimes(Harness().run(trees).out),
            "compares [FAILED 1]\n"
            "\n"
            "Failures:\n"
            "\n"
            "  1) spec/example.cpp:3:9: compares\n"
            "       comparing parses\n"
            "       expected: first\n"
            "                 second\n"
            "         actual: third\n"
            "\n"
            "Finished in <elapsed> seconds\n"
            "1 item, 1 failure\n");
}

// Neither the item nor its failure has a location here, so there is nothing to fall back to and
// the entry starts with the path, without a leading file and line.
TEST(ReportTest, AFailureWithNoLocationAnywhereShowsJustThePath) {
  const Forest trees = {describe(
      "Group", {Tree::leaf(Item{
                   "unplaced",
                   std::nullopt,
                   std::nullopt,
                   false,
                   {},
                   [](const RunParameters&, const AroundHook&, const ProgressCallback&) -> Result {
                     // Thrown rather than returned, so the run has to turn the exception into a
                     // failure itself, including the type name shown in the report.
                     throw std::logic_error("no place");
                   }})})};
  const std::string report = Harness().run(trees).out;
  EXPECT_THAT(report, HasSubstr("  1) Group/unplaced\n       raised std::logic_error: no place\n"));
}

// With no trees the report opens with the blank line that otherwise separates the tree from the
// closing lines. Nested groups with equal labels are both printed, not merged, and the pending
// count appears only when it is above zero.
TEST(ReportTest, ReportsOfRunsWithoutFailures) {
  struct Case {
    const char* name;
    Forest trees;
    const char* report;
  };
  const std::vector<Case> cases{
      {"nothing to run", {}, "\nFinished in <elapsed> seconds\n0 items, 0 failures\n"},
      {"two items, groups twice the same label",
       {describe("Evaluation",
                 {describe("Evaluation", {itemReturning("evaluates", Result::success())})}),
        itemReturning("waits", pendingBecause("later"))},
       "Evaluation\n"
       "  Evaluation\n"
       "    evaluates [passed]\n"
       "waits [pending]\n"
       "  later\n"
       "\n"
       "Finished in <elapsed> seconds\n"
       "2 items, 0 failures, 1 pending\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withoutTimes(Harness().run(c.trees).out), c.report);
  }
}

TEST(ReportTest, ColorOnlyWhenAskedForOrOnATerminal) {
  struct Case {
    ColorMode mode;
    bool terminal;
    bool colored;
  };
  // The automatic mode follows the terminal flag, while the other two modes give the same answer
  // for either value of it. All six combinations are listed.
  const std::vector<Case> cases{
      {ColorMode::automatic, false, false}, {ColorMode::automatic, true, true},
      {ColorMode::always, false, true},     {ColorMode::always, true, true},
      {ColorMode::never, false, false},     {ColorMode::never, true, false},
  };
  const Forest trees = {itemReturning("passes", Result::success()),
                        itemReturning("fails", mismatchAt(2, "1", "2"))};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << static_cast<int>(c.mode) << ", terminal " << c.terminal);
    Config start;
    start.color = c.mode;
    const std::string report = Harness().run(trees, RunOptions{start, {}, c.terminal}).out;
    if (c.colored) {
      // Color wraps the marker alone and is reset before the line ends, so the requirement stays
      // plain; the counts line is colored as a whole.
      EXPECT_THAT(report, HasSubstr("passes \x1b[32m[passed]\x1b[0m\n"));
      EXPECT_THAT(report, HasSubstr("fails \x1b[31m[FAILED 1]\x1b[0m\n"));
      EXPECT_THAT(report, HasSubstr("\x1b[31m2 items, 1 failure\x1b[0m\n"));
    } else {
      // Looks for the bare escape byte, so a color sequence of any kind would fail the test.
      EXPECT_THAT(report, Not(HasSubstr("\x1b")));
    }
  }
}

TEST(ReportTest, NoColorInTheEnvironmentTurnsAutomaticColorOff) {
  const ScratchFolder folder;
  StringSink out;
  StringSink err;
  // Built by hand because RunOptions has no field for the environment. The output claims to be a
  // terminal, since without one automatic color would be off anyway and the test would pass
  // whatever NO_COLOR did.
  const Process process = testsupport::madeUpProcess(
      {.folder = folder.path(), .environment = {{"NO_COLOR", "1"}}, .outIsTerminal = true}, out,
      err);
  const Forest trees = {itemReturning("passes", Result::success())};
  runSpec(
      defaultConfig(),
      [&](const BuilderEnvironment&) {
        return SpecResult{keepConfig, trees};
      },
      process);
  EXPECT_THAT(out.text(), Not(HasSubstr("\x1b")));
}

// The reason for a failed run stands between the elapsed time and the counts. It is needed there
// because the counts can still say "0 failures".
TEST(ReportTest, ClosingLinesNameTheFailOnConditionsThatFailedTheRun) {
  Config start;
  start.failOnEmpty = true;
  EXPECT_EQ(withoutTimes(Harness().run(Forest{}, start).out),
            "\nFinished in <elapsed> seconds\n"
            "The run fails: no item ran (fail-on empty)\n"
            "0 items, 0 failures\n");
  // Starts from a fresh Config so that failOnEmpty does not carry over into the second run.
  start = Config{};
  start.failOnPending = true;
  start.failOnFocused = true;
  // One item that is both focused and pending meets both conditions. The focused line comes first
  // although failOnPending is set first, so the order belongs to the report and not to the caller.
  const std::string report =
      Harness().run(Forest{focus(itemReturning("waits", pendingBecause("later")))}, start).out;
  EXPECT_THAT(report, HasSubstr("The run fails: an item is focused (fail-on focused)\n"
                                "The run fails: an item is pending (fail-on pending)\n"
                                "1 item, 0 failures, 1 pending\n"));
}

// The seed is too large for 32 bits, so narrowing it on the way to the report would change the
// printed number. With a single item, shuffling cannot alter the line that follows, and the tree
// starts right after the seed with no blank line between.
TEST(ReportTest, AShuffledRunOpensWithItsSeed) {
  Config start;
  start.randomize = true;
  start.seed = 1234567890123ULL;
  const std::string report =
      Harness().run(Forest{itemReturning("passes", Result::success())}, start).out;
  EXPECT_THAT(report, StartsWith("Order shuffled with --seed 1234567890123\npasses [passed]\n"));
}

// Searches the raw report, because withoutTimes would replace the very digits under test. The
// pattern demands a point and exactly four decimals, so "0.0012" matches while "0,0012" or "0.001"
// does not.
TEST(ReportTest, ElapsedTimeIsWrittenWithoutTheLocale) {
  const std::string report = Harness().run(Forest{}).out;
  EXPECT_TRUE(std::regex_search(report, std::regex("Finished in [0-9]+\\.[0-9]{4} seconds\n")))
      << report;
}

}  // namespace
}  // namespace bdd::coretest
