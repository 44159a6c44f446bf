/*
 * Checks the text that show, showsPrec and showList produce for terms. One table of terms and
 * renderings serves both the plain rendering and the test that precedence changes nothing; the
 * remaining tests use small tables or terms of their own. Expected texts are compared as exact
 * bytes, and the table also gives a count of characters, which differs from the bytes wherever a λ
 * occurs.
 */
#include <gtest/gtest.h>

#include <cstddef>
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

// `characters` counts code points, not bytes: `λx. x` has 5 characters in 6 bytes.
struct RenderingCase {
  Expr term;
  std::string_view rendering;
  std::size_t characters;
};

// The rendering is ambiguous on purpose of the format: applying `λx. x` to `y` and abstracting
// over `x y` both give `λx. x y`. Names are written without quotes or escapes, and an empty name
// leaves its separators standing, so two empty names applied give a single blank.
std::vector<RenderingCase> renderingCases() {
  return {
      {var("x"), "x", 1},
      {lam("x", var("x")), "λx. x", 5},
      {app(var("f"), var("x")), "f x", 3},
      {lam("x", lam("y", var("x"))), "λx. λy. x", 9},
      {app(var("f"), lam("x", var("x"))), "f λx. x", 7},
      {app(lam("x", var("x")), var("y")), "λx. x y", 7},
      {lam("x", app(var("x"), var("y"))), "λx. x y", 7},
      {app(app(var("f"), var("g")), var("x")), "f g x", 5},
      {app(var("f"), app(var("g"), var("x"))), "f g x", 5},
      {var("a b"), "a b", 3},
      {var("λy. y"), "λy. y", 5},
      {var(""), "", 0},
      {lam("", var("x")), "λ. x", 4},
      {lam("", var("")), "λ. ", 3},
      {app(var(""), var("")), " ", 1},
      {app(var("a"), var("f")), "a f", 3},
      {app(app(var("f"), var("g")), app(var("h"), var("x"))), "f g h x", 7},
      {lam("long name", app(lam("λ", var("\"\\")), var("x"))), "λlong name. λλ. \"\\ x", 20},
  };
}

TEST(ExprShow, RendersEachAlternativeWithoutGroupingMarks) {
  for (const RenderingCase& c : renderingCases()) {
    SCOPED_TRACE(c.rendering);
    const std::string rendering = show(c.term);
    EXPECT_EQ(rendering, c.rendering);
    EXPECT_EQ(characterCount(rendering), c.characters);
  }
}

TEST(ExprShow, LambdaIsOneCharacterOfTwoBytes) {
  const std::string rendering = show(lam("x", var("x")));
  // The λ is spelled out as its two UTF-8 bytes, so this check does not depend on the encoding of
  // the source file. Two bytes for λ and four for `x. x` make 6.
  EXPECT_EQ(rendering, "\xCE\xBBx. x");
  EXPECT_EQ(rendering.size(), 6U);
  EXPECT_EQ(characterCount(rendering), 5U);
}

TEST(ExprShow, CopiesNameBytesUnchangedEvenWhenIllFormed) {
  // The sv suffix keeps the zero byte; a plain literal turned into a view would end in front of
  // it.
  EXPECT_EQ(show(app(var("\xFF\0"sv), var("\n\x1b"))), "\xFF\0 \n\x1b"sv);
}

TEST(ExprShow, SharedSubTermsRenderAtEveryPlaceLikeUnsharedOnes) {
  const Expr shared = lam("x", var("x"));
  const Expr withSharing = app(app(shared, shared), shared);
  const Expr withoutSharing = app(app(lam("x", var("x")), lam("x", var("x"))), lam("x", var("x")));
  EXPECT_EQ(show(withSharing), "λx. x λx. x λx. x");
  EXPECT_EQ(show(withSharing), show(withoutSharing));
  // Rendering the same term twice must give the same text, so a first call may leave nothing
  // behind that alters the next.
  EXPECT_EQ(show(withSharing), show(withSharing));
}

TEST(ExprShowsPrec, IgnoresThePrecedence) {
  // Includes both ends of the 64-bit range and a negative value, so arithmetic on the precedence
  // would have to cope with the extremes.
  const std::int64_t precedences[] = {std::numeric_limits<std::int64_t>::min(), -1, 0, 10, 11, 12,
                                      std::numeric_limits<std::int64_t>::max()};
  for (const RenderingCase& c : renderingCases()) {
    for (const std::int64_t precedence : precedences) {
      SCOPED_TRACE(::testing::Message() << c.rendering << " at " << precedence);
      EXPECT_EQ(showsPrec(precedence, c.term, ""), c.rendering);
    }
  }
}

// The continuation is placed after the term as it stands, with no separator and no escaping: `x`
// followed by `x` gives `xx`.
TEST(ExprShowsPrec, AppendsTheContinuationUnchanged) {
  struct Case {
    Expr term;
    std::int64_t precedence;
    std::string_view continuation;
    std::string_view result;
  };
  // The closing bracket in `λx. x)` comes from the continuation alone; precedence 11 adds none.
  // With an empty name only the continuation remains.
  const Case cases[] = {
      {var("x"), 0, "x", "xx"},
      {var("x"), 0, "", "x"},
      {lam("x", var("x")), 11, "", "λx. x"},
      {app(var("f"), var("x")), 11, "", "f x"},
      {lam("x", var("x")), 11, ")", "λx. x)"},
      {app(var("f"), var("x")), -7, " λ, \"\\\n", "f x λ, \"\\\n"},
      {var(""), 3, "rest", "rest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(showsPrec(c.precedence, c.term, c.continuation), c.result);
  }
}

TEST(ExprShowList, WritesElementsBetweenBracketsSeparatedByBareCommas) {
  struct Case {
    std::vector<Expr> terms;
    std::string_view continuation;
    std::string_view result;
  };
  // A list holding one empty name renders as `[]`, just like the empty list, and two empty names
  // give `[,]`. Commas and brackets inside names are not escaped, so the text does not reveal
  // where an element ends.
  const std::vector<Case> cases = {
      {{}, "", "[]"},
      {{}, " and more", "[] and more"},
      {{lam("x", var("x"))}, "", "[λx. x]"},
      {{var("f"), app(var("f"), var("x"))}, "", "[f,f x]"},
      {{var("a"), var("b"), var("c")}, "", "[a,b,c]"},
      {{var("")}, "", "[]"},
      {{var(""), var("")}, "", "[,]"},
      {{var("a,b"), var("]["), app(lam("x", var("x")), var("y"))}, ".", "[a,b,][,λx. x y]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(showList(c.terms, c.continuation), c.result);
  }
}

// All three elements are copies of one term, and each must be written out in full.
TEST(ExprShowList, RendersAValueHeldAtSeveralPlacesAtEachPlace) {
  const Expr shared = app(var("f"), var("x"));
  const std::vector<Expr> terms{shared, shared, shared};
  EXPECT_EQ(showList(terms, ""), "[f x,f x,f x]");
}

}  // namespace
}  // namespace vesk
