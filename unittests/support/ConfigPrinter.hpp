#pragma once
// How GoogleTest shows a configuration in a failed expectation: every field by name, so that
// two configurations that are not equal show where they differ.

#include <bdd/Config.hpp>
#include <ostream>

namespace bdd {

// Found by argument-dependent lookup, as GoogleTest asks of a printer.
void PrintTo(const Config& config, std::ostream* out);

}  // namespace bdd
