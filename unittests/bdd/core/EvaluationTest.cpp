// Evaluation with failures captured, and the body that `it` builds around its action.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Harness.hpp"

namespace bdd::coretest {

// These two types stand outside the unnamed namespace because the expected texts hold their full
// names, and an unnamed namespace would show up in them.
struct NotAStandardError {};
struct CustomError : std::logic_error {
  using std::logic_error::logic_error;
};

namespace {

TEST(EvaluationTest, WhateverIsThrownBecomesAFailureWithoutLocation) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::string text;
  };
  // The text is the type's name, followed by a colon and what() when the type derives from
  // std::exception: CustomError("bad") gives "bdd::coretest::CustomError: bad", while 42 gives
  // plain "int". Even an exit request is captured when a body throws it.
  const std::vector<Case> cases{
      {"standard error", [] { throw std::runtime_error("boom"); }, "std::runtime_error: boom"},
      {"derived error", [] { throw CustomError("bad"); }, "bdd::coretest::CustomError: bad"},
      {"int", [] { throw 42; }, "int"},
      {"a type of our own", [] { throw NotAStandardError{}; }, "bdd::coretest::NotAStandardError"},
      {"an exit request", [] { throw ExitRequest{0}; }, "bdd::ExitRequest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = captureFailures([&]() -> Result {
      c.raise();
      return Result::success();
    });
    EXPECT_EQ(*result, (ResultRecord{{}, Failure{std::nullopt, RaisedError{c.text}}}));
  }
}

TEST(EvaluationTest, AResultReturnedByTheBodyPassesThroughUnchanged) {
  const Result returned(ResultRecord{"info", Pending{std::nullopt, "later"}});
  const Result result = captureFailures([&] { return returned; });
  // Checks for the very same record, which equal contents alone would not satisfy.
  EXPECT_TRUE(result.sharesRecordWith(returned));
}

// Calls the body of an `it` item directly, with `hook` as the around-hook and a progress
// callback that counts its calls.
Result runBody(const Tree& item, const AroundHook& hook, int& progressCalls) {
  return item.asItem()->body(RunParameters{}, hook, [&](const Progress&) { ++progressCalls; });
}

TEST(EvaluationTest, TheAroundHookDecidesHowOftenTheActionRuns) {
  struct Case {
    const char* name;
    int runs;  // how often the hook runs the action
  };
  for (const Case& c : {Case{"never", 0}, Case{"once", 1}, Case{"three times", 3}}) {
    SCOPED_TRACE(c.name);
    int actions = 0;
    int progressCalls = 0;
    const Tree item = it("counts", [&] {
      ++actions;
      shouldBe(true, true);
    });
    const Result result = runBody(
        item,
        [&](const Action& action) {
          for (int i = 0; i < c.runs; ++i)
            action();
        },
        progressCalls);
    EXPECT_EQ(actions, c.runs);
    // The item succeeds even when its action never ran, and the body hands back the shared success
    // record, not an equal copy.
    EXPECT_TRUE(result.sharesRecordWith(Result::success()));
    EXPECT_EQ(progressCalls, 0);
  }
}

TEST(EvaluationTest, AFailureOnALaterRunOfTheActionFailsTheItem) {
  int actions = 0;
  int progressCalls = 0;
  // Run 1 compares 1 < 2 with true and passes; run 2 compares 2 < 2, which is false, and fails.
  // The count stays at 2 because the failure is thrown through the hook, so one good run cannot
  // hide a later bad one.
  const Tree item = it("fails the second time", [&] { shouldBe(++actions < 2, true); });
  const Result result = runBody(
      item,
      [](const Action& action) {
        action();
        action();
        action();  // never reached: the failure leaves the hook
      },
      progressCalls);
  EXPECT_EQ(actions, 2);
  EXPECT_TRUE(result.isFailure());
}

TEST(EvaluationTest, WhatTheAroundHookThrowsIsCapturedToo) {
  int progressCalls = 0;
  // The hook throws without calling the action, so the failure can only come from the hook; its
  // exception is reported like one from the action, without a location.
  const Tree item = it("never runs", [] {});
  const Result result = runBody(
      item, [](const Action&) { throw std::runtime_error("hook broke"); }, progressCalls);
  EXPECT_EQ(
      *result,
      (ResultRecord{{}, Failure{std::nullopt, RaisedError{"std::runtime_error: hook broke"}}}));
}

TEST(EvaluationTest, AnItemWithoutActionFailsInsteadOfCrashing) {
  int progressCalls = 0;
  // A null action can be declared; running the body then gives a failed Result, not an exception
  // that escapes.
  const Tree item = it("has no action", nullptr);
  const Result result = runBody(
      item, [](const Action& action) { action(); }, progressCalls);
  EXPECT_TRUE(result.isFailure());
}

}  // namespace
}  // namespace bdd::coretest
