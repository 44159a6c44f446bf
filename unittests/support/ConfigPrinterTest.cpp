// A configuration in a failed expectation shows every field, so any two that differ look
// different.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ConfigPrinter.hpp"

namespace bdd {
namespace {

using testing::PrintToString;

// Whole strings are compared, so a field that is missing, renamed or out of order fails the test.
// The second half moves the printed fields off their defaults.
TEST(ConfigPrinterTest, ShowsEveryFieldByName) {
  EXPECT_EQ(PrintToString(defaultConfig()),
            "{match {}, skip {}, failFast false, randomize false, seed (nullopt), jobs (nullopt), "
            "failOnEmpty false, failOnFocused false, failOnPending false, color automatic, "
            "failureReport (nullopt), rerun false}");
  Config config;
  config.match = {"a b", "c"};
  config.skip = {"d"};
  config.failFast = true;
  config.randomize = true;
  // The largest 64-bit value must come out in full as 18446744073709551615; passing through a
  // signed or narrower type would change it.
  config.seed = std::numeric_limits<std::uint64_t>::max();
  config.jobs = 3;
  config.failOnEmpty = true;
  config.failOnFocused = true;
  config.failOnPending = true;
  config.color = ColorMode::never;
  config.failureReport = "records/last.rec";
  config.rerun = true;
  EXPECT_EQ(PrintToString(config),
            "{match { \"a b\", \"c\" }, skip { \"d\" }, failFast true, randomize true, "
            "seed (18446744073709551615), jobs (3), failOnEmpty true, failOnFocused true, "
            "failOnPending true, color never, failureReport (\"records/last.rec\"), rerun true}");
}

TEST(ConfigPrinterTest, ConfigurationsThatDifferInOneFieldAreShownApart) {
  // Several values are the ones easiest to confuse with the default: a list holding one empty
  // string against an empty list, seed 0 and an empty report path against unset ones. Color has
  // two entries because it has two values besides automatic.
  const std::vector<std::function<void(Config&)>> changes = {
      [](Config& c) { c.match = {""}; },
      [](Config& c) { c.skip = {""}; },
      [](Config& c) { c.failFast = true; },
      [](Config& c) { c.randomize = true; },
      [](Config& c) { c.seed = 0; },
      [](Config& c) { c.jobs = 1; },
      [](Config& c) { c.failOnEmpty = true; },
      [](Config& c) { c.failOnFocused = true; },
      [](Config& c) { c.failOnPending = true; },
      [](Config& c) { c.color = ColorMode::always; },
      [](Config& c) { c.color = ColorMode::never; },
      [](Config& c) { c.failureReport = ""; },
      [](Config& c) { c.rerun = true; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    // Names the failing entry by its index from 0; "change 4" is the seed.
    SCOPED_TRACE("change " + std::to_string(i));
    Config changed;
    changes[i](changed);
    // Makes sure the entry really altered the configuration; otherwise equal texts would be blamed
    // on the printer.
    ASSERT_NE(changed, defaultConfig());
    EXPECT_NE(PrintToString(changed), PrintToString(defaultConfig()));
  }
}

}  // namespace
}  // namespace bdd
