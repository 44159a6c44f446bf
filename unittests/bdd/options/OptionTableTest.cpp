// The option table against the grammar made from it: every name that the table declares is read
// as the table says, whether it takes a value or none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "OptionTable.hpp"
#include "Sandbox.hpp"

namespace bdd::optionstest {
namespace {

using testing::StartsWith;

using detail::namesOf;
using detail::OptionEntry;
using detail::optionTable;

// The words are scanned before CLI11 reads them, and a word "-xy" is taken as "-x" with the value
// "y": a short flag would be read wrongly in a cluster such as "-xy".
TEST(OptionTable, ShortNamesBelongOnlyToOptionsThatTakeAValue) {
  for (const OptionEntry& entry : optionTable()) {
    for (const std::string_view name : namesOf(entry)) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(name.starts_with('-') && name.size() >= 2);
      if (!name.starts_with("--")) {
        EXPECT_EQ(name.size(), 2u);
        EXPECT_TRUE(entry.takesValue());
      }
      EXPECT_EQ(detail::findOption(name), &entry);
    }
  }
}

// What settling makes of `arguments` on the command line, with a record given so that --rerun
// stands on its own.
Settled settleWithARecord(std::vector<std::string> arguments) {
  Sandbox sandbox;
  arguments.insert(arguments.begin(), {"--failure-report", "record"});
  return sandbox.settle(std::move(arguments));
}

TEST(OptionTable, EveryNameWantsAValueOrTakesNoneAsDeclared) {
  for (const OptionEntry& entry : optionTable()) {
    const std::string longName(namesOf(entry).front());
    for (const std::string_view each : namesOf(entry)) {
      const std::string name(each);
      SCOPED_TRACE(name);
      const Settled alone = settleWithARecord({name});
      const auto* rejectedAlone = std::get_if<OptionsRejected>(&alone);
      if (entry.takesValue()) {
        ASSERT_NE(rejectedAlone, nullptr) << describe(alone);
        EXPECT_EQ(rejectedAlone->message, "on the command line: " + name + ": a value is missing");
      } else {
        EXPECT_EQ(rejectedAlone, nullptr) << describe(alone);
      }
      if (!name.starts_with("--")) {
        continue;
      }
      const Settled withValue = settleWithARecord({name + "=1"});
      const auto* rejectedWithValue = std::get_if<OptionsRejected>(&withValue);
      if (entry.takesValue()) {
        // Taken, or its value refused by the option itself.
        if (rejectedWithValue != nullptr) {
          EXPECT_THAT(rejectedWithValue->message,
                      StartsWith("on the command line: " + longName + ": "));
        }
      } else {
        ASSERT_NE(rejectedWithValue, nullptr) << describe(withValue);
        EXPECT_EQ(rejectedWithValue->message,
                  "on the command line: " + name + " takes no value, got '1'");
      }
    }
  }
}

}  // namespace
}  // namespace bdd::optionstest
