// A module of a suite written against bdd/Suite.hpp alone, which comes first: groups, items,
// marks, every kind of expectation, a value with a rendering of its own, and the module's spec.
#include <bdd/Suite.hpp>

namespace weather {

struct Celsius {
  int degrees;
  friend bool operator==(const Celsius&, const Celsius&) = default;
};
std::string show(const Celsius& temperature) {
  return std::to_string(temperature.degrees) + " °C";
}

const bdd::Forest& tree() {
  static const bdd::Forest trees = {bdd::describe(
      "Weather",
      {
          bdd::it("compares", [] { bdd::shouldBe(Celsius{20}, Celsius{21}); }),
          bdd::parallel(bdd::it("waits", [] { bdd::pending("no forecast"); })),
          bdd::describe(
              "Wind",
              {
                  bdd::it("gives up", [] { bdd::fail("no wind"); }),
                  bdd::it("prefaces", [] { bdd::expectEqual("calm", Celsius{0}, Celsius{0}); }),
              }),
      })};
  return trees;
}

bdd::SpecResult spec(const bdd::BuilderEnvironment&) {
  return {bdd::keepConfig, tree()};
}

}  // namespace weather

#include <gtest/gtest.h>

#include "Harness.hpp"

namespace bdd::coretest {
namespace {

TEST(SuiteHeaderTest, AModuleWrittenAgainstTheSuiteHeaderAloneRuns) {
  const RunOutcome run = Harness().run(weather::spec);
  EXPECT_FALSE(run.summary.success);
  EXPECT_EQ(requirementsRun(run.summary),
            (std::vector<std::string>{"compares", "waits", "gives up", "prefaces"}));
  EXPECT_NE(run.out.find("expected: 21 °C\n         actual: 20 °C\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("no wind"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("no forecast"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace bdd::coretest
