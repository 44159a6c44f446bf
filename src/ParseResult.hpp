#pragma once
// The result of parsing: an error text (Left) or the parsed term (Right).

#include "Either.hpp"
#include "Expr.hpp"
#include "ExprEquality.hpp"
#include "ExprShow.hpp"
#include "Text.hpp"
#include "TextShow.hpp"

namespace vesk {

using ParseResult = Either<Text, Expr>;

}  // namespace vesk
