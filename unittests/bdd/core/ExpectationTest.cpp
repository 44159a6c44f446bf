// The equality expectation and its rendering through the one customisation point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Harness.hpp"

namespace bdd::coretest {

// A value that renders itself through an ADL-found `show`, logging every rendering.
struct Logged {
  int value;
  std::vector<std::string>* renderings;
  friend bool operator==(const Logged& a, const Logged& b) { return a.value == b.value; }
};
std::string show(const Logged& logged) {
  const std::string text = "Logged " + std::to_string(logged.value);
  logged.renderings->push_back(text);
  return text;
}

// A type whose equality is not symmetric shows which side is which.
struct LeftBiased {
  int value;
  friend bool operator==(const LeftBiased& left, const LeftBiased& right) {
    return left.value == right.value + 1;
  }
};
std::string show(const LeftBiased& biased) {
  return std::to_string(biased.value);
}

struct WithoutRendering {
  friend bool operator==(const WithoutRendering&, const WithoutRendering&) = default;
};

struct RenderedBySpecialisation {
  friend bool operator==(const RenderedBySpecialisation&,
                         const RenderedBySpecialisation&) = default;
};

}  // namespace bdd::coretest

template <>
struct bdd::Show<bdd::coretest::RenderedBySpecialisation> {
  static std::string show(const bdd::coretest::RenderedBySpecialisation&) { return "special"; }
};

namespace bdd::coretest {
namespace {

static_assert(Showable<bool>);
static_assert(Showable<Logged>);
static_assert(Showable<RenderedBySpecialisation>);
static_assert(!Showable<WithoutRendering>);
static_assert(!Showable<int>);  // no rendering of its own: a compile error, never a placeholder

template <class T>
concept CanExpect = requires(const T& value) {
  shouldBe(value, value);
  expectEqual("preface", value, value);
};
static_assert(CanExpect<bool>);
static_assert(!CanExpect<WithoutRendering>);

// Runs `body` and returns the mismatch it failed with, if any.
std::optional<Mismatch> mismatchOf(const std::function<void()>& body) {
  const Result result = captureFailures([&] {
    body();
    return Result::success();
  });
  const auto* failure = std::get_if<Failure>(&result->status);
  if (failure == nullptr)
    return std::nullopt;
  return std::get<Mismatch>(failure->reason);
}

TEST(ExpectationTest, TruthValuesRenderAsTrueAndFalse) {
  EXPECT_EQ(Show<bool>::show(true), "True");
  EXPECT_EQ(Show<bool>::show(false), "False");
  EXPECT_EQ(mismatchOf([] { shouldBe(false, true); }), (Mismatch{std::nullopt, "True", "False"}));
}

TEST(ExpectationTest, EqualValuesRenderNothingAndRaiseNothing) {
  std::vector<std::string> renderings;
  EXPECT_EQ(mismatchOf([&] {
              shouldBe(Logged{1, &renderings}, Logged{1, &renderings});
            }),
            std::nullopt);
  EXPECT_TRUE(renderings.empty());
}

TEST(ExpectationTest, DifferentValuesRenderTheExpectedThenTheActual) {
  std::vector<std::string> renderings;
  const auto mismatch = mismatchOf([&] {
    shouldBe(Logged{1, &renderings}, Logged{2, &renderings});
  });
  EXPECT_EQ(mismatch, (Mismatch{std::nullopt, "Logged 2", "Logged 1"}));
  EXPECT_EQ(renderings, (std::vector<std::string>{"Logged 2", "Logged 1"}));
}

TEST(ExpectationTest, TheActualValueIsTheLeftOperand) {
  // 3 == 2 holds for LeftBiased (left is one more than right); 2 == 3 does not.
  EXPECT_EQ(mismatchOf([] { shouldBe(LeftBiased{3}, LeftBiased{2}); }), std::nullopt);
  EXPECT_EQ(mismatchOf([] { shouldBe(LeftBiased{2}, LeftBiased{3}); }),
            (Mismatch{std::nullopt, "3", "2"}));
}

TEST(ExpectationTest, ASpecialisedShowIsUsed) {
  EXPECT_EQ(Show<RenderedBySpecialisation>::show({}), "special");
}

TEST(ExpectationTest, APrefaceIsCarriedOnlyWhenItHasText) {
  EXPECT_EQ(mismatchOf([] { expectEqual("after parsing", false, true); }),
            (Mismatch{"after parsing", "True", "False"}));
  EXPECT_EQ(mismatchOf([] { expectEqual("", false, true); }),
            (Mismatch{std::nullopt, "True", "False"}));
  EXPECT_EQ(mismatchOf([] { expectEqual("unused", true, true); }), std::nullopt);
}

TEST(ExpectationTest, AssertionFailuresAreNotStandardExceptions) {
  // A body's own handler for standard exceptions must not swallow a failed expectation.
  static_assert(!std::is_base_of_v<std::exception, AssertionFailure>);
  const auto mismatch = mismatchOf([] {
    try {
      shouldBe(false, true);
    } catch (const std::exception&) {
    }
  });
  EXPECT_TRUE(mismatch.has_value());
}

}  // namespace
}  // namespace bdd::coretest
