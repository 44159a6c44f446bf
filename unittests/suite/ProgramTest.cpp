// End-to-end runs of the built vesk-tests, as a user would start it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "ChildProcess.hpp"
#include "DeviceNode.hpp"
#include "Locales.hpp"
#include "ScratchFolder.hpp"

namespace suite {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace fs = std::filesystem;
using testsupport::ChildOutcome;
using testsupport::ChildSetup;
using testsupport::ErrorOutput;
using testsupport::Output;

// One start of the built program: its arguments, and how its process is set up.
struct Launch {
  std::vector<std::string> arguments;
  ChildSetup setup;
};

ChildOutcome runChild(const Launch& launch) {
  return testsupport::runProgram(VESK_TESTS_PROGRAM, launch.arguments, launch.setup);
}

// Every run gets a folder of its own as home and current directory, so that no option file or
// variable of the machine's user can change what a run does.
class ProgramTest : public testing::Test {
 protected:
  // Tests change the returned value before running it, for instance by adding an environment
  // variable or redirecting a stream.
  Launch launch(std::vector<std::string> arguments = {}) const {
    return Launch{.arguments = std::move(arguments),
                  .setup = {.environment = {{"HOME", folder_.string()}, {"PATH", "/usr/bin:/bin"}},
                            .folder = folder_}};
  }

  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // child can read it. An earlier option file is overwritten.
  void writeOptionFile(const std::string& contents) const {
    std::ofstream(folder_ / ".bdd") << contents;
  }

  // Must stay above folder_: members are initialised in the order of declaration, and folder_
  // takes its path from this one.
  testsupport::ScratchFolder scratch_{"vesk-tests-e2e"};
  const fs::path folder_ = scratch_.path();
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
    // Moving past the match makes a repeated needle ask for a second occurrence. With "Parser
    // Parser" and the needle "Parser" twice, the first is found at 0, the search goes on from 6
    // and the second is found at 7.
    from = at + needle.size();
  }
  return testing::AssertionSuccess();
}

// Shared by the tests that run both items. The status is 1 because the Parser item fails, while
// standard error stays empty: a failed item belongs to the report.
void expectPlainRunReport(const ChildOutcome& run) {
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(inOrder(run.out, {"Evaluation\n", "  Evaluation\n", "    can evaluation expressions",
                                "Parser\n", "  Parser\n", "    can parse basic expressions"}));
  // This search starts again at the top, so the failure details are checked in their own order,
  // independently of the item list above.
  EXPECT_TRUE(
      inOrder(run.out, {"test/syntaxcheck.cpp:10:22:", "Parser", "Parser",
                        "can parse basic expressions", "Right λx. x", "Left \"unimplemented\""}));
  EXPECT_THAT(run.out, HasSubstr("2 items, 1 failure"));
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, PlainRunPassesEvaluationFailsParserAndEndsWithOne) {
  expectPlainRunReport(runChild(launch()));
}

TEST_F(ProgramTest, ReportIsCompleteWhateverTheLocale) {
  for (const char* lang : {"C", "C.UTF-8", "POSIX"}) {
    SCOPED_TRACE(lang);
    auto start = launch();
    // LC_ALL overrides LANG; setting both leaves no doubt about the locale whichever of them is
    // read.
    start.setup.environment["LANG"] = lang;
    start.setup.environment["LC_ALL"] = lang;
    expectPlainRunReport(runChild(start));
  }
}

TEST_F(ProgramTest, ReportIsInTheEncodingOfAnEightBitLocale) {
  testsupport::buildLocale(folder_, "el_GR", "ISO-8859-7", "el_GR.ISO-8859-7");
  auto start = launch();
  // LOCPATH makes the C library look for locales in the scratch folder, so the machine needs no
  // Greek locale installed.
  start.setup.environment["LOCPATH"] = folder_.string();
  start.setup.environment["LC_ALL"] = "el_GR.ISO-8859-7";
  const auto run = runChild(start);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(inOrder(
      run.out, {"    can parse basic expressions [FAILED 1]\n", "       expected: Right \xEBx. x\n",
                "         actual: Left \"unimplemented\"\n", "2 items, 1 failure\n"}));
  // In ISO-8859-7 the λ is the single byte EB, as expected above; CE BB is its UTF-8 form, which
  // would mean that the report was not converted.
  EXPECT_THAT(run.out, Not(HasSubstr("\xCE\xBB")));
}

