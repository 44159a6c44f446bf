#pragma once
// The grammar of the framework's options: which words one source may hold, what they mean, and
// the help text that describes them. Each source is read on its own, so that a rejection can
// name the source it came from, and so that precedence between sources stays ours to settle.

#include <string>
#include <variant>
#include <vector>

#include "OptionSet.hpp"

namespace bdd::detail {

// Why a source's words were rejected, naming the option and the value, e.g.
// "--jobs: 'x' is not a whole number". The caller adds the source.
struct OptionProblem {
  std::string text;
};

// Whether `words` ask for the help text: "--help" standing as an option of its own (not as the
// value of another option, not after "--").
bool asksForHelp(const std::vector<std::string>& words);

// Reads one source's words. Within a source, a repeated single-valued option is last-one-wins
// and the repeatable ones accumulate in order.
std::variant<OptionSet, OptionProblem> parseOptions(const std::vector<std::string>& words);

// The full help text, its usage line naming `programName`.
std::string helpText(const std::string& programName);

}  // namespace bdd::detail
