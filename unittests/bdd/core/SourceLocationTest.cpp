// Call sites captured by `it`, `shouldBe` and the other expectations: the file as the build
// names it (relative to the project root), the line, and the column of the call's parenthesis.
//
// The columns below are counted on the lines as written; the statements are kept short so that
// formatting leaves them on one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Harness.hpp"

// Call sites outside the framework's namespace, where the names are reached only through a
// using-declaration or a using-directive: truth values bring no argument-dependent lookup along.
// Each records the line of its call; the tests below give the column of its parenthesis.
namespace {
namespace throughUsing {
using bdd::it, bdd::describe, bdd::shouldBe, bdd::expectEqual, bdd::fail, bdd::pending;

void shouldBeFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  shouldBe(false, true);
}

void expectEqualFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  expectEqual("preface", false, true);
}

void failEnds(std::uint32_t& line) {
  line = __LINE__ + 1;
  fail("no");
}

void pendingEnds(std::uint32_t& line) {
  line = __LINE__ + 1;
  pending("later");
}

// Inside a lambda that captures.
void capturingLambdaFails(std::uint32_t& line) {
  const bool actual = false;
  const auto check = [&line, actual] {
    line = __LINE__ + 1;
    shouldBe(actual, true);
  };
  check();
}

bdd::Forest itemInNestedGroups(std::uint32_t& line) {
  line = __LINE__ + 1;
  return {describe("outer", {describe("inner", {it("nested", [] {})})})};
}

// In a function template, with arguments of a dependent type.
template <bool Actual>
void templatedShouldBeFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  shouldBe(Actual, !Actual);
}

bdd::Forest capturingItem(std::uint32_t& line) {
  line = __LINE__ + 1;
  return {it("captures", [&line] { ++line; })};
}

// Declared inside a lambda that captures.
bdd::Forest itemInACapturingLambda(std::uint32_t& line) {
  const auto declare = [&line] {
    line = __LINE__ + 1;
    return bdd::Forest{it("in a lambda", [] {})};
  };
  return declare();
}
}  // namespace throughUsing

namespace throughDirective {
using namespace bdd;

void shouldBeFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  shouldBe(false, true);
}

bdd::Forest markedItem(std::uint32_t& line) {
  line = __LINE__ + 1;
  return {focus(parallel(it("marked", [] {})))};
}
}  // namespace throughDirective
}  // namespace

namespace bdd {
// Failed comparisons show the location as the report would. Local to this file.
static void PrintTo(const SourceLocation& location, std::ostream* out) {
  *out << location.file << ':' << location.line << ':' << location.column;
}
}  // namespace bdd

namespace bdd::coretest {
namespace {

using testing::HasSubstr;

constexpr const char* thisFile = "unittests/bdd/core/SourceLocationTest.cpp";

// The location of the failure that `body` ends with.
std::optional<SourceLocation> failureLocation(const std::function<void()>& body) {
  const Result result = captureFailures([&] {
    body();
    return Result::success();
  });
  if (const auto* failure = std::get_if<Failure>(&result->status))
    return failure->location;
  if (const auto* waiting = std::get_if<Pending>(&result->status))
    return waiting->location;
  return std::nullopt;
}

TEST(SourceLocationTest, ItCapturesTheLineAndColumnOfItsCall) {
  const std::uint32_t line = __LINE__ + 1;
  const Tree item = it("is located", [] {});
  // "  const Tree item = it(": the parenthesis stands in column 23.
  EXPECT_EQ(item.asItem()->location, (SourceLocation{thisFile, line, 23}));
}

TEST(SourceLocationTest, ItCapturesTheCallSiteForLambdasWithCaptures) {
  int calls = 0;
  const std::uint32_t line = __LINE__ + 1;
  const Tree item = bdd::it("captures", [&calls] { ++calls; });
  // "  const Tree item = bdd::it(": column 28.
  EXPECT_EQ(item.asItem()->location, (SourceLocation{thisFile, line, 28}));
}

TEST(SourceLocationTest, ShouldBeCapturesItsCallSite) {
  std::uint32_t line = 0;
  const auto location = failureLocation([&] {
    line = __LINE__ + 1;
    shouldBe(false, true);
  });
  // "    shouldBe(": column 13.
  EXPECT_EQ(location, (SourceLocation{thisFile, line, 13}));
}

TEST(SourceLocationTest, EveryWayOfEndingABodyCapturesItsCallSite) {
  // Each body records the line of the call that ends it; the columns are those of the
  // parenthesis of that call, indented by nine.
  std::uint32_t line = 0;
  const std::vector<std::pair<std::uint32_t, std::function<void()>>> bodies{
      {21,
       [&] {
         line = __LINE__ + 1;
         expectEqual("preface", false, true);
       }},
      {14,
       [&] {
         line = __LINE__ + 1;
         fail("no");
       }},
      {17,
       [&] {
         line = __LINE__ + 1;
         pending();
       }},
      {17,
       [&] {
         line = __LINE__ + 1;
         pending("later");
       }},
  };
  for (const auto& [column, body] : bodies) {
    SCOPED_TRACE(column);
    const auto location = failureLocation(body);
    EXPECT_EQ(location, (SourceLocation{thisFile, line, column}));
  }
}

void qualifiedShouldBeFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  bdd::shouldBe(false, true);
}

void parenthesisedShouldBeFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  (shouldBe)(false, true);
}

