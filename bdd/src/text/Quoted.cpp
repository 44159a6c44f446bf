/*
 * Replaces control bytes with escapes for display; a backslash is copied as it is, so the result
 * cannot be reliably turned back.
 */
#include "Quoted.hpp"

namespace bdd::detail {

std::string escaped(std::string_view value) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : value) {
    // Unsigned, so that UTF-8 bytes from 0x80 up never compare below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += hexDigits[byte >> 4];
      out += hexDigits[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::string inQuotes(std::string_view value) {
  return "'" + escaped(value) + "'";
}

}  // namespace bdd::detail
