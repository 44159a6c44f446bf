// Call sites captured by `it`, `shouldBe` and the other expectations: the file as the build
// names it (relative to the project root), the line, and the column of the call's parenthesis.
//
// The columns below are counted on the lines as written; the statements are kept short so that
// formatting leaves them on one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Harness.hpp"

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