TEST_F(ProgramTest, HelpEndsWithZeroAndRunsNoItem) {
  const auto run = runChild(launch({"--help"}));
  EXPECT_EQ(run.status, 0);
  // An option name shows that the help text was printed; the missing item name shows that nothing
  // ran.
  EXPECT_THAT(run.out, HasSubstr("--match"));
  EXPECT_THAT(run.out, Not(HasSubstr("can parse basic expressions")));
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, UnknownOptionEndsWithOneAndRunsNoItem) {
  const auto run = runChild(launch({"--no-such-option"}));
  EXPECT_EQ(run.status, 1);
  // The message has to name the rejected option, and goes to standard error.
  EXPECT_THAT(run.err, HasSubstr("--no-such-option"));
  EXPECT_THAT(run.out, Not(HasSubstr("can evaluation expressions")));
  EXPECT_THAT(run.out, Not(HasSubstr("can parse basic expressions")));
}

// Selecting the Evaluation item alone, from each of the framework's option sources.
TEST_F(ProgramTest, SelectingOnlyTheEvaluationItemSucceedsFromEverySource) {
  struct Source {
    const char* name;
    // A function rather than a finished Launch, because the last source writes an option file into
    // the folder that all three share. Built up front, that file would also steer the first two
    // runs.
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
         start.setup.environment["BDD_OPTIONS"] = "--match Evaluation";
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
    // The child's output is attached, since a bare status says little about why a run failed.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("can evaluation expressions"));
    EXPECT_THAT(run.out, Not(HasSubstr("can parse basic expressions")));
    EXPECT_THAT(run.out, HasSubstr("1 item, 0 failures"));
  }
}

TEST_F(ProgramTest, BrokenPipeOnStandardOutputEndsQuietlyWithZero) {
  auto start = launch();
  start.setup.output = Output::closedPipe;
  const auto run = runChild(start);
  // Signal 0 shows that the broken pipe did not kill the program. The status is 0 even though the
  // same launch with a reader ends with 1 for the Parser item.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
}

TEST_F(ProgramTest, FullDeviceOnStandardOutputIsReportedAndEndsWithOne) {
  auto start = launch();
  const fs::path full = folder_ / "full";
  // Device 1, 7 is the full device on Linux: each write to it fails for lack of space. Making a
  // node needs privileges, hence the skip.
  if (!testsupport::makeCharacterDevice(full, 1, 7))
    GTEST_SKIP() << "this user may not make device nodes";
  start.setup.outputFile = full;
  const auto run = runChild(start);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, StartsWith("vesk-tests: "));
  // The bare prefix with a newline is 13 characters, so anything longer carries some reason after
  // the prefix. The wording is left open.
  EXPECT_GT(run.err.size(), std::string("vesk-tests: \n").size()) << run.err;
}

