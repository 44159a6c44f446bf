/*
 * Checks the two-sided result of a parse: construction, equality, and rendering alone, at a
 * precedence and in lists. Left carries an error text and Right a term, and the side counts in
 * comparisons as much as the value does. Most cases sit in tables that combine a shared error
 * result with terms wrapped by a small helper, and each row is traced so that a failure names its
 * case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "Parser.hpp"
#include "Terms.hpp"

namespace vesk {
namespace {

using namespace std::string_view_literals;
using test::app;
using test::characterCount;
using test::lam;
using test::var;

// The static is built on the first call and handed out by reference. Tables that store a
// ParseResult take a copy of it.
const ParseResult& errorResult() {
  static const ParseResult result = Left{Text{"unimplemented"}};
  return result;
}

// Taking an Expr lets callers pass a bare Abstraction as well, which converts at the call. The
// term is then moved into the Right.
ParseResult success(Expr term) {
  return Right{std::move(term)};
}

TEST(ParseResult, LeftHoldsTheErrorText) {
  const ParseResult result = Left{Text{"oops"}};
  const auto* left = std::get_if<Left<Text>>(&result.alternative());
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->value.utf8(), "oops"sv);
  EXPECT_EQ(std::get_if<Right<Expr>>(&result.alternative()), nullptr);
}

TEST(ParseResult, RightHoldsTheVeryTermItIsGiven) {
  const Expr term = lam("x", var("x"));
  const ParseResult result = Right{term};
  const auto* right = std::get_if<Right<Expr>>(&result.alternative());
  ASSERT_NE(right, nullptr);
  // The same address means that wrapping a term in a Right keeps its node.
  EXPECT_EQ(&right->value.alternative(), &term.alternative());
}

TEST(ParseResult, SidesConvertFromWhatTheirTypesAccept) {
  // Neither argument has the type of its side yet: a literal must become a Text and an Abstraction
  // an Expr on the way into the result.
  const ParseResult fromLiteral = Left{"oops"};
  const ParseResult fromAlternative = Right{Abstraction{{Name{"x"}, var("x")}}};
  EXPECT_EQ(show(fromLiteral), R"(Left "oops")");
  EXPECT_EQ(show(fromAlternative), "Right λx. x");
}

TEST(ParseResult, EqualWhenTheSameSideHoldsEqualValues) {
  struct Case {
    std::string_view description;
    ParseResult left;
    ParseResult right;
    bool equal;
  };
  const Name x{"x"};
  // The last two rows hold values that render alike on different sides, so an equality based on
  // the value's text alone would wrongly accept them.
  const Case cases[] = {
      {"the error result against itself", errorResult(), errorResult(), true},
      {"equal error texts", Left{Text{"unimplemented"}}, errorResult(), true},
      {"error against success", errorResult(), success(Abstraction{{x, Variable{x}}}), false},
      {"error texts differing in case", Left{Text{"Unimplemented"}}, errorResult(), false},
      {"an error text and a prefix of it", Left{Text{"unimplement"}}, errorResult(), false},
      {"empty error texts", Left{Text{""}}, Left{Text{""}}, true},
      {"separately built equal terms", success(lam("x", var("x"))), success(lam("x", var("x"))),
       true},
      {"unequal terms", success(lam("x", var("x"))), success(lam("y", var("y"))), false},
      {"a text against a term that renders like it", Left{Text{"x"}}, success(var("x")), false},
      {"empty text against empty name", Left{Text{""}}, success(var("")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // Each pair is compared in both orders and with both operators, which catches an asymmetric ==
    // or a != that disagrees with it.
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
    EXPECT_EQ(c.right != c.left, !c.equal);
  }
}

// With Text on both sides the held type cannot tell them apart, so only the side itself makes Left
// "a" differ from Right "a".
TEST(ParseResult, SidesStayApartWhenTheyHoldTheSameType) {
  using Choice = Either<Text, Text>;
  const Choice left = Left{Text{"a"}};
  const Choice right = Right{Text{"a"}};
  EXPECT_NE(left, right);
  EXPECT_EQ(left, Choice{Left{Text{"a"}}});
  EXPECT_EQ(show(left), R"(Left "a")");
  EXPECT_EQ(show(right), R"(Right "a")");
}

TEST(ParseResult, ShowWritesThePrefixAndTheValueNeverParenthesised) {
  struct Case {
    ParseResult result;
    std::string_view rendering;
    // Counted in code points, not bytes: "Right λx. x" has 11 characters but 12 bytes, because λ
    // takes two.
    std::size_t characters;
  };
  // In the last row \& parts the escape from the digit, since \2331 would read as one number. It
  // adds two characters: Left and a space make 5, the quotes 2, \233 4, \& 2 and the digit 1,
  // together 14.
  const Case cases[] = {
      {errorResult(), R"(Left "unimplemented")", 20},
      {success(lam("x", var("x"))), "Right λx. x", 11},
      {success(app(var("f"), var("x"))), "Right f x", 9},
      {success(app(lam("x", var("x")), var("y"))), "Right λx. x y", 13},
      {success(var("")), "Right ", 6},
      {Left{Text{""}}, R"(Left "")", 7},
      // Non-ASCII is escaped in an error text, written as it is in a term.
      {Left{Text{"λx. x"}}, R"(Left "\955x. x")", 15},
      {Left{Text{"bad \xFF byte"}}, R"(Left "bad \65533 byte")", 22},
      {Left{Text{"é1"}}, R"(Left "\233\&1")", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rendering);
    const std::string rendering = show(c.result);
    EXPECT_EQ(rendering, c.rendering);
    EXPECT_EQ(characterCount(rendering), c.characters);
  }
}

TEST(ParseResult, ParenthesisedFromPrecedenceElevenOn) {
  // The extreme values would expose a threshold test that does arithmetic on the precedence and
  // overflows.
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  struct Case {
    ParseResult result;
    std::int64_t precedence;
    std::string_view continuation;
    std::string_view rendering;
  };
  // Parentheses start exactly between 10 and 11, whatever the side. The continuation follows the
  // closing parenthesis and is copied raw: the quote and backslash in the last row stay unescaped,
  // and "1" joins x directly as x1.
  const Case cases[] = {
      {errorResult(), lowest, "", R"(Left "unimplemented")"},
      {errorResult(), -1, "", R"(Left "unimplemented")"},
      {errorResult(), 0, "", R"(Left "unimplemented")"},
      {errorResult(), 10, "", R"(Left "unimplemented")"},
      {errorResult(), 11, "", R"((Left "unimplemented"))"},
      {errorResult(), 12, "", R"((Left "unimplemented"))"},
      {errorResult(), highest, "", R"((Left "unimplemented"))"},
      {success(lam("x", var("x"))), lowest, "", "Right λx. x"},
      {success(lam("x", var("x"))), 10, "", "Right λx. x"},
      {success(lam("x", var("x"))), 11, "", "(Right λx. x)"},
      {success(lam("x", var("x"))), highest, "", "(Right λx. x)"},
      {success(app(var("f"), var("x"))), 11, "", "(Right f x)"},
      {errorResult(), 0, " and more", R"(Left "unimplemented" and more)"},
      {errorResult(), 11, " and more", R"((Left "unimplemented") and more)"},
      {success(var("x")), 0, "1", "Right x1"},
      {errorResult(), 0, "1\"\\", R"(Left "unimplemented"1"\)"},
  };
  for (const Case& c : cases) {
    // Several rows share one rendering, so the precedence is needed to tell which of them failed.
    SCOPED_TRACE(::testing::Message() << c.rendering << " at " << c.precedence);
    EXPECT_EQ(showsPrec(c.precedence, c.result, c.continuation), c.rendering);
  }
}

TEST(ParseResult, ShowIsShowsPrecAtZeroWithoutContinuation) {
  const ParseResult results[] = {errorResult(), success(lam("x", var("x"))), Left{Text{""}}};
  for (const ParseResult& result : results) {
    EXPECT_EQ(show(result), showsPrec(0, result, ""));
  }
}

TEST(ParseResult, ListsResultsUnparenthesisedSeparatedByBareCommas) {
  // An empty list still gets its brackets, and the continuation comes after the closing one.
  const std::vector<ParseResult> none;
  const std::vector<ParseResult> two{errorResult(), success(lam("x", var("x")))};
  EXPECT_EQ(showList(none, ""), "[]");
  EXPECT_EQ(showList(none, "!"), "[]!");
  const std::string rendering = showList(two, "");
  EXPECT_EQ(rendering, R"([Left "unimplemented",Right λx. x])");
  // Two brackets, one comma, 20 characters for the error and 11 for the term make 34, so there is
  // no space after the comma and no parenthesis around an element.
  EXPECT_EQ(characterCount(rendering), 34U);
  EXPECT_EQ(showList(two, " end"), R"([Left "unimplemented",Right λx. x] end)");
}

}  // namespace
}  // namespace vesk
