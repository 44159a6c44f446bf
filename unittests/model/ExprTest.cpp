/*
 * Pins down the term model by building small terms and looking into them through alternative().
 * Many checks compare addresses, because equal addresses prove that a name or sub-term is shared,
 * where equal text would also pass for a copy. The first tests take the three kinds of term apart;
 * the later ones cover sharing, rebinding a handle and names with unusual bytes. The builders var,
 * lam and app stand in where the construction itself is not under test.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "Parser.hpp"
#include "Terms.hpp"

namespace vesk {
namespace {

using namespace std::string_view_literals;
using test::app;
using test::lam;
using test::var;

TEST(Expr, VariableHoldsItsName) {
  const Expr term = Variable{Name{"x"}};
  // get_if gives null for another alternative, so the ASSERT below must come before the first
  // dereference.
  const auto* variable = std::get_if<Variable>(&term.alternative());
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->name.utf8(), "x"sv);
}

TEST(Expr, AbstractionHoldsThePairOfBoundNameAndBody) {
  const Expr body = var("y");
  const Expr term = Abstraction{{Name{"x"}, body}};
  const auto* abstraction = std::get_if<Abstraction>(&term.alternative());
  ASSERT_NE(abstraction, nullptr);
  EXPECT_EQ(abstraction->pair.first.utf8(), "x"sv);
  // The handle in the pair and body are two Expr objects, so their own addresses differ; the
  // address of the alternative tells whether both lead to one node.
  EXPECT_EQ(&abstraction->pair.second.alternative(), &body.alternative());
}

TEST(Expr, ApplicationHoldsThePairOfFunctionAndArgumentInOrder) {
  const Expr function = var("f");
  const Expr argument = var("a");
  const Expr term = Application{{function, argument}};
  const auto* application = std::get_if<Application>(&term.alternative());
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(&application->pair.first.alternative(), &function.alternative());
  EXPECT_EQ(&application->pair.second.alternative(), &argument.alternative());
}

// The accessors are views of the pair: they hand out its own components, so reading through them
// shares the very name and sub-terms that the term was built from.
TEST(Expr, AbstractionAccessorsReturnThePairsOwnBoundNameAndBody) {
  const Name x{"x"};
  const Expr body = var("y");
  const Expr term = Abstraction{{x, body}};
  const auto& abstraction = std::get<Abstraction>(term.alternative());
  EXPECT_EQ(&abstraction.boundName(), &abstraction.pair.first);
  EXPECT_EQ(&abstraction.body(), &abstraction.pair.second);
  // The pair has a Name object of its own, so the character buffers are compared: equal data()
  // means that the name was shared, not rebuilt.
  EXPECT_EQ(abstraction.boundName().utf8().data(), x.utf8().data());
  EXPECT_EQ(&abstraction.body().alternative(), &body.alternative());
}

TEST(Expr, ApplicationAccessorsReturnThePairsOwnFunctionAndArgumentInOrder) {
  const Expr function = var("f");
  const Expr argument = var("a");
  const Expr term = Application{{function, argument}};
  const auto& application = std::get<Application>(term.alternative());
  EXPECT_EQ(&application.function(), &application.pair.first);
  EXPECT_EQ(&application.argument(), &application.pair.second);
  EXPECT_EQ(&application.function().alternative(), &function.alternative());
  EXPECT_EQ(&application.argument().alternative(), &argument.alternative());
}

TEST(Expr, TheAlternativesAreDeclaredInOrder) {
  // index() is the position in the variant, so reordering the alternatives changes these numbers
  // even when everything still compiles.
  EXPECT_EQ(var("x").alternative().index(), 0U);
  EXPECT_EQ(lam("x", var("x")).alternative().index(), 1U);
  EXPECT_EQ(app(var("f"), var("x")).alternative().index(), 2U);
}

TEST(Expr, OneNameCanStandAtSeveralPlaces) {
  const Name x{"x"};
  const Expr identity = Abstraction{{x, Variable{x}}};
  const auto& abstraction = std::get<Abstraction>(identity.alternative());
  const auto& body = std::get<Variable>(abstraction.body().alternative());
  EXPECT_EQ(abstraction.boundName().utf8().data(), x.utf8().data());
  EXPECT_EQ(body.name.utf8().data(), x.utf8().data());
}

TEST(Expr, CopiesAndHoldersShareTheNodeInsteadOfCopyingIt) {
  const Expr term = lam("x", app(var("x"), var("x")));
  const Expr copy = term;  // NOLINT(performance-unnecessary-copy-initialization)
  EXPECT_EQ(&copy.alternative(), &term.alternative());

  // One node now stands in both places of the application and is still held by term and copy.
  const Expr twice = Application{{term, term}};
  const auto& application = std::get<Application>(twice.alternative());
  EXPECT_EQ(&application.function().alternative(), &term.alternative());
  EXPECT_EQ(&application.argument().alternative(), &term.alternative());
}

TEST(Expr, AssignmentRebindsTheHandleAndLeavesOtherHoldersAlone) {
  const Expr first = var("first");
  const Expr second = var("second");
  // Both handles start on one node. Assignment must swap the node that handle holds; writing
  // through to the node would make first read "second" too.
  Expr handle = first;
  handle = second;
  EXPECT_EQ(show(handle), "second");
  EXPECT_EQ(show(first), "first");
  handle = Expr{lam("x", handle)};  // the old value is held by the new one
  EXPECT_EQ(show(handle), "λx. second");
}

TEST(Expr, NamesAreKeptUnchangedWhateverTheyHold) {
  // The sv suffix matters for "\0\n": as a plain literal the view would end at the NUL and only
  // repeat the empty name. The last name is not valid UTF-8.
  const std::string_view names[] = {"", " ", "a b", "λy. y", ".", "\"\\", "\0\n"sv, "\xFF"};
  for (const std::string_view name : names) {
    SCOPED_TRACE(name);
    const Expr term = lam(name, var(name));
    const auto& abstraction = std::get<Abstraction>(term.alternative());
    EXPECT_EQ(abstraction.boundName().utf8(), name);
    EXPECT_EQ(std::get<Variable>(abstraction.body().alternative()).name.utf8(), name);
  }
}

}  // namespace
}  // namespace vesk