std::string contentsOf(const fs::path& file) {
  // The size is taken first and the file read in one go. file_size throws for a missing file,
  // which fails the calling test.
  std::string text(fs::file_size(file), '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

std::vector<fs::path> entriesOf(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder))
    entries.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so two listings can be compared only once sorted.
  // Entries are bare names, and subfolders are not entered.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// `vesk-tests --match Evaluation --failure-report /no/such/dir/rec | true`: the one item passes,
// but the record it was asked for is lost, and that must not pass for a success.
TEST_F(ProgramTest, ALostRecordFailsTheRunEvenWhenTheReaderHasGone) {
  // The parent folders do not exist, so the record cannot be created.
  const fs::path record = folder_ / "no" / "such" / "rec";
  for (const Output output : {Output::captured, Output::closedPipe}) {
    SCOPED_TRACE(output == Output::captured ? "read" : "reader gone");
    auto start = launch({"--match", "Evaluation", "--failure-report", record.string()});
    // A closed pipe alone ends with 0, as the broken pipe test shows; here the lost record must
    // still turn the status into 1.
    start.setup.output = output;
    const auto run = runChild(start);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    // The whole of standard error is compared, so a further complaint about the closed pipe would
    // fail the test.
    EXPECT_EQ(run.err, "vesk-tests: cannot write the failure record " + record.string() +
                           ": No such file or directory\n");
  }
}

// `vesk-tests --match Evaluation --rerun --failure-report missing 2>&-` and its kin: the
// warning about the missing record cannot be written, and the run goes on all the same.
TEST_F(ProgramTest, AWarningThatCannotBeWrittenStopsNothing) {
  struct Case {
    const char* name;
    ErrorOutput errorOutput;
    bool fullDevice;
  };
  const Case cases[] = {
      {"standard error closed", ErrorOutput::closed, false},
      {"standard error a pipe without a reader", ErrorOutput::closedPipe, false},
      {"standard error a full device", ErrorOutput::captured, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each run leaves a record under this name, as the last check shows, so it is removed to let
    // the next case start without one. Removing a file that is not there is no error.
    fs::remove(folder_ / "missing");
    auto start = launch({"--match", "Evaluation", "--rerun", "--failure-report", "missing"});
    start.setup.errorOutput = c.errorOutput;
    if (c.fullDevice) {
      const fs::path full = folder_ / "full";
      if (!fs::exists(full) && !testsupport::makeCharacterDevice(full, 1, 7)) {
        std::cout << "skipped: this user may not make device nodes\n";
        // GTEST_SKIP would leave the whole test; this passes over one case only.
        continue;
      }
      start.setup.errorFile = full;
    }
    const auto run = runChild(start);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("can evaluation expressions"));
    EXPECT_THAT(run.out, HasSubstr("1 item, 0 failures"));
    // The record that was missing at the start has been written by the end, so the lost warning
    // did not cut the run short.
    EXPECT_EQ(contentsOf(folder_ / "missing"), "bdd-failure-record 1\nend 0\n");
  }
}

// `prlimit --fsize=100 vesk-tests > out`: the limit fails the write; it kills nothing.
TEST_F(ProgramTest, AFileSizeLimitOnTheReportFailsTheRunWithoutKillingIt) {
  auto start = launch();
  start.setup.outputFile = folder_ / "out";
  // The limit is in bytes and smaller than the report, so writing it has to fail part of the way.
  start.setup.fileSizeLimit = 100;
  const auto run = runChild(start);
  // Going over the limit raises SIGXFSZ, whose default action kills the process. Signal 0 shows
  // that the program met the failed write as an error instead.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vesk-tests: cannot write to standard output: File too large\n");
  // What was written before the limit may remain, so the size is only bounded.
  EXPECT_LE(fs::file_size(folder_ / "out"), 100u);
}

TEST_F(ProgramTest, AFileSizeLimitOnTheRecordKeepsTheOldRecordAndLeavesNoTemporary) {
  const fs::path record = folder_ / "rec";
  const std::string old = "bdd-failure-record 1\nend 0\n";
  std::ofstream(record, std::ios::binary) << old;
  // Taken after the old record is written, so the listing includes it and the comparison at the
  // end finds only what the run added or removed.
  const auto before = entriesOf(folder_);
  // No --match here: the Parser item has to run and fail, so that the new record has something to
  // hold.
  auto start = launch({"--failure-report", "rec"});
  start.setup.fileSizeLimit = 50;  // the new record, of the Parser item, is longer
  const auto run = runChild(start);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 1);
  // The record was given as a relative name, but the message shows its full path.
  EXPECT_EQ(run.err, "vesk-tests: cannot write the failure record " + record.string() +
                         ": File too large\n");
  // The report is complete because it goes to a pipe, and the limit applies to files only.
  EXPECT_THAT(run.out, HasSubstr("2 items, 1 failure"));
  // The old record is 27 bytes, below the limit of 50. Finding it unchanged shows that the failed
  // write never touched it.
  EXPECT_EQ(contentsOf(record), old);
  EXPECT_EQ(entriesOf(folder_), before);
}

