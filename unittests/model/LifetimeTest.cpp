// How long a term lives: terms that hold one sub-term at several places are freed without one
// call frame per level, releasing needs no memory, and no operation on a handle that a program
// can still name leaves it without a term (self-assignment, a move).
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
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

// Deep enough to overflow the call stack many times over if freeing went one frame per level,
// in the plain build and (with its larger frames) under the address sanitizer alike.
constexpr std::size_t depth = 1'000'000;

// One way for a term to hold one sub-term at several places, repeated level after level.
struct SharingShape {
  const char* name;
  Expr (*nextLevel)(const Name& x, const Expr& below);
};

const SharingShape sharingShapes[] = {
    // t = t t: both places of an application hold the level below.
    {"SameChildInBothPlaces",
     [](const Name&, const Expr& t) -> Expr {
       return app(t, t);
     }},
    // t = λx. t t
    {"BodyOverSharedPair",
     [](const Name& x, const Expr& t) -> Expr {
       return Abstraction{{x, app(t, t)}};
     }},
    // u = λx. t; t = u u
    {"SharedAbstractionInBothPlaces",
     [](const Name& x, const Expr& t) -> Expr {
       const Expr u = Abstraction{{x, t}};
       return app(u, u);
     }},
    // t = (λx. t) t: one sub-term is the body of the function and also the argument.
    {"BodyAndArgument",
     [](const Name& x, const Expr& t) -> Expr {
       return app(Abstraction{{x, t}}, t);
     }},
};

Expr buildShared(const SharingShape& shape, std::size_t levels) {
  const Name x{"x"};
  Expr term = var("x");
  for (std::size_t level = 0; level < levels; ++level) {
    term = shape.nextLevel(x, term);
  }
  return term;
}

class SharedTerm : public ::testing::TestWithParam<SharingShape> {};

TEST_P(SharedTerm, IsFreedInFullWithoutRecursion) {
  const auto before = testsupport::liveAllocations();
  {
    std::optional<Expr> term{buildShared(GetParam(), depth)};
    EXPECT_GT(testsupport::liveAllocations() - before, static_cast<std::ptrdiff_t>(depth));
    term.reset();
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

TEST_P(SharedTerm, OutlivesAHolderThatDropsIt) {
  // A shallow term of the shape, so that its rendering stays short.
  const Expr kept = buildShared(GetParam(), 3);
  const std::string expected = show(kept);
  std::optional<Expr> other{kept};
  other.reset();
  EXPECT_EQ(show(kept), expected);
}

INSTANTIATE_TEST_SUITE_P(EachShape, SharedTerm, ::testing::ValuesIn(sharingShapes),
                         [](const ::testing::TestParamInfo<SharingShape>& parameter) {
                           return std::string{parameter.param.name};
                         });

// A sub-term shared by every level of a deep chain, and by a holder outside it.
TEST(SharedTerm, ASubTermHeldByEveryLevelIsFreedWithItsLastHolder) {
  const auto before = testsupport::liveAllocations();
  {
    std::optional<Expr> shared{test::nestThroughBodies(depth, var("y"))};
    std::optional<Expr> term{var("x")};
    for (std::size_t level = 0; level < depth; ++level) {
      term = app(*term, *shared);
    }
    term.reset();
    EXPECT_EQ(show(app(var("f"), var("a"))), "f a");
    shared.reset();
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

// Releasing may happen exactly when memory has run out: it must need none.
TEST(Release, NeedsNoMemory) {
  struct Case {
    const char* name;
    Expr (*build)();
  };
  const Case cases[] = {
      {"λx. λy. x",
       []() -> Expr {
         return lam("x", lam("y", var("x")));
       }},
      {"deep chain through bodies",
       []() -> Expr {
         return test::nestThroughBodies(depth, var("x"));
       }},
      {"deep chain through functions",
       []() -> Expr {
         return test::nestThroughFunctions(depth, var("x"), var("a"));
       }},
      {"t = t t, deep",
       []() -> Expr {
         return buildShared(sharingShapes[0], depth);
       }},
      {"a balanced tree",
       []() -> Expr {
         std::vector<Expr> level(1024, var("x"));
         while (level.size() > 1) {
           std::vector<Expr> above;
           for (std::size_t index = 0; index + 1 < level.size(); index += 2) {
             above.push_back(app(level[index], lam("y", level[index + 1])));
           }
           level = above;
         }
         return level.front();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = testsupport::liveAllocations();
    std::optional<Expr> term{c.build()};
    {
      const testsupport::RefusedAllocations refused;
      EXPECT_TRUE(testsupport::allocationRefused());  // the refusal is in force
      term.reset();
    }
    EXPECT_EQ(testsupport::liveAllocations(), before);
  }
}

TEST(Release, AssignmentThatDropsTheLastHolderNeedsNoMemory) {
  Expr term = lam("x", lam("y", var("x")));
  const Expr other = var("z");
  {
    const testsupport::RefusedAllocations refused;
    term = other;
  }
  EXPECT_EQ(show(term), "z");
}

// Every way a program can still name a term after handing it on; each must go on holding the
// term it held.
TEST(Handle, CopySelfAssignmentKeepsTheTerm) {
  Expr term = lam("x", app(var("x"), var("x")));
  const Expr& alias = term;
  term = alias;
  EXPECT_EQ(show(term), "λx. x x");
  EXPECT_TRUE(term == lam("x", app(var("x"), var("x"))));
}

TEST(Handle, MoveSelfAssignmentKeepsTheTerm) {
  Expr term = lam("x", app(var("x"), var("x")));
  Expr& alias = term;
  term = std::move(alias);
  EXPECT_EQ(show(term), "λx. x x");
  EXPECT_TRUE(term == lam("x", app(var("x"), var("x"))));
}

// The moved-from term, through every operation that reads a term.
void expectStillHolds(const Expr& movedFrom, const Expr& expected) {
  EXPECT_EQ(show(movedFrom), "λx. x");
  EXPECT_EQ(showsPrec(11, movedFrom, " and on"), "λx. x and on");
  const std::vector<Expr> list{movedFrom, expected};
  EXPECT_EQ(showList(list, ""), "[λx. x,λx. x]");
  EXPECT_TRUE(movedFrom == expected);
  EXPECT_TRUE(expected == movedFrom);
  EXPECT_FALSE(movedFrom != expected);
  EXPECT_EQ(movedFrom.alternative().index(), 1U);
}

TEST(Handle, AMoveConstructionLeavesTheSourceItsTerm) {
  Expr source = lam("x", var("x"));
  const Expr target{std::move(source)};
  expectStillHolds(source, target);  // NOLINT(bugprone-use-after-move): the point of the test
}

TEST(Handle, AMoveAssignmentLeavesTheSourceItsTerm) {
  Expr source = lam("x", var("x"));
  Expr target = var("y");
  target = std::move(source);
  expectStillHolds(source, target);  // NOLINT(bugprone-use-after-move): the point of the test
}

TEST(Handle, AMovedFromTermCanBeMovedAgainAndAssigned) {
  Expr source = lam("x", var("x"));
  Expr first{std::move(source)};
  Expr second{std::move(source)};  // NOLINT(bugprone-use-after-move): the point of the test
  expectStillHolds(source, second);
  source = var("z");
  EXPECT_EQ(show(source), "z");
  expectStillHolds(first, second);
}

}  // namespace
}  // namespace vesk
