#pragma once
// Input shown in a one-line message, with its control characters written as escapes, so that a
// value holding a newline or a tab stands on one line and no input can reach a terminal as a
// control sequence. Every message that shows input shows it through one of these. For display
// only: the failure record escapes its labels by rules of its own (record/RecordFormat.hpp).

#include <string>
#include <string_view>

namespace bdd::detail {

// `value` in single quotes, with "\n", "\t", "\r" for those characters and "\xHH" for the other
// control characters (U+0000..U+001F, U+007F); every other byte, backslashes too, is copied.
std::string inQuotes(std::string_view value);

// `value` without quotes (a file name, an option's name), escaped as by inQuotes.
std::string escaped(std::string_view value);

}  // namespace bdd::detail