// `--failure-report /dev/null` as root must not turn the device into a file; other kinds of
// file are refused, and neither writing nor --rerun blocks on a FIFO.
TEST_F(ProgramTest, ARecordNeverReplacesWhatIsNotARecord) {
  struct Case {
    const char* name;
    bool rerun;
    bool fifo;  // otherwise a null device of our own
    int status;
    std::string err;  // after the record's name
  };
  // A null device is accepted for writing, and under --rerun it only draws a warning, so the
  // status stays 0. A FIFO is refused either way and fails the run although its one item passes.
  const std::vector<Case> cases{
      {"a null device", false, false, 0, ""},
      {"a null device, rerun", true, false, 0, ": it is a character device, not a regular file"},
      {"a FIFO", false, true, 1, ": it is a FIFO, not a regular file"},
      {"a FIFO, rerun", true, true, 1, ": it is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path node = folder_ / "record";
    // The cases share one name, and neither mkfifo nor making a device can replace an existing
    // node.
    fs::remove(node);
    if (c.fifo) {
      // Nothing opens the other end, so a program that simply opened the FIFO would block and this
      // test would hang.
      ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
    } else if (!testsupport::makeCharacterDevice(node, 1, 3)) {
      std::cout << "skipped: this user may not make device nodes\n";
      continue;
    }
    std::vector<std::string> arguments{"--match", "Evaluation", "--failure-report", "record"};
    if (c.rerun)
      arguments.push_back("--rerun");
    const auto run = runChild(launch(arguments));
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.out, HasSubstr("1 item, 0 failures"));
    // Every string contains the empty string, so a case without a message needs the exact
    // comparison.
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_THAT(run.err, HasSubstr(node.string() + c.err));
    }
    struct stat status {};
    // lstat looks at the entry itself and would not follow a link put in its place.
    ASSERT_EQ(::lstat(node.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & S_IFMT, c.fifo ? S_IFIFO : S_IFCHR);
    // The node is the sole entry, so no temporary file was left beside it.
    EXPECT_EQ(entriesOf(folder_), std::vector<fs::path>{"record"});
  }
}

TEST_F(ProgramTest, HelpFromAnOptionFileOrTheEnvironmentIsRejectedAndRunsNothing) {
  for (const bool inFile : {true, false}) {
    SCOPED_TRACE(inFile ? "option file" : "BDD_OPTIONS");
    // The first pass leaves its option file behind. Without this removal the second pass would
    // meet --help in both places, and could blame the file instead of the variable.
    fs::remove(folder_ / ".bdd");
    auto start = launch();
    if (inFile) {
      writeOptionFile("--help\n");
    } else {
      start.setup.environment["BDD_OPTIONS"] = "--help";
    }
    const auto run = runChild(start);
    EXPECT_EQ(run.status, 1);
    // Empty output shows that neither the help text nor an item was printed before the rejection.
    EXPECT_EQ(run.out, "");
    // The message starts with the source of the option: the full path of the file, or the name of
    // the variable.
    EXPECT_EQ(run.err,
              (inFile ? "in " + (folder_ / ".bdd").string() : std::string("in BDD_OPTIONS")) +
                  ": --help is taken from the command line only, not from here\n");
  }
}

TEST_F(ProgramTest, HelpGivenAValueIsRejectedAndRunsNothing) {
  const auto run = runChild(launch({"--help=true"}));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // The message quotes the value and names the command line as its source, in the same pattern as
  // for the other two sources.
  EXPECT_EQ(run.err, "on the command line: --help takes no value, got 'true'\n");
}

}  // namespace
}  // namespace suite
