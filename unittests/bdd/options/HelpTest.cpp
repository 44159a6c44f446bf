// The help text: what it holds, and when it is given instead of a configuration.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Sandbox.hpp"

namespace bdd::testing {
namespace {

// Settles options inside a Sandbox and examines the HelpRequested alternative of the Settled
// result. helpFor does this for the tests that expect help; on any other outcome it records a
// failure and returns an empty string, so the test is marked failed yet runs on. The earlier tests
// look at the text itself: its usage line, its list of options, its width and the order of its
// parts. The last two look at what brings help up and what does not.
std::string helpFor(const Sandbox& sandbox, std::vector<std::string> arguments) {
  const Settled settled = sandbox.settle(std::move(arguments));
  const auto* help = std::get_if<HelpRequested>(&settled);
  if (help == nullptr) {
    ADD_FAILURE() << "expected help, got " << describe(settled);
    return {};
  }
  return help->text;
}

TEST(Help, StartsWithAUsageLineNamingTheProgram) {
  Sandbox sandbox;
  const std::string text = helpFor(sandbox, {"--help"});
  EXPECT_NE(text.find("Usage: spec-runner [OPTIONS]"), std::string::npos) << text;
}

// Option names listed in the help text, each with the explanation on its line.
std::map<std::string, std::string> listedOptions(const std::string& text) {
  // Two spaces, comma-joined names, an optional placeholder in capitals, at least two more spaces,
  // then the explanation. A line such as "  -x,--xyz N  Some text" yields "-x,--xyz" and "Some
  // text"; a line indented deeper does not match, so continuation lines are passed over.
  static const std::regex optionLine(R"(^  ([-a-z,]+)(?: [A-Z]+)?  +(\S.*)$)");
  std::map<std::string, std::string> listed;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch parts;
    if (std::regex_match(line, parts, optionLine)) {
      std::istringstream names(parts[1].str());
      std::string name;
      while (std::getline(names, name, ',')) {
        // Short and long names on one line become separate entries sharing one explanation, which
        // is why the list below holds "-m" beside "--match".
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
  const std::vector<std::string> options = {
      "--help",       "--match",        "-m",          "--skip",
      "--fail-fast",  "--no-fail-fast", "--randomize", "--no-randomize",
      "--seed",       "--jobs",         "-j",          "--fail-on",
      "--no-fail-on", "--color",        "--no-color",  "--failure-report",
      "--rerun",      "--no-rerun"};
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    const auto found = listed.find(option);
    // An assertion rather than an expectation, because the next line dereferences the iterator.
    ASSERT_NE(found, listed.end()) << text;
    EXPECT_GT(found->second.size(), 10u) << found->second;
  }
  // Catches the opposite gap: an option in the help text that the list above lacks. A new option
  // has to be added to both.
  EXPECT_EQ(listed.size(), options.size()) << text;
}

TEST(Help, FitsInAHundredColumns) {
  Sandbox sandbox;
  std::istringstream lines(helpFor(sandbox, {"--help"}));
  std::string line;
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
  std::size_t from = 0;
  for (const std::string& part : inOrder) {
    const std::size_t at = text.find(part, from);
    ASSERT_NE(at, std::string::npos) << "'" << part << "' missing or out of order in\n" << text;
    // Searching on from the end of the last match is what enforces the order; a part found only
    // earlier in the text counts as missing.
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
  const std::vector<Case> cases = {
      {"alone on the command line", "", "", {"--help"}},
      {"after a bad value", "", "", {"--jobs", "x", "--help"}},
      {"before an unknown option", "", "", {"--help", "--frobnicate"}},
      {"before a missing value", "", "", {"--help", "--jobs"}},
      {"with --rerun and no report", "", "", {"--rerun", "--help"}},
      {"with a malformed home file", "--jobs 'open", "", {"--help"}},
      {"with a rejected home file", "--jobs many", "", {"--help"}},
      {"in BDD_OPTIONS", "", "--help", {}},
      {"in the home file", "--help", "", {"--fail-fast"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sandbox for each case, so one case's home file and variables cannot reach the next.
    Sandbox sandbox;
    Sandbox::write(sandbox.home() / ".bdd", c.homeFile);
    sandbox.environment["BDD_OPTIONS"] = c.bddOptions;
    EXPECT_NE(helpFor(sandbox, c.arguments).find("Usage:"), std::string::npos);
  }
}

TEST(Help, IsNotAskedForByAValueOrAnArgumentThatReadsLikeIt) {
  Sandbox sandbox;
  // --match takes the following argument as its value whatever it looks like, so no help is
  // requested.
  const Settled asValue = sandbox.settle({"--match", "--help"});
  const auto* config = std::get_if<Config>(&asValue);
  ASSERT_NE(config, nullptr) << describe(asValue);
  EXPECT_EQ(config->match, std::vector<std::string>{"--help"});

  // After "--" the word is a plain argument, and those are rejected.
  const Settled afterDoubleDash = sandbox.settle({"--", "--help"});
  EXPECT_TRUE(std::holds_alternative<OptionsRejected>(afterDoubleDash))
      << describe(afterDoubleDash);
}

}  // namespace
}  // namespace bdd::testing
