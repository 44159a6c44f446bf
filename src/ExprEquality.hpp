#pragma once
// Structural equality of terms: the same alternative, equal names (character by character, no
// folding or normalisation; a bound name counts like any other, so there is no renaming) and
// equal sub-terms. Identity is never consulted: a term compared with itself is walked like any
// other pair.

#include "Expr.hpp"

namespace vesk {

bool operator==(const Expr& left, const Expr& right);

}  // namespace vesk
