#pragma once
// A value shown inside a one-line message: in single quotes, with control characters written
// as escapes so that a value holding a newline cannot break the message over several lines.

#include <string>
#include <string_view>

namespace bdd::detail {

std::string inQuotes(std::string_view value);

}  // namespace bdd::detail
