#pragma once
// Control characters written as escapes, so that a value holding a newline or a tab can stand
// on one line: in a message, or in a line of the failure record.

#include <string>
#include <string_view>

namespace bdd::detail {

enum class Backslashes {
  asTheyAre,  // for display: "a\b" reads as it is
  doubled,    // for text that is read back: every escape can be undone
};

// Appends `value` with "\n", "\t", "\r" for those characters and "\xHH" for the other control
// characters (U+0000..U+001F, U+007F); every other byte is copied.
void appendEscaped(std::string& out, std::string_view value, Backslashes backslashes);

// A value shown inside a one-line message: in single quotes, control characters escaped.
std::string inQuotes(std::string_view value);

// A value shown inside a one-line message without quotes (a file name, an option's name),
// control characters escaped. Every message that shows input shows it through this or inQuotes,
// so that no input can break a message's line or reach a terminal as a control sequence.
std::string escaped(std::string_view value);

}  // namespace bdd::detail
