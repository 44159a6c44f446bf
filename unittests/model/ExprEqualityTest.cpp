/*
 * Checks that `==` and `!=` on terms compare structure: the same shape and the same names, whether
 * or not the two sides share sub-terms. A table of term pairs with their expected verdicts drives
 * the first two tests, which compare each pair in both orders and then each left term with itself.
 * The last two tests read the calling thread's allocation count before and after a comparison, to
 * bound the memory that comparing long chains takes.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "AllocationCounter.hpp"
#include "DeepTerms.hpp"
#include "Parser.hpp"
#include "Terms.hpp"

namespace vesk {
namespace {

using test::app;
using test::lam;
using test::var;

// `description` is a view and owns no text, so it must refer to something that outlives the case,
// as the string literals in the table do.
struct EqualityCase {
  std::string_view description;
  Expr left;
  Expr right;
  bool equal;
};

// Cases that render alike are the subtle ones: `(λx. x) y` and `λx. (x y)` both show as `λx. x y`,
// yet must differ, so comparing renderings would not do.
std::vector<EqualityCase> equalityCases() {
  const Name x{"x"};
  const Expr sharedBody = app(var("f"), var("x"));
  return {
      {"separately built identities", lam("x", var("x")), lam("x", var("x")), true},
      {"one shared name against two equal names", Abstraction{{x, Variable{x}}}, lam("x", var("x")),
       true},
      {"shared sub-terms against unshared ones", app(sharedBody, sharedBody),
       app(app(var("f"), var("x")), app(var("f"), var("x"))), true},
      {"variable against abstraction", var("x"), lam("x", var("x")), false},
      {"variable against application", var("f"), app(var("f"), var("x")), false},
      {"abstraction against application", lam("f", var("x")), app(var("f"), var("x")), false},
      {"bound names differ (no renaming)", lam("x", var("x")), lam("y", var("y")), false},
      {"bound names equal, bodies differ", lam("x", var("x")), lam("x", var("y")), false},
      {"names differ in letter case", var("x"), var("X"), false},
      {"a name against a longer one", var("x"), var("xs"), false},
      {"empty names", var(""), var(""), true},
      {"empty name against a blank", var(""), var(" "), false},
      {"precomposed against combining accent", var("\xC3\xA9"), var("e\xCC\x81"), false},
      {"non-ASCII names", lam("λ", var("λ")), lam("λ", var("λ")), true},
      {"pairs are ordered", app(var("f"), var("a")), app(var("a"), var("f")), false},
      {"equal functions, different arguments", app(var("f"), var("a")), app(var("f"), var("b")),
       false},
      {"different functions, equal arguments", app(var("f"), var("a")), app(var("g"), var("a")),
       false},
      {"different functions, different arguments", app(var("f"), var("a")), app(var("g"), var("b")),
       false},
      {"same text, different structure", app(lam("x", var("x")), var("y")),
       lam("x", app(var("x"), var("y"))), false},
      {"same text, left- and right-nested", app(app(var("f"), var("g")), var("x")),
       app(var("f"), app(var("g"), var("x"))), false},
      {"a name holding a rendering", var("a b"), app(var("a"), var("b")), false},
      {"nested applications agree", app(app(var("f"), lam("y", var("y"))), app(var("g"), var("z"))),
       app(app(var("f"), lam("y", var("y"))), app(var("g"), var("z"))), true},
      {"nested applications differ in the last argument",
       app(app(var("f"), lam("y", var("y"))), app(var("g"), var("z"))),
       app(app(var("f"), lam("y", var("y"))), app(var("g"), var("w"))), false},
  };
}

TEST(ExprEquality, ComparesStructurallyAndSymmetrically) {
  for (const EqualityCase& c : equalityCases()) {
    // All cases run through the same assertions, so the trace is what tells which one failed.
    SCOPED_TRACE(c.description);
    EXPECT_EQ(c.left == c.right, c.equal);
    EXPECT_EQ(c.right == c.left, c.equal);
    EXPECT_EQ(c.left != c.right, !c.equal);
    EXPECT_EQ(c.right != c.left, !c.equal);
  }
}

// Here both operands are the very same object, which the table's pairs never are.
TEST(ExprEquality, ATermEqualsItself) {
  for (const EqualityCase& c : equalityCases()) {
    SCOPED_TRACE(c.description);
    EXPECT_TRUE(c.left == c.left);
    EXPECT_FALSE(c.left != c.left);
  }
}

// Chains through bodies are compared in place: no work stack grows, so nothing is allocated.
TEST(ExprEquality, ComparesChainsThroughBodiesWithoutAllocating) {
  const Expr left = test::nestThroughBodies(1000, var("x"));
  const Expr right = test::nestThroughBodies(1000, var("x"));
  // Read only once both terms exist, since building them allocates.
  const auto before = testsupport::allocationsOnThisThread();
  // Kept in a variable so that no assertion runs between the two readings of the counter.
  const bool equal = left == right;
  EXPECT_EQ(testsupport::allocationsOnThisThread() - before, 0U);
  EXPECT_TRUE(equal);
}

// Chains through arguments take constant space: the work the comparison sets aside does not
// grow with the length of the chain.
TEST(ExprEquality, ComparesChainsThroughArgumentsInConstantSpace) {
  // The result is computed before `left` and `right` are destroyed, so releasing them falls
  // outside the count.
  const auto allocationsToCompare = [](std::size_t depth) {
    const Expr left = test::nestThroughArguments(depth, var("x"));
    const Expr right = test::nestThroughArguments(depth, var("x"));
    const auto before = testsupport::allocationsOnThisThread();
    EXPECT_TRUE(left == right);
    return testsupport::allocationsOnThisThread() - before;
  };
  // The counts need only match, not be zero: a work stack gaining an entry per level would have to
  // grow more often for 100000 levels than for 10.
  EXPECT_EQ(allocationsToCompare(10), allocationsToCompare(100000));
}

}  // namespace
}  // namespace vesk