// The arguments on the following line: the position stays with the parenthesis.
void wrappedExpectEqualFails(std::uint32_t& line) {
  line = __LINE__ + 1;
  bdd::expectEqual("a preface long enough to push the compared values onto the following line",
                   false, true);
}

void qualifiedPendingEnds(std::uint32_t& line) {
  line = __LINE__ + 1;
  bdd::pending();
}

Forest qualifiedItemInNestedGroups(std::uint32_t& line) {
  line = __LINE__ + 1;
  return {bdd::describe("outer", {bdd::describe("inner", {bdd::it("nested", [] {})})})};
}

// One way of writing a call that takes a position: `call` records the line of the call and
// returns what the call gives; `column` is that of the call's parenthesis.
template <class Outcome>
struct CallForm {
  const char* form;
  Outcome (*call)(std::uint32_t& line);
  std::uint32_t column;
  friend void PrintTo(const CallForm& written, std::ostream* out) { *out << written.form; }
};

template <class Outcome>
std::string formName(const ::testing::TestParamInfo<CallForm<Outcome>>& test) {
  return test.param.form;
}

using EndingForm = CallForm<void>;

class EveryFormOfEndingABody : public ::testing::TestWithParam<EndingForm> {};

TEST_P(EveryFormOfEndingABody, NamesTheParenthesisOfTheCall) {
  std::uint32_t line = 0;
  const auto location = failureLocation([&] { GetParam().call(line); });
  EXPECT_EQ(location, (SourceLocation{thisFile, line, GetParam().column}));
}

INSTANTIATE_TEST_SUITE_P(
    SourceLocationTest, EveryFormOfEndingABody,
    ::testing::Values(
        EndingForm{"ShouldBeThroughUsing", throughUsing::shouldBeFails, 11},
        EndingForm{"ExpectEqualThroughUsing", throughUsing::expectEqualFails, 14},
        EndingForm{"FailThroughUsing", throughUsing::failEnds, 7},
        EndingForm{"PendingThroughUsing", throughUsing::pendingEnds, 10},
        EndingForm{"ShouldBeInACapturingLambda", throughUsing::capturingLambdaFails, 13},
        EndingForm{"ShouldBeInAFunctionTemplate", throughUsing::templatedShouldBeFails<false>, 11},
        EndingForm{"ShouldBeThroughAUsingDirective", throughDirective::shouldBeFails, 11},
        EndingForm{"QualifiedShouldBe", qualifiedShouldBeFails, 16},
        EndingForm{"ParenthesisedShouldBe", parenthesisedShouldBeFails, 13},
        EndingForm{"ExpectEqualWithWrappedArguments", wrappedExpectEqualFails, 19},
        EndingForm{"QualifiedPending", qualifiedPendingEnds, 15}),
    formName<void>);

// The one item in `trees`, however deep it stands.
const Item& onlyItem(const Forest& trees) {
  const Tree* tree = &trees[0];
  while (const Group* group = tree->asGroup())
    tree = &group->children()[0];
  return *tree->asItem();
}

using DeclaringForm = CallForm<Forest>;

class EveryFormOfDeclaringAnItem : public ::testing::TestWithParam<DeclaringForm> {};

TEST_P(EveryFormOfDeclaringAnItem, NamesTheParenthesisOfIt) {
  std::uint32_t line = 0;
  const Forest trees = GetParam().call(line);
  EXPECT_EQ(onlyItem(trees).location, (SourceLocation{thisFile, line, GetParam().column}));
}

INSTANTIATE_TEST_SUITE_P(
    SourceLocationTest, EveryFormOfDeclaringAnItem,
    ::testing::Values(
        DeclaringForm{"InNestedGroupsThroughUsing", throughUsing::itemInNestedGroups, 51},
        DeclaringForm{"WithACapturingActionThroughUsing", throughUsing::capturingItem, 13},
        DeclaringForm{"InACapturingLambdaThroughUsing", throughUsing::itemInACapturingLambda, 26},
        DeclaringForm{"MarkedThroughAUsingDirective", throughDirective::markedItem, 28},
        DeclaringForm{"QualifiedInNestedGroups", qualifiedItemInNestedGroups, 66}),
    formName<Forest>);

TEST(SourceLocationTest, MarkingAnItemKeepsThePositionOfItsDeclaration) {
  const Tree item = it("marked later", [] {});
  const Forest marked = {focus(parallel(item))};
  const Item& markedItem = onlyItem(marked);
  EXPECT_TRUE(markedItem.focused);
  EXPECT_EQ(markedItem.parallel, std::optional<Parallelism>(Parallelism::parallel));
  EXPECT_EQ(markedItem.location, item.asItem()->location);
}

TEST(SourceLocationTest, TheReportShowsTheExpectationsLocationNotTheItems) {
  std::uint32_t expectationLine = 0;
  const Forest trees = {it("fails", [&] {
    expectationLine = __LINE__ + 1;
    bdd::shouldBe(true, false);
  })};
  const RunOutcome run = Harness().run(trees);
  // "    bdd::shouldBe(": column 18.
  const std::string expected = "  1) " + std::string(thisFile) + ":" +
                               std::to_string(expectationLine) + ":18: fails\n" +
                               "       expected: False\n         actual: True\n";
  EXPECT_THAT(run.out, HasSubstr(expected));
}

}  // namespace
}  // namespace bdd::coretest
