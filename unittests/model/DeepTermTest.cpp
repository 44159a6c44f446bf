// Terms nested a million deep in each of the ways a term nests. Every operation must walk them
// on the heap: one call frame per level would overflow the call stack (and does so much sooner
// under the address sanitizer, which enlarges every frame).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "AllocationCounter.hpp"
#include "DeepTerms.hpp"
#include "Parser.hpp"
#include "Terms.hpp"

namespace vesk {
namespace {

using test::Nesting;
using test::var;

constexpr std::size_t depth = 1'000'000;

// The term of the given nesting whose innermost variable is `innermost`; chains through
// functions end in the argument `outermost`.
Expr deepTerm(Nesting nesting, std::string_view innermost, std::string_view outermost = "a") {
  switch (nesting) {
    case Nesting::throughBodies:
      return test::nestThroughBodies(depth, var(innermost));
    case Nesting::throughArguments:
      return test::nestThroughArguments(depth, var(innermost));
    case Nesting::throughFunctions:
      return test::nestThroughFunctions(depth, var(innermost), var(outermost));
  }
  return var(innermost);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t count = 0; count < times; ++count) {
    text += piece;
  }
  return text;
}

std::string expectedRendering(Nesting nesting, std::string_view innermost,
                              std::string_view outermost = "a") {
  switch (nesting) {
    case Nesting::throughBodies:
      return repeated("λx. ", depth) + std::string{innermost};
    case Nesting::throughArguments:
      return repeated("f ", depth) + std::string{innermost};
    case Nesting::throughFunctions:
      return std::string{innermost} + repeated(" a", depth - 1) + " " + std::string{outermost};
  }
  return {};
}

class DeepTerm : public ::testing::TestWithParam<Nesting> {};

TEST_P(DeepTerm, RendersInFull) {
  const Expr term = deepTerm(GetParam(), "x");
  const std::string expected = expectedRendering(GetParam(), "x");
  const std::string rendering = show(term);
  EXPECT_EQ(rendering.size(), expected.size());
  EXPECT_TRUE(rendering == expected) << "the rendering starts " << rendering.substr(0, 40);

  const std::string withContinuation = showsPrec(11, term, " and then");
  EXPECT_TRUE(withContinuation == expected + " and then");

  const std::vector<Expr> twice{term, term};
  EXPECT_TRUE(showList(twice, "") == "[" + expected + "," + expected + "]");

  const ParseResult result = Right{term};
  EXPECT_TRUE(showsPrec(11, result, "") == "(Right " + expected + ")");
}

TEST_P(DeepTerm, ComparesEqualTermsNodeByNode) {
  const Expr left = deepTerm(GetParam(), "x");
  const Expr right = deepTerm(GetParam(), "x");
  EXPECT_TRUE(left == right);
  EXPECT_FALSE(left != right);
  EXPECT_TRUE(left == left);
  EXPECT_TRUE(ParseResult{Right{left}} == ParseResult{Right{right}});
}

TEST_P(DeepTerm, FindsADifferenceAtTheDeepestPoint) {
  const Expr left = deepTerm(GetParam(), "x");
  const Expr right = deepTerm(GetParam(), "y");
  EXPECT_FALSE(left == right);
  EXPECT_FALSE(right == left);
  EXPECT_TRUE(left != right);
}

TEST_P(DeepTerm, FindsADifferenceInTheLastComponentCompared) {
  // Through functions the innermost variable is compared first and the outermost argument
  // last; in the other two nestings the innermost variable is also the last.
  const bool throughFunctions = GetParam() == Nesting::throughFunctions;
  const Expr left = deepTerm(GetParam(), "x", "a");
  const Expr right = throughFunctions ? deepTerm(GetParam(), "x", "b") : deepTerm(GetParam(), "z");
  EXPECT_FALSE(left == right);
  EXPECT_TRUE(right != left);
}

TEST_P(DeepTerm, CopiesShareAndOutliveTheOriginal) {
  Expr original = deepTerm(GetParam(), "x");
  const Expr copy = original;
  original = var("released");  // drops one of the two holders of the deep term
  const std::string expected = expectedRendering(GetParam(), "x");
  EXPECT_TRUE(show(copy) == expected);
  EXPECT_EQ(show(original), "released");
}

TEST_P(DeepTerm, DestructionGivesBackEveryBlock) {
  const auto before = testsupport::liveAllocations();
  {
    const Expr term = deepTerm(GetParam(), "x");
    EXPECT_GT(testsupport::liveAllocations() - before, static_cast<std::ptrdiff_t>(depth));
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

INSTANTIATE_TEST_SUITE_P(EachNesting, DeepTerm,
                         ::testing::Values(Nesting::throughBodies, Nesting::throughArguments,
                                           Nesting::throughFunctions),
                         ::testing::PrintToStringParamName());

// Nesting that alternates between the function of an application and the body of an
// abstraction: (λx. (λx. ( ... x) a) a) a.
TEST(DeepTerm, AlternatingNestingIsWalkedOnTheHeapToo) {
  const auto build = [](std::string_view innermost) {
    const Name x{"x"};
    const Expr a = var("a");
    Expr term = var(innermost);
    for (std::size_t level = 0; level < depth / 2; ++level) {
      term = Application{{Abstraction{{x, term}}, a}};
    }
    return term;
  };
  const Expr left = build("x");
  const std::string rendering = show(left);
  EXPECT_TRUE(rendering == repeated("λx. ", depth / 2) + "x" + repeated(" a", depth / 2));
  EXPECT_TRUE(left == build("x"));
  EXPECT_FALSE(left == build("y"));
}

// A term in which one deep sub-term is shared: freeing the outer terms one by one must free the
// shared part exactly once, when its last holder goes.
TEST(DeepTerm, SharedDeepSubTermIsFreedWithItsLastHolder) {
  const auto before = testsupport::liveAllocations();
  {
    std::vector<Expr> holders;
    {
      const Expr shared = test::nestThroughBodies(depth, var("x"));
      for (int index = 0; index < 4; ++index) {
        holders.push_back(Application{{var("f"), shared}});
      }
    }
    holders.erase(holders.begin(), holders.begin() + 3);
    EXPECT_TRUE(show(holders.front()) == "f " + repeated("λx. ", depth) + "x");
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

}  // namespace
}  // namespace vesk
