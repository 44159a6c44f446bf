// How option files and BDD_OPTIONS are split into words: blanks, quotes, escapes and comments.
// Seen through --match, which keeps its values exactly as they were split.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Sandbox.hpp"

namespace bdd::optionstest {
namespace {

// Runs one table of texts through two sources, an option file and BDD_OPTIONS, and compares the
// values that --match collected with the expected words. wordsCases holds the table, and
// variableCases keeps the rows that the variable splits in the same way. Two parameterized
// fixtures take one list each, and PrintTo gives every case its name. The plain tests at the end
// cover what differs or fails: a hash in the variable, and quotes or escapes left open.
struct WordsCase {
  std::string name;
  std::string text;
  std::vector<std::string> match;  // what --match collects from the text
  bool alsoInVariable;             // BDD_OPTIONS splits it alike (it has no comments)
};

// Shown by its name when a case fails.
void PrintTo(const WordsCase& c, std::ostream* out) {
  *out << c.name;
}

// In BackslashInDoubleQuotes the text a\"b\\c\d becomes a"b\cd, as the backslash goes and the
// character after it stays. In AdjacentPartsMakeOneWord x, 'y z', "w" and an escaped blank
// followed by v touch each other, so they join into the one word "xy zw v".
std::vector<WordsCase> wordsCases() {
  return {
      {"BlanksOfAnyKindSeparate", "-m a \t -m\nb\r\n--match=c\f\v", {"a", "b", "c"}, true},
      {"SingleQuotesKeepBlanks", "-m 'a b'", {"a b"}, true},
      {"DoubleQuotesKeepBlanks", "-m \"a  b\"", {"a  b"}, true},
      {"BackslashEscapesABlank", "-m a\\ b", {"a b"}, true},
      {"NoEscapesInSingleQuotes", "-m 'a\\b\\'", {"a\\b\\"}, true},
      {"BackslashInDoubleQuotes", R"(-m "a\"b\\c\d")", {"a\"b\\cd"}, true},
      {"QuotesOfTheOtherKindAreLiteral", R"(-m "it's" -m 'say "x"')", {"it's", "say \"x\""}, true},
      {"AdjacentPartsMakeOneWord", R"(-m x'y z'"w"\ v)", {"xy zw v"}, true},
      {"EmptyQuotesMakeAnEmptyWord", "-m '' -m \"\"", {"", ""}, true},
      {"QuotedValueMaySpanLines", "-m 'one\ntwo'", {"one\ntwo"}, true},
      {"HashInsideAWordIsLiteral", "-m a#b", {"a#b"}, true},
      {"QuotedOrEscapedHashIsLiteral", "-m '#a' -m \\#b", {"#a", "#b"}, true},
      {"NothingButBlanks", " \n\t\n", {}, true},
      {"CommentRunsToTheEndOfItsLine", "-m a # -m b\n-m c", {"a", "c"}, false},
      {"WholeLineComment", "# a comment -m x\n-m y\n#-m z", {"y"}, false},
      {"CommentHidesAnUnterminatedQuote", "-m y # don't", {"y"}, false},
  };
}

// Drops the rows with comments: in the variable a hash hides nothing, so their words would come
// out differently.
std::vector<WordsCase> variableCases() {
  std::vector<WordsCase> cases;
  for (const WordsCase& c : wordsCases()) {
    if (c.alsoInVariable) {
      cases.push_back(c);
    }
  }
  return cases;
}

// There are two fixtures because a suite is instantiated for one fixture, and the two sources get
// different lists of cases.
class WordsInFile : public testing::TestWithParam<WordsCase> {};
class WordsInVariable : public testing::TestWithParam<WordsCase> {};

TEST_P(WordsInFile, SplitAsExpected) {
  const WordsCase& c = GetParam();
  Sandbox sandbox;
  Sandbox::write(sandbox.work() / ".bdd", c.text);
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->match, c.match);
}

TEST_P(WordsInVariable, SplitAsExpected) {
  const WordsCase& c = GetParam();
  Sandbox sandbox;
  sandbox.environment["BDD_OPTIONS"] = c.text;
  const Settled settled = sandbox.settle({});
  const auto* config = std::get_if<Config>(&settled);
  ASSERT_NE(config, nullptr) << describe(settled);
  EXPECT_EQ(config->match, c.match);
}

// The names come from PrintTo, so each has to be unique within its list and made of letters,
// digits and underscores only, or GoogleTest refuses it.
INSTANTIATE_TEST_SUITE_P(Splitting, WordsInFile, testing::ValuesIn(wordsCases()),
                         testing::PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Splitting, WordsInVariable, testing::ValuesIn(variableCases()),
                         testing::PrintToStringParamName());

// The hash is a word of its own here and is refused as an argument. It is reported, not the
// unknown option behind it.
TEST(WordsInTheEnvironment, AHashDoesNotHideTheRest) {
  Sandbox sandbox;
  sandbox.environment["BDD_OPTIONS"] = "--fail-fast # --frobnicate";
  const Settled settled = sandbox.settle({});
  const auto* rejected = std::get_if<OptionsRejected>(&settled);
  ASSERT_NE(rejected, nullptr) << describe(settled);
  EXPECT_EQ(rejected->message, "in BDD_OPTIONS: unexpected argument '#' (no arguments are taken)");
}

TEST(WordsMalformed, NameTheFileAndTheLineOrTheVariable) {
  struct Case {
    std::string text;
    // A file is named with a line number, the variable without one.
    bool inFile;
    std::string expected;  // after the source's name
  };
  const std::vector<Case> cases = {
      {"-m a\n\n-m 'open\nstill open", true, ", line 3: unterminated single quote"},
      {"-m \"open", true, ", line 1: unterminated double quote"},
      {"-m 'closed\n'\n-m \"x\\\"", true, ", line 3: unterminated double quote"},
      {"-m x\\", true, ", line 1: backslash at the end with nothing to escape"},
      {"# it's a comment\n-m 'fine' -m \"not", true, ", line 2: unterminated double quote"},
      {"--jobs 'one", false, ": unterminated single quote"},
      {"-m \"a\\\"", false, ": unterminated double quote"},
      {"-m a\\", false, ": backslash at the end with nothing to escape"},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the text itself tells them apart.
    SCOPED_TRACE(c.text);
    Sandbox sandbox;
    std::string source = "in BDD_OPTIONS";
    if (c.inFile) {
      Sandbox::write(sandbox.home() / ".bdd", c.text);
      source = "in " + (sandbox.home() / ".bdd").string();
    } else {
      sandbox.environment["BDD_OPTIONS"] = c.text;
    }
    const Settled settled = sandbox.settle({"--fail-fast"});
    const auto* rejected = std::get_if<OptionsRejected>(&settled);
    ASSERT_NE(rejected, nullptr) << describe(settled);
    EXPECT_EQ(rejected->message, source + c.expected);
  }
}

}  // namespace
}  // namespace bdd::optionstest
