// The help text: what it holds, and when it is given instead of a configuration.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Sandbox.hpp"

namespace bdd::optionstest {
namespace {

using testing::HasSubstr;

// Settles command lines, option files and environments inside a Sandbox and checks which
// alternative of Settled comes back and what it says. Tests of the text go through helpFor, which
// hands on the text or records a failure. listedOptions parses that text back into a map, so that
// the listing can be compared with a fixed set of names. Where help must be refused or not asked
// for, the tests read the Settled value themselves, since helpFor would count such a result as a
// failure.
std::string helpFor(const Sandbox& sandbox, std::vector<std::string> arguments) {
  const Settled settled = sandbox.settle(std::move(arguments));
  const auto* help = std::get_if<HelpRequested>(&settled);
  if (help == nullptr) {
    // ADD_FAILURE marks the test as failed but goes on, so an empty text is returned.
    // FitsInAHundredColumns has no line to check in an empty text and fails through this mark
    // alone.
    ADD_FAILURE() << "expected help, got " << describe(settled);
    return {};
  }
  return help->text;
}

TEST(Help, StartsWithAUsageLineNamingTheProgram) {
  Sandbox sandbox;
  const std::string text = helpFor(sandbox, {"--help"});
  EXPECT_THAT(text, HasSubstr("Usage: spec-runner [OPTIONS]"));
}

// Option names listed in the help text, each with the explanation on its line.
std::map<std::string, std::string> listedOptions(const std::string& text) {
  // Two blanks, the names, an optional placeholder in capitals, at least two blanks, then the
  // explanation. A line "  -j,--jobs N  Some text" gives "-j,--jobs" and "Some text".
  static const std::regex optionLine(R"(^  ([-a-z,]+)(?: [A-Z]+)?  +(\S.*)$)");
  std::map<std::string, std::string> listed;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch parts;
    // The whole line has to match, so headings and lines indented by more than two blanks are
    // passed over.
    if (std::regex_match(line, parts, optionLine)) {
      std::istringstream names(parts[1].str());
      std::string name;
      // Names joined by commas are stored one by one with the same explanation. A name listed
      // twice would keep the later one and count once.
      while (std::getline(names, name, ',')) {
        listed[name] = parts[2].str();
      }
    }
  }
  return listed;
}

TEST(Help, ExplainsEveryOptionOnALineOfItsOwn) {
  Sandbox sandbox;
  const std::string text = helpFor(sandbox, {"--help"});
  const std::map<std::string, std::string> listed = listedOptions(text);
  // Every spelling counts as an entry of its own, short names and negations included. An option
  // added to or dropped from the help has to be changed here too.
  const std::vector<std::string> options = {
      "--help",       "--match",        "-m",          "--skip",
      "--fail-fast",  "--no-fail-fast", "--randomize", "--no-randomize",
      "--seed",       "--jobs",         "-j",          "--fail-on",
      "--no-fail-on", "--color",        "--no-color",  "--failure-report",
      "--rerun",      "--no-rerun"};
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    const auto found = listed.find(option);
    // This has to stop the test: the next line reads through the iterator.
    ASSERT_NE(found, listed.end()) << text;
    EXPECT_GT(found->second.size(), 10u) << found->second;
  }
  // The names above are distinct and all were found, so equal sizes mean that the help lists no
  // others.
  EXPECT_EQ(listed.size(), options.size()) << text;
}

TEST(Help, FitsInAHundredColumns) {
  Sandbox sandbox;
  std::istringstream lines(helpFor(sandbox, {"--help"}));
  std::string line;
  // The size is in bytes, so a character outside ASCII counts for more than one column.
  while (std::getline(lines, line)) {
    EXPECT_LE(line.size(), 100u) << line;
  }
}

TEST(Help, NamesTheSourcesInTheirOrder) {
  Sandbox sandbox;
  const std::string text = helpFor(sandbox, {"--help"});
  const std::vector<std::string> inOrder = {
      "1. the file .bdd in the home folder ($HOME/.bdd)",
      "2. the file .bdd in the current folder",
      "3. the environment: NO_COLOR",
      "BDD_OPTIONS",
      "4. the command line",
  };
  // Each search starts where the last match ended. A "BDD_OPTIONS" that stands before the NO_COLOR
  // line is therefore not accepted for the fourth part.
  std::size_t from = 0;
  for (const std::string& part : inOrder) {
    const std::size_t at = text.find(part, from);
    ASSERT_NE(at, std::string::npos) << "'" << part << "' missing or out of order in\n" << text;
    from = at + part.size();
  }
}

