#pragma once
// The rendering of a term, for people to read:
//
//   Variable s                 ->  s
//   Abstraction (x, body)      ->  "λ" x ". " body
//   Application (f, argument)  ->  f " " argument
//
// Names are copied unchanged, byte for byte, and no grouping marks are written, so different
// terms may share one text ("λx. x y" is both an abstraction over an application and an
// application of an abstraction). The precedence has no effect: a term is never parenthesised,
// whatever value it stands in. The continuation is appended unchanged.

#include <cstdint>
#include <string>

#include "Expr.hpp"
#include "Show.hpp"

namespace vesk {

// The customisation point; show, showsPrec and showList of a term come from Show.hpp.
void appendShowsPrec(std::string& out, std::int64_t precedence, const Expr& expr);

}  // namespace vesk
