/*
 * Copies a standard source position's file, line and column into SourceLocation.
 */
#include <bdd/SourceLocation.hpp>

namespace bdd {

SourceLocation locationOf(const std::source_location& where) {
  return SourceLocation{where.file_name(), where.line(), where.column()};
}

}  // namespace bdd
