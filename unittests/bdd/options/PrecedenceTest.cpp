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

struct PrecedenceCase {
  std::string name;
  std::function<void(Config&)> start;  // changes to the configuration handed in
  std::optional<std::string> homeFile;
  std::optional<std::string> workFile;
  std::optional<std::string> bddOptions;
  std::optional<std::string> noColor;
  std::vector<std::string> arguments;
  std::function<void(Config&)> expected;  // changes to the default configuration
};

// Shown by its name when a case fails.
void PrintTo(const PrecedenceCase& c, std::ostream* out) {
  *out << c.name;
}

void leaveAlone(Config&) {}

std::vector<PrecedenceCase> precedenceCases() {
  return {
      {"NothingAnywhereGivesTheStart", leaveAlone, {}, {}, {}, {}, {}, leaveAlone},
      {"StartIsKept",
       [](Config& c) { c.jobs = 2; },
       {},
       {},
       {},
       {},
       {},
       [](Config& c) {
         c.jobs = 2;
       }},
      {"HomeFileOverStart",
       [](Config& c) { c.jobs = 2; },
       "--jobs 3",
       {},
       {},
       {},
       {},
       [](Config& c) {
         c.jobs = 3;
       }},
      {"WorkFileOverHomeFile",
       leaveAlone,
       "--jobs 3",
       "--jobs 4",
       {},
       {},
       {},
       [](Config& c) {
         c.jobs = 4;
       }},
      {"EnvironmentOverWorkFile",
       leaveAlone,
       "--jobs 3",
       "--jobs 4",
       "--jobs 5",
       {},
       {},
       [](Config& c) {
         c.jobs = 5;
       }},
      {"CommandLineOverEnvironment",
       leaveAlone,
       "--jobs 3",
       "--jobs 4",
       "--jobs 5",
       {},
       {"--jobs", "6"},
       [](Config& c) {
         c.jobs = 6;
       }},
      {"EarlierSourceKeptWhereLaterOnesAreSilent",
       leaveAlone,
       "--jobs 3",
       "--fail-fast",
       {},
       {},
       {"--randomize"},
       [](Config& c) {
         c.jobs = 3;
         c.failFast = true;
         c.randomize = true;
       }},
      {"RepeatedSingleValuedOptionLastOneWins",
       leaveAlone,
       "--jobs 2 --jobs 7",
       {},
       {},
       {},
       {"-j", "8", "--jobs=9", "-j3"},
       [](Config& c) {
         c.jobs = 3;
       }},
      {"MatchAccumulatesInSourceOrder",
       [](Config& c) { c.match = {"start"}; },
       "-m home",
       "--match work",
       "--match=env",
       {},
       {"-m", "line", "-mcluster"},
       [](Config& c) {
         c.match = {"start", "home", "work", "env", "line", "cluster"};
       }},
      {"SkipAccumulatesInSourceOrder",
       [](Config& c) { c.skip = {"start"}; },
       "--skip home",
       {},
       "--skip env",
       {},
       {"--skip", "line", "--skip=again"},
       [](Config& c) {
         c.skip = {"start", "home", "env", "line", "again"};
       }},
      {"LaterNegationUndoesEarlierFlag",
       leaveAlone,
       "--fail-fast --rerun --failure-report /r",
       {},
       "--randomize",
       {},
       {"--no-fail-fast", "--no-randomize", "--no-rerun"},
       [](Config& c) {
         c.failureReport = "/r";
       }},
      {"NegationUndoesTheStart",
       [](Config& c) {
         c.failFast = true;
         c.randomize = true;
       },
       {},
       "--no-fail-fast",
       "--no-randomize",
       {},
       {},
       leaveAlone},
      {"LaterFlagUndoesEarlierNegation",
       leaveAlone,
       "--no-fail-fast",
       "--no-randomize",
       {},
       {},
       {"--fail-fast", "--randomize"},
       [](Config& c) {
         c.failFast = true;
         c.randomize = true;
       }},
      {"LastOfFlagAndNegationWinsWithinOneSource",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--fail-fast", "--no-fail-fast", "--no-randomize", "--randomize"},
       [](Config& c) {
         c.randomize = true;
       }},
      {"FailOnAccumulatesAcrossSources",
       leaveAlone,
       "--fail-on empty",
       {},
       {},
       {},
       {"--fail-on", "pending,focused"},
       [](Config& c) {
         c.failOnEmpty = true;
         c.failOnFocused = true;
         c.failOnPending = true;
       }},
      {"NoFailOnDropsEarlierSources",
       leaveAlone,
       "--fail-on empty,focused",
       {},
       {},
       {},
       {"--no-fail-on", "--fail-on=pending"},
       [](Config& c) {
         c.failOnPending = true;
       }},
      {"NoFailOnDropsWhatCameBeforeItInItsSource",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--fail-on", "pending", "--no-fail-on", "--fail-on", "empty"},
       [](Config& c) {
         c.failOnEmpty = true;
       }},
      {"NoFailOnDropsTheStart",
       [](Config& c) {
         c.failOnFocused = true;
         c.failOnEmpty = true;
       },
       {},
       {},
       "--no-fail-on",
       {},
       {},
       leaveAlone},
      {"NoColorMeansNever",
       leaveAlone,
       {},
       {},
       {},
       "1",
       {},
       [](Config& c) {
         c.color = ColorMode::never;
       }},
      {"EmptyNoColorIsIgnored", leaveAlone, {}, {}, {}, "", {}, leaveAlone},
      {"NoColorOverridesOptionFiles",
       leaveAlone,
       "--color",
       "--color",
       {},
       "yes",
       {},
       [](Config& c) {
         c.color = ColorMode::never;
       }},
      {"NoColorOverridesTheStart",
       [](Config& c) { c.color = ColorMode::always; },
       {},
       {},
       {},
       "1",
       {},
       [](Config& c) {
         c.color = ColorMode::never;
       }},
      {"CommandLineColorOverridesNoColor",
       leaveAlone,
       {},
       {},
       {},
       "1",
       {"--color"},
       [](Config& c) {
         c.color = ColorMode::always;
       }},
      {"BddOptionsColorOverridesNoColor",
       leaveAlone,
       {},
       {},
       "--color",
       "1",
       {},
       [](Config& c) {
         c.color = ColorMode::always;
       }},
      {"NoColorOptionWithoutTheVariable",
       leaveAlone,
       "--color",
       {},
       {},
       {},
       {"--no-color"},
       [](Config& c) {
         c.color = ColorMode::never;
       }},
      {"SeedImpliesRandomize",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--seed", "42"},
       [](Config& c) {
         c.seed = 42;
         c.randomize = true;
       }},
      {"SeedWithExplicitNoRandomizeInTheSameSource",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--no-randomize", "--seed", "42"},
       [](Config& c) {
         c.seed = 42;
       }},
      {"SeedOverridesAnEarlierSourcesNoRandomize",
       leaveAlone,
       "--no-randomize",
       {},
       {},
       {},
       {"--seed=7"},
       [](Config& c) {
         c.seed = 7;
         c.randomize = true;
       }},
      {"LaterNoRandomizeKeepsTheSeed",
       leaveAlone,
       "--seed 5",
       {},
       {},
       {},
       {"--no-randomize"},
       [](Config& c) {
         c.seed = 5;
       }},
      {"SeedTakesTheWholeUnsignedRange",
       leaveAlone,
       "--seed 0",
       {},
       {},
       {},
       {"--seed", "18446744073709551615"},
       [](Config& c) {
         c.seed = std::numeric_limits<std::uint64_t>::max();
         c.randomize = true;
       }},
      {"JobsBounds",
       leaveAlone,
       "--jobs 1",
       {},
       {},
       {},
       {"-j", "1024"},
       [](Config& c) {
         c.jobs = 1024;
       }},
      {"FailureReportLaterWins",
       leaveAlone,
       "--failure-report /home.rec",
       {},
       {},
       {},
       {"--failure-report", "/line.rec"},
       [](Config& c) {
         c.failureReport = "/line.rec";
       }},
      {"RerunWithTheReportFromAnotherSource",
       leaveAlone,
       "--failure-report /r",
       {},
       {},
       {},
       {"--rerun"},
       [](Config& c) {
         c.failureReport = "/r";
         c.rerun = true;
       }},
      {"RerunUndoneLaterNeedsNoReport",
       leaveAlone,
       {},
       {},
       "--rerun",
       {},
       {"--no-rerun"},
       leaveAlone},
      {"ValuesMayHoldEqualsSignsAndBlanks",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--match=a=b", "--match", "c d", "--skip=-x"},
       [](Config& c) {
         c.match = {"a=b", "c d"};
         c.skip = {"-x"};
       }},
      {"AnEmptyValueAfterEqualsIsEmpty",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--match=", "--fail-fast"},
       [](Config& c) {
         c.match = {""};
         c.failFast = true;
       }},
      {"AValueMayLookLikeAnOption",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--match", "--fail-fast"},
       [](Config& c) {
         c.match = {"--fail-fast"};
       }},
      {"DoubleDashAloneIsHarmless",
       leaveAlone,
       {},
       {},
       {},
       {},
       {"--fail-fast", "--"},
       [](Config& c) {
         c.failFast = true;
       }},
      {"FieldsNoSourceTouchesStayAsHandedIn",
       [](Config& c) {
         c.seed = 9;
         c.failureReport = "/start.rec";
         c.failOnPending = true;
       },
       {},
       {},
       {},
       {},
       {"--jobs", "2"},
       [](Config& c) {
         c.seed = 9;
         c.failureReport = "/start.rec";
         c.failOnPending = true;
         c.jobs = 2;
       }},
  };
}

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
  if (c.noColor) {
    sandbox.environment["NO_COLOR"] = *c.noColor;
  }
  Config start = defaultConfig();
  c.start(start);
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
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(), std::optional(std::string())}) {
    SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
    Sandbox sandbox;
    Sandbox::write(sandbox.home() / ".bdd", "--jobs 3");
    if (home) {
      sandbox.environment["HOME"] = *home;
    } else {
      sandbox.environment.erase("HOME");
    }
    const Settled settled = sandbox.settle({});
    const auto* config = std::get_if<Config>(&settled);
    ASSERT_NE(config, nullptr) << describe(settled);
    EXPECT_EQ(config->jobs, std::nullopt);
  }
}

TEST(PrecedenceFiles, AFileThatIsBothHomeAndCurrentFolderCountsOnce) {
  Sandbox sandbox;
  Sandbox::write(sandbox.work() / ".bdd", "--match once --fail-on pending");
  sandbox.environment["HOME"] = sandbox.work().string();
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->match, std::vector<std::string>{"once"});
  EXPECT_TRUE(config->failOnPending);
}

TEST(PrecedenceFiles, RelativeFailureReportIsTakenFromTheCurrentFolder) {
  Sandbox sandbox;
  Sandbox::write(sandbox.home() / ".bdd", "--failure-report records/last.rec");
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->failureReport, sandbox.work() / "records/last.rec");
}

TEST(PrecedenceFiles, NoEnvironmentLookupMeansAnEmptyEnvironment) {
  Sandbox sandbox;
  OptionSources sources = sandbox.sources({"--jobs", "2"});
  sources.environment = nullptr;
  const Settled settled = settle(defaultConfig(), sources);
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->jobs, 2u);
}

}  // namespace
}  // namespace bdd::optionstest
