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
// Left "unimplemented". It never reads its input and is safe to call from any number of threads,
// the first call included. The first call builds that result (once, whichever threads race to
// it), which then lasts the whole run; every call hands out a copy sharing its text, so no call
// after the first allocates.
ParseResult parse(std::string_view input);

}  // namespace vesk
