// End-to-end runs of the built vesk-tests, as a user would start it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ChildProcess.hpp"

namespace suite {
namespace {

namespace fs = std::filesystem;

// Every run gets a folder of its own as home and current directory, so that no option file or
// variable of the machine's user can change what a run does.
class ProgramTest : public testing::Test {
 protected:
  // The random number in the folder name keeps test processes that run at the same time out of
  // each other's files.
  void SetUp() override {
    std::random_device seed;
    folder_ = fs::temp_directory_path() / ("vesk-tests-e2e-" + std::to_string(seed()));
    fs::create_directories(folder_);
  }
  // Runs after a failed assertion too, and takes any option file written by the test with it.
  void TearDown() override { fs::remove_all(folder_); }

  // The starting point for each run: captured output and an environment of just HOME and PATH,
  // with no locale or option variable. Tests change the returned copy before they start it.
  Launch launch(std::vector<std::string> arguments = {}) const {
    return Launch{.program = VESK_TESTS_PROGRAM,
                  .arguments = std::move(arguments),
                  .environment = {{"HOME", folder_.string()}, {"PATH", "/usr/bin:/bin"}},
                  .folder = folder_};
  }

  void writeOptionFile(const std::string& contents) const {
    // The temporary stream is closed at the end of the statement, so the contents are on file
    // before a child is started.
    std::ofstream(folder_ / ".bdd") << contents;
  }

  fs::path folder_;
};

// True when every needle occurs in the haystack, each after the one before it.
testing::AssertionResult inOrder(const std::string& haystack,
                                 const std::vector<std::string>& needles) {
  std::size_t from = 0;
  for (const auto& needle : needles) {
    const auto at = haystack.find(needle, from);
    if (at == std::string::npos) {
      return testing::AssertionFailure()
             << "\"" << needle << "\" not found after offset " << from << " in:\n"
             << haystack;
    }
    // Continuing behind the match makes a repeated needle demand a second occurrence: {"Parser",
    // "Parser"} fails on a text that has the word once.
    from = at + needle.size();
  }
  return testing::AssertionSuccess();
}

void expectPlainRunReport(const Outcome& run) {
  // One of the two items fails, which makes the whole run end with 1.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(inOrder(run.out, {"Evaluation\n", "  Evaluation\n", "    can evaluation expressions",
                                "Parser\n", "  Parser\n", "    can parse basic expressions"}));
  // A second scan from the start of the output, now for the failure details. The location is that
  // of the expectation, and both renderings must follow the item's name.
  EXPECT_TRUE(
      inOrder(run.out, {"test/syntaxcheck.cpp:10:22:", "Parser", "Parser",
                        "can parse basic expressions", "Right λx. x", "Left \"unimplemented\""}));
  EXPECT_NE(run.out.find("2 items, 1 failure"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, PlainRunPassesEvaluationFailsParserAndEndsWithOne) {
  expectPlainRunReport(runChild(launch()));
}

TEST_F(ProgramTest, ReportIsCompleteWhateverTheLocale) {
  for (const char* lang : {"C", "C.UTF-8", "POSIX"}) {
    SCOPED_TRACE(lang);
    auto start = launch();
    start.environment["LANG"] = lang;
    // LC_ALL overrides LANG, so both are set to the same value. The report contains λ, which must
    // come out as UTF-8 even in the plain C locale.
    start.environment["LC_ALL"] = lang;
    expectPlainRunReport(runChild(start));
  }
}

TEST_F(ProgramTest, HelpEndsWithZeroAndRunsNoItem) {
  const auto run = runChild(launch({"--help"}));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("--match"), std::string::npos) << run.out;
  // Item names appear in the report of a run, so their absence shows that the help text replaced
  // the run.
  EXPECT_EQ(run.out.find("can parse basic expressions"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, UnknownOptionEndsWithOneAndRunsNoItem) {
  const auto run = runChild(launch({"--no-such-option"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("--no-such-option"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("can evaluation expressions"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("can parse basic expressions"), std::string::npos) << run.out;
}

// Selecting the Evaluation item alone, from each of the framework's option sources.
TEST_F(ProgramTest, SelectingOnlyTheEvaluationItemSucceedsFromEverySource) {
  struct Source {
    const char* name;
    // A function rather than a finished Launch, because preparing a source can have side effects.
    // The option file is written only when its turn comes, and it must stay last: the file remains
    // until TearDown and would select Evaluation for any source after it.
    std::function<Launch()> make;
  };
  const std::vector<Source> sources{
      {"command line",
       [&] {
         return launch({"--match", "Evaluation"});
       }},
      {"environment",
       [&] {
         auto start = launch();
         start.environment["BDD_OPTIONS"] = "--match Evaluation";
         return start;
       }},
      {"option file in the current directory",
       [&] {
         writeOptionFile("--match Evaluation\n");
         return launch();
       }},
  };
  for (const auto& source : sources) {
    SCOPED_TRACE(source.name);
    const auto run = runChild(source.make());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("can evaluation expressions"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("can parse basic expressions"), std::string::npos) << run.out;
    // The count proves that the other item was filtered out, not run and left unprinted. One item
    // is written in the singular, unlike "2 items" in the plain run.
    EXPECT_NE(run.out.find("1 item, 0 failures"), std::string::npos) << run.out;
  }
}

TEST_F(ProgramTest, BrokenPipeOnStandardOutputEndsQuietlyWithZero) {
  auto start = launch();
  start.output = Output::closedPipe;
  const auto run = runChild(start);
  // The child starts with the default SIGPIPE action, which would kill it at the first write. A
  // signal of 0 therefore means that the program handles the broken pipe itself. The status is 0
  // although the plain run ends with 1.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, FullDeviceOnStandardOutputIsReportedAndEndsWithOne) {
  auto start = launch();
  start.output = Output::deviceFull;
  const auto run = runChild(start);
  EXPECT_EQ(run.status, 1);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(run.err.rfind("vesk-tests: ", 0), 0u) << run.err;
  // The prefix and a newline make 13 bytes, so anything longer means that a reason follows the
  // program's name. Status 1 alone would not do, since a failed item gives it too.
  EXPECT_GT(run.err.size(), std::string("vesk-tests: \n").size()) << run.err;
}

}  // namespace
}  // namespace suite
