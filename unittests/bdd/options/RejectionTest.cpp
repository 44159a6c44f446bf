// Rejected options: each one gives a single line naming the source, the option and the value.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Sandbox.hpp"

namespace bdd::optionstest {
namespace {

using testing::StartsWith;

// The value picks both how a case's words are delivered and which prefix its message gets, so a
// new enumerator needs a branch in sourceName() and in the test's own switch.
enum class Where { homeFile, workFile, bddOptions, commandLine };

// The name also becomes the last part of the test's name, so it has to be unique in the table and
// hold nothing but letters, digits and underscores.
struct RejectionCase {
  std::string name;
  Where where;
  // For the command line each element is passed on as one argument, unquoted. For the other
  // sources joined() wraps it in single quotes without escaping, so a word may not hold a single
  // quote itself.
  std::vector<std::string> words;  // joined by blanks for the files and BDD_OPTIONS
  // Leaves out the separating colon and blank, which the test puts between the source's name and
  // this text.
  std::string expected;            // the message after the source's name
};

// Shown by its name when a case fails.
void PrintTo(const RejectionCase& c, std::ostream* out) {
  *out << c.name;
}

std::vector<RejectionCase> rejectionCases() {
  using enum Where;
  // Several entries sit right at a limit: 1025 is one more than the largest job count, and
  // 18446744073709551616 is 2 to the power of 64, one more than the largest seed. Strings holding
  // a NUL are built with an explicit length, because a plain literal would end at the NUL: "fail",
  // the NUL and "ures" make 9 bytes, and "--failure-report=a" with its NUL makes 19. A change to
  // such a literal has to change its length too. A doubled backslash in an expected text stands
  // for the visible escape, not for the control character.
  return {
      {"UnknownLongOption", commandLine, {"--frobnicate"}, "unknown option --frobnicate"},
      {"UnknownOptionWithValue", bddOptions, {"--frobnicate=3"}, "unknown option --frobnicate"},
      {"UnknownShortOption", homeFile, {"-x"}, "unknown option -x"},
      {"NoHelpShorthand", commandLine, {"-h"}, "unknown option -h"},
      {"StrayArgument",
       workFile,
       {"--fail-fast", "stray"},
       "unexpected argument 'stray' (no arguments are taken)"},
      {"OptionAfterDoubleDashIsAnArgument",
       commandLine,
       {"--", "--jobs", "2"},
       "unexpected argument '--jobs' (no arguments are taken)"},
      {"JobsNotANumber", homeFile, {"--jobs", "x"}, "--jobs: 'x' is not a whole number"},
      {"JobsTrailingJunk", commandLine, {"-j4x"}, "--jobs: '4x' is not a whole number"},
      {"JobsEmpty", commandLine, {"--jobs="}, "--jobs: '' is not a whole number"},
      {"JobsZero", workFile, {"--jobs", "0"}, "--jobs: '0' is out of range (1 to 1024)"},
      {"JobsTooMany", commandLine, {"--jobs=1025"}, "--jobs: '1025' is out of range (1 to 1024)"},
      {"JobsNegative", bddOptions, {"-j", "-3"}, "--jobs: '-3' is out of range (1 to 1024)"},
      {"JobsHuge",
       commandLine,
       {"--jobs", "99999999999999999999999"},
       "--jobs: '99999999999999999999999' is out of range (1 to 1024)"},
      {"SeedTooLarge",
       commandLine,
       {"--seed", "18446744073709551616"},
       "--seed: '18446744073709551616' is out of range (0 to 18446744073709551615)"},
      {"SeedNegative",
       commandLine,
       {"--seed=-1"},
       "--seed: '-1' is out of range (0 to 18446744073709551615)"},
      {"SeedHex", bddOptions, {"--seed", "0x10"}, "--seed: '0x10' is not a whole number"},
      {"SeedPlusSign", commandLine, {"--seed", "+1"}, "--seed: '+1' is not a whole number"},
      {"SeedBlank", commandLine, {"--seed", " 1"}, "--seed: ' 1' is not a whole number"},
      {"FailOnUnknownWord",
       commandLine,
       {"--fail-on", "bogus"},
       "--fail-on: 'bogus' is not one of empty, focused, pending"},
      {"FailOnBadWordInList",
       homeFile,
       {"--fail-on", "empty,Pending"},
       "--fail-on: 'Pending' is not one of empty, focused, pending"},
      {"FailOnEmptyWordInList",
       commandLine,
       {"--fail-on=empty,,focused"},
       "--fail-on: '' is not one of empty, focused, pending"},
      {"MissingValueLong", commandLine, {"--fail-fast", "--jobs"}, "--jobs: a value is missing"},
      {"MissingValueShort", bddOptions, {"-m"}, "-m: a value is missing"},
      {"MissingFileName", workFile, {"--failure-report"}, "--failure-report: a value is missing"},
      {"EmptyFileName",
       commandLine,
       {"--failure-report="},
       "--failure-report: the file name is empty"},
      {"FlagWithValue", commandLine, {"--fail-fast=yes"}, "--fail-fast takes no value, got 'yes'"},
      {"NegatedFlagWithValue", bddOptions, {"--no-color=1"}, "--no-color takes no value, got '1'"},
      {"FlagWithEmptyValue", commandLine, {"--fail-fast="}, "--fail-fast takes no value, got ''"},
      {"HelpWithValue", commandLine, {"--help=true"}, "--help takes no value, got 'true'"},
      {"UnknownOptionWithNewline", commandLine, {"--foo\nbar"}, "unknown option --foo\\nbar"},
      {"UnknownShortOptionEscape", commandLine, {"-\x1b"}, "unknown option -\\x1b"},
      {"UnknownOptionWithControlsInAFile",
       workFile,
       {"--\x7f\x01=x"},
       "unknown option --\\x7f\\x01"},
      {"FileNameWithNul",
       workFile,
       {"--failure-report", std::string("fail\0ures", 9)},
       "--failure-report: the file name 'fail\\x00ures' holds a NUL byte"},
      {"FileNameWithNulOnTheCommandLine",
       commandLine,
       {std::string("--failure-report=a\0", 19)},
       "--failure-report: the file name 'a\\x00' holds a NUL byte"},
      {"RerunWithoutReport",
       commandLine,
       {"--rerun"},
       "--rerun needs the failure record of an earlier run, but no source gives "
       "--failure-report FILE"},
      {"RerunInAFileWithoutReport",
       homeFile,
       {"--rerun"},
       "--rerun needs the failure record of an earlier run, but no source gives "
       "--failure-report FILE"},
  };
}

// The path of an option file depends on the sandbox of the running test, so this part of the
// message is worked out here and cannot stand in the table.
std::string sourceName(const Sandbox& sandbox, Where where) {
  switch (where) {
    case Where::homeFile:
      return "in " + (sandbox.home() / ".bdd").string();
    case Where::workFile:
      return "in " + (sandbox.work() / ".bdd").string();
    case Where::bddOptions:
      return "in BDD_OPTIONS";
    case Where::commandLine:
      return "on the command line";
  }
  // Each of the four enumerators returns above, so only a value outside the enumeration gets here.
  return {};
}

// Turns {"--jobs", "x"} into '--jobs' 'x', quotes included.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  // An empty text marks the first word. From then on the text holds at least a pair of quotes,
  // even if that word was empty, so each later word gets its blank.
  for (const std::string& word : words) {
    // Quoted, so that a word with a blank or an empty word reaches the option as it is.
    text += (text.empty() ? "'" : " '") + word + "'";
  }
  return text;
}

class Rejection : public testing::TestWithParam<RejectionCase> {};

// Puts the words into exactly one source, settles, and compares the whole message, so a wrong
// source name, a second line or any extra text fails the case.
TEST_P(Rejection, NamesSourceOptionAndValue) {
  const RejectionCase& c = GetParam();
  Sandbox sandbox;
  // Stays empty unless the command line is the source under test, so that no other source can
  // cause the rejection.
  std::vector<std::string> arguments;
  switch (c.where) {
    case Where::homeFile:
      Sandbox::write(sandbox.home() / ".bdd", joined(c.words));
      break;
    case Where::workFile:
      Sandbox::write(sandbox.work() / ".bdd", joined(c.words));
      break;
    case Where::bddOptions:
      sandbox.environment["BDD_OPTIONS"] = joined(c.words);
      break;
    case Where::commandLine:
      arguments = c.words;
      break;
  }
  // Has to come after the switch: settling works with the option files and the environment as they
  // stand at this call.
  const Settled settled = sandbox.settle(arguments);
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  // The pointer is null when the outcome is not a rejection. The assertion ends the test before
  // the pointer is used and tells what came out instead.
  ASSERT_NE(rejected, nullptr) << describe(settled);
  EXPECT_EQ(rejected->message, sourceName(sandbox, c.where) + ": " + c.expected);
}

INSTANTIATE_TEST_SUITE_P(Options, Rejection, testing::ValuesIn(rejectionCases()),
                         testing::PrintToStringParamName());

// Three sources are faulty at once: the work folder's file, BDD_OPTIONS and the command line.
// Expecting the file's message pins down the order in which faults are reported.
TEST(RejectionOrder, TheEarliestFaultySourceIsNamed) {
  Sandbox sandbox;
  Sandbox::write(sandbox.work() / ".bdd", "--jobs none");
  sandbox.environment["BDD_OPTIONS"] = "--frobnicate";
  const Settled settled = sandbox.settle({"--seed", "x"});
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  ASSERT_NE(rejected, nullptr) << describe(settled);
  EXPECT_EQ(rejected->message,
            "in " + (sandbox.work() / ".bdd").string() + ": --jobs: 'none' is not a whole number");
}

TEST(RejectionOrder, RerunFromTheStartingConfigurationNeedsAReportToo) {
  Sandbox sandbox;
  Config start = defaultConfig();
  // Neither a file, nor BDD_OPTIONS, nor the command line asks for a rerun here, so the rejection
  // can only come from the configuration passed as the start.
  start.rerun = true;
  const Settled settled = sandbox.settle({}, start);
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  ASSERT_NE(rejected, nullptr) << describe(settled);
  // Only the beginning is compared, since the rest of the wording is checked by the rerun cases of
  // the table.
  EXPECT_THAT(rejected->message,
              StartsWith("in the configuration handed to the runner: --rerun needs"));
}

TEST(RejectionText, AValueHoldingControlCharactersStaysOnOneLine) {
  Sandbox sandbox;
  // The compiler turns these escapes into a real newline, a real tab and the byte 1, so the file
  // holds the raw characters within single quotes. The expected message has doubled backslashes,
  // because there they must appear as readable text.
  Sandbox::write(sandbox.home() / ".bdd", "--jobs '1\n\t2\x01'");
  const Settled settled = sandbox.settle({});
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  ASSERT_NE(rejected, nullptr) << describe(settled);
  EXPECT_EQ(rejected->message, "in " + (sandbox.home() / ".bdd").string() +
                                   ": --jobs: '1\\n\\t2\\x01' is not a whole number");
}

// One rule for every flag: it takes no value, whatever the value is, from any source; the
// plain flag is taken.
TEST(RejectionOfFlagValues, EveryFlagRejectsEveryValue) {
  const std::vector<std::string> flags = {
      "--help",  "--fail-fast", "--no-fail-fast", "--randomize", "--no-randomize",
      "--color", "--no-color",  "--no-fail-on",   "--rerun",     "--no-rerun"};
  // The values include ones that read like a sensible setting, such as "true" or "0", and the
  // empty one, which gives "--color=" with nothing after the equals sign.
  const std::vector<std::string> values = {"true", "false", "yes", "no", "1", "0", "", "on"};
  for (const std::string& flag : flags) {
    for (const std::string& value : values) {
      for (const bool fromEnvironment : {false, true}) {
        // Ten flags, eight values and two sources make 160 runs within one test, so the trace is
        // what tells which combination failed.
        SCOPED_TRACE(flag + "=" + value + (fromEnvironment ? " in BDD_OPTIONS" : ""));
        Sandbox sandbox;
        // A report file is named in each run, because --rerun without one has a rejection of its
        // own, which could take the place of the message expected here.
        std::vector<std::string> arguments = {"--failure-report", "record"};
        if (fromEnvironment) {
          sandbox.environment["BDD_OPTIONS"] = "'" + flag + "=" + value + "'";
        } else {
          arguments.push_back(flag + "=" + value);
        }
        const Settled settled = sandbox.settle(arguments);
        const auto* rejected = std::get_if<OptionsRejected>(&settled);
        // Leaves the whole test at the first combination that is not rejected, while a wrong
        // message below lets the loops go on.
        ASSERT_NE(rejected, nullptr) << describe(settled);
        EXPECT_EQ(rejected->message,
                  std::string(fromEnvironment ? "in BDD_OPTIONS" : "on the command line") + ": " +
                      flag + " takes no value, got '" + value + "'");
      }
    }
    // Asking for help is an outcome of its own and not a configuration, so --help is left out of
    // this check.
    if (flag != "--help") {
      SCOPED_TRACE(flag + " alone");
      Sandbox sandbox;
      const Settled settled = sandbox.settle({"--failure-report", "record", flag});
      EXPECT_TRUE(std::holds_alternative<Config>(settled)) << describe(settled);
    }
  }
}

TEST(RejectionText, TheNameOfAnOptionFileIsEscaped) {
  Sandbox sandbox;
  // The folder really carries a newline and an escape character in its name. The hex escape ends
  // at the bracket, which is no hex digit.
  const std::filesystem::path home = sandbox.root() / "home\nof\x1b[1m";
  std::filesystem::create_directory(home);
  Sandbox::write(home / ".bdd", "--frobnicate");
  // The constructor has pointed HOME at the plain home folder, so it must be changed before
  // settling for the oddly named one to be searched.
  sandbox.environment["HOME"] = home.string();
  const Settled settled = sandbox.settle({});
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  ASSERT_NE(rejected, nullptr) << describe(settled);
  // Only the part below the root is written out in escaped form. The root's own path is expected
  // unchanged.
  EXPECT_EQ(rejected->message, "in " + sandbox.root().string() +
                                   "/home\\nof\\x1b[1m/.bdd: unknown option --frobnicate");
}

}  // namespace
}  // namespace bdd::optionstest
