#include "Parser.hpp"

namespace vesk {

ParseResult parse(std::string_view /*input*/) {
  // Built on first use (thread-safe) and deliberately never destroyed, so the result stays
  // valid for code that runs during static destruction and no work is left for exit.
  static const ParseResult* const unimplemented = new ParseResult{Left{Text{"unimplemented"}}};
  return *unimplemented;
}

}  // namespace vesk
