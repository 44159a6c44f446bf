#pragma once
// The expression model: λ-terms (Expr) with their rendering and structural equality, texts, and
// the parse entry point with its result type.

#include <string_view>

#include "Either.hpp"
#include "Expr.hpp"
#include "ExprEquality.hpp"
#include "ExprShow.hpp"
#include "ParseResult.hpp"
#include "Text.hpp"
#include "TextShow.hpp"

namespace vesk {

// Not implemented yet: answers every input with the one shared error result
// Left "unimplemented". It never reads its input, keeps no state, allocates nothing and is safe
// to call from any number of threads, the first call included.
ParseResult parse(std::string_view input);

}  // namespace vesk
