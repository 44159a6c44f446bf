/*
 * Writes a configuration as a single line of named values in braces. Values pass through
 * PrintToString of GoogleTest, which quotes strings and shows an unset optional as (nullopt); the
 * color and the failure report are made into text first.
 */
#include "ConfigPrinter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace bdd {

void PrintTo(const Config& config, std::ostream* out) {
  using testing::PrintToString;
  const char* color = config.color == ColorMode::always  ? "always"
                      : config.color == ColorMode::never ? "never"
                                                         : "automatic";
  // Converted to a string because a path is itself a range of paths. The parentheses imitate a set
  // optional, so an empty path gives ("") and not (nullopt).
  const std::string failureReport = config.failureReport
                                        ? "(" + PrintToString(config.failureReport->string()) + ")"
                                        : "(nullopt)";
  *out << "{match " << PrintToString(config.match) << ", skip " << PrintToString(config.skip)
       << ", failFast " << PrintToString(config.failFast) << ", randomize "
       << PrintToString(config.randomize) << ", seed " << PrintToString(config.seed) << ", jobs "
       << PrintToString(config.jobs) << ", failOnEmpty " << PrintToString(config.failOnEmpty)
       << ", failOnFocused " << PrintToString(config.failOnFocused) << ", failOnPending "
       << PrintToString(config.failOnPending) << ", color " << color << ", failureReport "
       << failureReport << ", rerun " << PrintToString(config.rerun) << "}";
}

}  // namespace bdd
