#pragma once
// Where something stands in a source file: the item declarations, expectations and pending
// marks of a suite, as the report quotes them ("file:line:column:").

#include <cstdint>
#include <source_location>
#include <string>

namespace bdd {

struct SourceLocation {
  std::string file;  // as the compiler names it; relative to the project root under our build
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// The location of a call site captured with std::source_location::current().
SourceLocation locationOf(const std::source_location& where);

}  // namespace bdd
