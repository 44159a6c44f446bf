// The exit step: a summary becomes a request to end the process, or nothing.
#include <gtest/gtest.h>

#include <exception>
#include <type_traits>

#include "Harness.hpp"

namespace bdd::coretest {
namespace {

// A program may catch std::exception around its run; if ExitRequest derived from it, such a
// handler would swallow the exit status.
static_assert(!std::is_base_of_v<std::exception, ExitRequest>,
              "an exit request must pass handlers of standard exceptions untouched");

TEST(ExitTest, ASuccessfulSummaryLetsTheProgramGoOn) {
  EXPECT_NO_THROW(evaluateSummary(Summary{{}, true}));
  const Summary passed = Harness().run(Forest{it("passes", [] {})}).summary;
  EXPECT_NO_THROW(evaluateSummary(passed));
}

TEST(ExitTest, AFailedSummaryRequestsExitStatusOne) {
  const Summary failed = Harness().run(Forest{it("fails", [] { shouldBe(false, true); })}).summary;
  // The success flag alone decides: the first summary lists no items and still asks for the exit.
  for (const Summary& summary : {Summary{{}, false}, failed}) {
    try {
      evaluateSummary(summary);
      // Reached only when evaluateSummary returns, which must not happen for a failed summary.
      ADD_FAILURE() << "no exit was requested";
    } catch (const ExitRequest& request) {
      EXPECT_EQ(request.status, 1);
    }
  }
}

}  // namespace
}  // namespace bdd::coretest
