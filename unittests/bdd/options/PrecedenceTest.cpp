// Which source wins: the starting configuration, the home option file, the current folder's
// option file, the environment and the command line, earliest first.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Sandbox.hpp"

namespace bdd::optionstest {
namespace {

// Describes each case as changes: what the starting configuration holds, what every source says,
// and how the outcome differs from the defaults. The Precedence test builds a Sandbox from such a
// case, settles it and compares whole configurations, so fields that should have stayed alone are
// checked as well. A case names only the sources it needs, since the defaults of PrecedenceCase
// leave the others silent. The separate tests below cover how HOME, relative paths and a missing
// environment lookup affect the sources.
void leaveAlone(Config&) {}

// A source left out of a case is silent.
struct PrecedenceCase {
  // The cases set these fields by name, and C++ wants such initializers in the order of
  // declaration: a field moved here breaks the cases that use it. The name also becomes part of
  // the test's name, so it has to be unique and hold only letters, digits and underscores.
  std::string name;
  // This stands for a configuration set up before settling, which all the sources may override.
  std::function<void(Config&)> start = leaveAlone;  // changes to the configuration handed in
  // Without a value no file is written, which is not the same as an empty file.
  std::optional<std::string> homeFile = std::nullopt;
  std::optional<std::string> workFile = std::nullopt;
  std::optional<std::string> bddOptions = std::nullopt;
  // Optional because unset and empty are separate cases here: EmptyNoColorIsIgnored sets the
  // variable to an empty string.
  std::optional<std::string> noColor = std::nullopt;
  std::vector<std::string> arguments = {};
  // These are applied to the defaults and not to the result of start. What a case expects to
  // survive from its start has to be repeated here.
  std::function<void(Config&)> expected = leaveAlone;  // changes to the default configuration
};

// Shown by its name when a case fails.
void PrintTo(const PrecedenceCase& c, std::ostream* out) {
  *out << c.name;
}

// Most cases let two or more sources disagree about one field, with a different value in each, so
// that the result tells which source won. The jobs cases count up from 2 for the start to 6 for
// the command line.
std::vector<PrecedenceCase> precedenceCases() {
  return {
      {.name = "NothingAnywhereGivesTheStart"},
      {
          .name = "StartIsKept",
          .start = [](Config& c) { c.jobs = 2; },
          .expected = [](Config& c) { c.jobs = 2; },
      },
      {
          .name = "HomeFileOverStart",
          .start = [](Config& c) { c.jobs = 2; },
          .homeFile = "--jobs 3",
          .expected = [](Config& c) { c.jobs = 3; },
      },
      {
          .name = "WorkFileOverHomeFile",
          .homeFile = "--jobs 3",
          .workFile = "--jobs 4",
          .expected = [](Config& c) { c.jobs = 4; },
      },
      {
          .name = "EnvironmentOverWorkFile",
          .homeFile = "--jobs 3",
          .workFile = "--jobs 4",
          .bddOptions = "--jobs 5",
          .expected = [](Config& c) { c.jobs = 5; },
      },
      {
          .name = "CommandLineOverEnvironment",
          .homeFile = "--jobs 3",
          .workFile = "--jobs 4",
          .bddOptions = "--jobs 5",
          .arguments = {"--jobs", "6"},
          .expected = [](Config& c) { c.jobs = 6; },
      },
      {
          .name = "EarlierSourceKeptWhereLaterOnesAreSilent",
          .homeFile = "--jobs 3",
          .workFile = "--fail-fast",
          .arguments = {"--randomize"},
          .expected =
              [](Config& c) {
                // Each value comes from a different source: jobs from the home file, failFast from
                // the work file, randomize from the command line. A later source replaces only
                // what it mentions.
                c.jobs = 3;
                c.failFast = true;
                c.randomize = true;
              },
      },
      {
          .name = "RepeatedSingleValuedOptionLastOneWins",
          .homeFile = "--jobs 2 --jobs 7",
          .arguments = {"-j", "8", "--jobs=9", "-j3"},
          .expected = [](Config& c) { c.jobs = 3; },
      },
      {
          .name = "MatchAccumulatesInSourceOrder",
          .start = [](Config& c) { c.match = {"start"}; },
          .homeFile = "-m home",
          .workFile = "--match work",
          .bddOptions = "--match=env",
          .arguments = {"-m", "line", "-mcluster"},
          .expected =
              [](Config& c) { c.match = {"start", "home", "work", "env", "line", "cluster"}; },
      },
      {
          .name = "SkipAccumulatesInSourceOrder",
          .start = [](Config& c) { c.skip = {"start"}; },
          .homeFile = "--skip home",
          .bddOptions = "--skip env",
          .arguments = {"--skip", "line", "--skip=again"},
          .expected =
              [](Config& c) {
                // Lists grow instead of being replaced. The start's value stays in front, and both
                // ways of writing the option on the command line add one more.
                c.skip = {"start", "home", "env", "line", "again"};
              },
      },
      {
          .name = "LaterNegationUndoesEarlierFlag",
          .homeFile = "--fail-fast --rerun --failure-report /r",
          .bddOptions = "--randomize",
          .arguments = {"--no-fail-fast", "--no-randomize", "--no-rerun"},
          .expected = [](Config& c) { c.failureReport = "/r"; },
      },
      {
          .name = "NegationUndoesTheStart",
          .start =
              [](Config& c) {
                // Both flags are on before the first source is read. The case gives no expected
                // changes, so the negations have to bring them back to their defaults.
                c.failFast = true;
                c.randomize = true;
              },
          .workFile = "--no-fail-fast",
          .bddOptions = "--no-randomize",
      },
      {
          .name = "LaterFlagUndoesEarlierNegation",
          .homeFile = "--no-fail-fast",
          .workFile = "--no-randomize",
          .arguments = {"--fail-fast", "--randomize"},
          .expected =
              [](Config& c) {
                // The files have turned both off explicitly, and that must not outlast the later
                // flags.
                c.failFast = true;
                c.randomize = true;
              },
      },
      {
          .name = "LastOfFlagAndNegationWinsWithinOneSource",
          .arguments = {"--fail-fast", "--no-fail-fast", "--no-randomize", "--randomize"},
          .expected = [](Config& c) { c.randomize = true; },
      },
      {
          .name = "FailOnAccumulatesAcrossSources",
          .homeFile = "--fail-on empty",
          .arguments = {"--fail-on", "pending,focused"},
          .expected =
              [](Config& c) {
                // "pending,focused" is split at the comma and added to the "empty" of the home
                // file, so all three are on. A later --fail-on doesn't replace an earlier one;
                // that takes --no-fail-on.
                c.failOnEmpty = true;
                c.failOnFocused = true;
                c.failOnPending = true;
              },
      },
      {
          .name = "NoFailOnDropsEarlierSources",
          .homeFile = "--fail-on empty,focused",
          .arguments = {"--no-fail-on", "--fail-on=pending"},
          .expected = [](Config& c) { c.failOnPending = true; },
      },
      {
          .name = "NoFailOnDropsWhatCameBeforeItInItsSource",
          .arguments = {"--fail-on", "pending", "--no-fail-on", "--fail-on", "empty"},
          .expected = [](Config& c) { c.failOnEmpty = true; },
      },
      {
          .name = "NoFailOnDropsTheStart",
          .start =
              [](Config& c) {
                // --no-fail-on clears the conditions from the configuration handed in too, not
                // only those from other sources, so the defaults are expected.
                c.failOnFocused = true;
                c.failOnEmpty = true;
              },
          .bddOptions = "--no-fail-on",
      },
      {
          .name = "NoColorMeansNever",
          .noColor = "1",
          .expected = [](Config& c) { c.color = ColorMode::never; },
      },
      {
          .name = "EmptyNoColorIsIgnored",
          .noColor = "",
      },
      {
          .name = "NoColorOverridesOptionFiles",
          .homeFile = "--color",
          .workFile = "--color",
          .noColor = "yes",
          .expected = [](Config& c) { c.color = ColorMode::never; },
      },
      {
          .name = "NoColorOverridesTheStart",
          .start = [](Config& c) { c.color = ColorMode::always; },
          .noColor = "1",
          .expected = [](Config& c) { c.color = ColorMode::never; },
      },
      {
          .name = "CommandLineColorOverridesNoColor",
          .noColor = "1",
          .arguments = {"--color"},
          .expected = [](Config& c) { c.color = ColorMode::always; },
      },
      {
          .name = "BddOptionsColorOverridesNoColor",
          .bddOptions = "--color",
          .noColor = "1",
          .expected = [](Config& c) { c.color = ColorMode::always; },
      },
      {
          .name = "NoColorOptionWithoutTheVariable",
          .homeFile = "--color",
          .arguments = {"--no-color"},
          .expected = [](Config& c) { c.color = ColorMode::never; },
      },
      {
          .name = "SeedImpliesRandomize",
          .arguments = {"--seed", "42"},
          .expected =
              [](Config& c) {
                // --seed turns shuffling on without --randomize being given. In the next case
                // --no-randomize stands in the same source and keeps it off, even though it comes
                // before the seed.
                c.seed = 42;
                c.randomize = true;
              },
      },
      {
          .name = "SeedWithExplicitNoRandomizeInTheSameSource",
          .arguments = {"--no-randomize", "--seed", "42"},
          .expected = [](Config& c) { c.seed = 42; },
      },
      {
          .name = "SeedOverridesAnEarlierSourcesNoRandomize",
          .homeFile = "--no-randomize",
          .arguments = {"--seed=7"},
          .expected =
              [](Config& c) {
                // Unlike in the case above, the negation comes from an earlier source, so the seed
                // given later turns shuffling on again. What decides is whether both stand in one
                // source.
                c.seed = 7;
                c.randomize = true;
              },
      },
      {
          .name = "LaterNoRandomizeKeepsTheSeed",
          .homeFile = "--seed 5",
          .arguments = {"--no-randomize"},
          .expected = [](Config& c) { c.seed = 5; },
      },
      {
          .name = "SeedTakesTheWholeUnsignedRange",
          .homeFile = "--seed 0",
          .arguments = {"--seed", "18446744073709551615"},
          .expected =
              [](Config& c) {
                // The number on the command line is 2 to the power of 64 less 1. The 0 in the home
                // file is overridden, but it has to be valid as well: a refused value would leave
                // no configuration to compare.
                c.seed = std::numeric_limits<std::uint64_t>::max();
                c.randomize = true;
              },
      },
      {
          .name = "JobsBounds",
          .homeFile = "--jobs 1",
          .arguments = {"-j", "1024"},
          .expected = [](Config& c) { c.jobs = 1024; },
      },
      {
          .name = "FailureReportLaterWins",
          .homeFile = "--failure-report /home.rec",
          .arguments = {"--failure-report", "/line.rec"},
          .expected = [](Config& c) { c.failureReport = "/line.rec"; },
      },
      {
          .name = "RerunWithTheReportFromAnotherSource",
          .homeFile = "--failure-report /r",
          .arguments = {"--rerun"},
          .expected =
              [](Config& c) {
                // --rerun needs a report, and here the report stands in another source. The need
                // is thus judged on the merged result, which is also why a --rerun undone later
                // asks for none in the next case.
                c.failureReport = "/r";
                c.rerun = true;
              },
      },
      {
          .name = "RerunUndoneLaterNeedsNoReport",
          .bddOptions = "--rerun",
          .arguments = {"--no-rerun"},
      },
      {
          .name = "ValuesMayHoldEqualsSignsAndBlanks",
          .arguments = {"--match=a=b", "--match", "c d", "--skip=-x"},
          .expected =
              [](Config& c) {
                // Only the first equals sign separates the name from the value, so "--match=a=b"
                // gives "a=b". With that sign a value may also begin with a hyphen, as "-x" does.
                c.match = {"a=b", "c d"};
                c.skip = {"-x"};
              },
      },
      {
          .name = "AnEmptyValueAfterEqualsIsEmpty",
          .arguments = {"--match=", "--fail-fast"},
          .expected =
              [](Config& c) {
                // The equals sign ends the search for a value: match gets an empty string, and
                // --fail-fast stays an option. Without the sign, as in the next case, --fail-fast
                // itself becomes the value.
                c.match = {""};
                c.failFast = true;
              },
      },
      {
          .name = "AValueMayLookLikeAnOption",
          .arguments = {"--match", "--fail-fast"},
          .expected = [](Config& c) { c.match = {"--fail-fast"}; },
      },
      {
          .name = "DoubleDashAloneIsHarmless",
          .arguments = {"--fail-fast", "--"},
          .expected = [](Config& c) { c.failFast = true; },
      },
      {
          .name = "FieldsNoSourceTouchesStayAsHandedIn",
          .start =
              [](Config& c) {
                // No source mentions these three fields, so they have to come through unchanged
                // while jobs is set.
                c.seed = 9;
                c.failureReport = "/start.rec";
                c.failOnPending = true;
              },
          .arguments = {"--jobs", "2"},
          .expected =
              [](Config& c) {
                // The start's values are written out again because this function begins with the
                // defaults.
                c.seed = 9;
                c.failureReport = "/start.rec";
                c.failOnPending = true;
                c.jobs = 2;
              },
      },
  };
}

// Adds nothing to the base class: each test makes its own Sandbox, so no file or variable carries
// over from one case to the next.
class Precedence : public testing::TestWithParam<PrecedenceCase> {};

TEST_P(Precedence, SettlesAsExpected) {
  const PrecedenceCase& c = GetParam();
  Sandbox sandbox;
  if (c.homeFile) {
    Sandbox::write(sandbox.home() / ".bdd", *c.homeFile);
  }
  if (c.workFile) {
    Sandbox::write(sandbox.work() / ".bdd", *c.workFile);
  }
  if (c.bddOptions) {
    sandbox.environment["BDD_OPTIONS"] = *c.bddOptions;
  }
  // Tests whether the case has a value, not whether that value is empty, so an empty NO_COLOR does
  // reach the environment.
  if (c.noColor) {
    sandbox.environment["NO_COLOR"] = *c.noColor;
  }
  Config start = defaultConfig();
  c.start(start);
  // Built from fresh defaults, not from start. A setting of start that should have been overridden
  // therefore can't slip into the expectation.
  Config expected = defaultConfig();
  c.expected(expected);

  const Settled settled = sandbox.settle(c.arguments, start);
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  // A configuration shows every field: a mismatch shows which ones differ.
  EXPECT_EQ(*config, expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, Precedence, testing::ValuesIn(precedenceCases()),
                         testing::PrintToStringParamName());

TEST(PrecedenceFiles, HomeFileIsSkippedWhenHomeIsUnsetOrEmpty) {
  // The first entry holds no value and stands for an unset variable, the second holds an empty
  // string.
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(), std::optional(std::string())}) {
    SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
    Sandbox sandbox;
    Sandbox::write(sandbox.home() / ".bdd", "--jobs 3");
    if (home) {
      sandbox.environment["HOME"] = *home;
    } else {
      // Removed and not just left alone, because the test needs HOME to be missing from the
      // Sandbox's environment.
      sandbox.environment.erase("HOME");
    }
    const Settled settled = sandbox.settle({});
    const auto* config = std::get_if<Config>(&settled);
    ASSERT_NE(config, nullptr) << describe(settled);
    // The home file asks for 3 jobs, so a jobs without a value shows that it was not read.
    EXPECT_EQ(config->jobs, std::nullopt);
  }
}

TEST(PrecedenceFiles, AFileThatIsBothHomeAndCurrentFolderCountsOnce) {
  Sandbox sandbox;
  Sandbox::write(sandbox.work() / ".bdd", "--match once --fail-on pending");
  // Both lookups now lead to the same .bdd in the work folder.
  sandbox.environment["HOME"] = sandbox.work().string();
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  // A second reading would add to the list and give "once" twice. The --fail-on in the file
  // couldn't show that, since setting a condition again changes nothing.
  EXPECT_EQ(config->match, std::vector<std::string>{"once"});
  EXPECT_TRUE(config->failOnPending);
}

TEST(PrecedenceFiles, RelativeFailureReportIsTakenFromTheCurrentFolder) {
  Sandbox sandbox;
  Sandbox::write(sandbox.home() / ".bdd", "--failure-report records/last.rec");
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  // The option stands in the home file, yet its path is joined to the work folder and not to the
  // folder of the file that holds it.
  EXPECT_EQ(config->failureReport, sandbox.work() / "records/last.rec");
}

TEST(PrecedenceFiles, NoEnvironmentLookupMeansAnEmptyEnvironment) {
  Sandbox sandbox;
  // The sources are taken out of the Sandbox and passed to settle directly, so that the lookup can
  // be removed before settling.
  OptionSources sources = sandbox.sources({"--jobs", "2"});
  // Settling has to get by without calling the lookup: no variable is set then, HOME included, and
  // the command line still counts.
  sources.environment = nullptr;
  const Settled settled = settle(defaultConfig(), sources);
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->jobs, 2u);
}

}  // namespace
}  // namespace bdd::optionstest