TEST(Help, WinsWhereverItIsAndWhateverElseIsWrong) {
  struct Case {
    const char* name;
    std::string homeFile;
    std::string bddOptions;
    std::vector<std::string> arguments;
  };
  // The trouble stands before --help, after it, or in a source read earlier than the command line.
  // "--jobs many" in the home file would by itself be a rejection, and so would --help there, yet
  // neither may hide the help asked for on the command line.
  const std::vector<Case> cases = {
      {"alone on the command line", "", "", {"--help"}},
      {"after a bad value", "", "", {"--jobs", "x", "--help"}},
      {"before an unknown option", "", "", {"--help", "--frobnicate"}},
      {"before a missing value", "", "", {"--help", "--jobs"}},
      {"with --rerun and no report", "", "", {"--rerun", "--help"}},
      {"with a malformed home file", "--jobs 'open", "", {"--help"}},
      {"with a rejected home file", "--jobs many", "", {"--help"}},
      {"with help in BDD_OPTIONS too", "", "--help", {"--help"}},
      {"with help in the home file too", "--help", "", {"--help", "--fail-fast"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    // Written even when the case leaves it empty; an empty file adds no options.
    Sandbox::write(sandbox.home() / ".bdd", c.homeFile);
    sandbox.environment["BDD_OPTIONS"] = c.bddOptions;
    EXPECT_THAT(helpFor(sandbox, c.arguments), HasSubstr("Usage:"));
  }
}

// After --match the next word is its value whatever it looks like. After "--" it is an argument,
// and as no arguments are taken the outcome is a rejection, not help.
TEST(Help, IsNotAskedForByAValueOrAnArgumentThatReadsLikeIt) {
  Sandbox sandbox;
  const Settled asValue = sandbox.settle({"--match", "--help"});
  const auto* config = std::get_if<Config>(&asValue);
  ASSERT_NE(config, nullptr) << describe(asValue);
  EXPECT_EQ(config->match, std::vector<std::string>{"--help"});

  const Settled afterDoubleDash = sandbox.settle({"--", "--help"});
  EXPECT_TRUE(std::holds_alternative<OptionsRejected>(afterDoubleDash))
      << describe(afterDoubleDash);
}

// Help is a request of whoever starts the run: from an option file or BDD_OPTIONS it would turn
// every run into one that runs nothing and succeeds.
TEST(Help, IsRejectedFromEverySourceButTheCommandLine) {
  enum class Where { homeFile, workFile, bddOptions };
  struct Case {
    const char* name;
    Where where;
    std::string words;
    // What follows the source and ": " in the message, as in "in BDD_OPTIONS: unknown option -h".
    std::string problem;
  };
  // -h is not an option name, so it gets the message for unknown options and not the one about the
  // command line. In the work file --help stands on the second line, yet the message gives no line
  // number.
  const std::vector<Case> cases = {
      {"--help in the home file", Where::homeFile, "--help",
       "--help is taken from the command line only, not from here"},
      {"--help among other options", Where::workFile, "--fail-fast\n--help # why not",
       "--help is taken from the command line only, not from here"},
      {"--help in BDD_OPTIONS", Where::bddOptions, "--jobs 2 --help",
       "--help is taken from the command line only, not from here"},
      {"-h in the home file", Where::homeFile, "-h", "unknown option -h"},
      {"-h in BDD_OPTIONS", Where::bddOptions, "-h", "unknown option -h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    std::string source;
    switch (c.where) {
      case Where::homeFile:
        Sandbox::write(sandbox.home() / ".bdd", c.words);
        source = "in " + (sandbox.home() / ".bdd").string();
        break;
      case Where::workFile:
        Sandbox::write(sandbox.work() / ".bdd", c.words);
        source = "in " + (sandbox.work() / ".bdd").string();
        break;
      case Where::bddOptions:
        sandbox.environment["BDD_OPTIONS"] = c.words;
        source = "in BDD_OPTIONS";
        break;
    }
    // The command line holds a valid option, so a rejection can come only from the source under
    // test.
    const Settled settled = sandbox.settle({"--fail-fast"});
    const auto* rejected = std::get_if<OptionsRejected>(&settled);
    ASSERT_NE(rejected, nullptr) << describe(settled);
    EXPECT_EQ(rejected->message, source + ": " + c.problem);
  }
}

TEST(Help, SaysThatFlagsTakeNoValueAndWhereHelpIsTaken) {
  Sandbox sandbox;
  const std::string text = helpFor(sandbox, {"--help"});
  EXPECT_THAT(text, HasSubstr("Flags take no value: --fail-fast=true is rejected"));
  EXPECT_THAT(text, HasSubstr("--help is taken from the command line only"));
}

// The shuffle moves the top-level groups and items too, not only those within a group.
TEST(Help, SaysThatTheShuffleReachesTheTopLevel) {
  Sandbox sandbox;
  const std::map<std::string, std::string> listed = listedOptions(helpFor(sandbox, {"--help"}));
  // Checked first because at() throws when the name is not in the map.
  ASSERT_EQ(listed.count("--randomize"), 1u);
  EXPECT_EQ(listed.at("--randomize"), "Shuffle the order at the top level and within every group");
}

}  // namespace
}  // namespace bdd::optionstest
