#pragma once
// The rendering of a text: the quoted form, a double-quoted string literal in which every
// character outside printable ASCII is written as an escape.
//
//   '"' -> \"    '\' -> \\    U+0020..U+007E -> itself    U+007F -> \DEL
//   U+0007..U+000D -> \a \b \t \n \v \f \r
//   other characters below U+0020 -> a backslash and the ASCII control name (\NUL, \SO, \US ...)
//   U+0080 and above -> a backslash and the code point in decimal (\955)
//
// "\&" (which stands for no character) follows a decimal escape when the next character is an
// ASCII digit, and "\SO" when the next character is "H", so that the escape reads back as
// written. The output is pure ASCII, so it is well-formed whatever the text holds: an ill-formed
// byte of the text is written as U+FFFD would be ("\65533").
//
// The precedence has no effect: a quoted text never needs parentheses.

#include <cstdint>
#include <string>

#include "Show.hpp"
#include "Text.hpp"

namespace vesk {

// The customisation point; show, showsPrec and showList of a text come from Show.hpp.
void appendShowsPrec(std::string& out, std::int64_t precedence, const Text& text);

}  // namespace vesk
