/*
 * Rewrites text byte by byte so that control characters become visible escapes; both display
 * helpers run this same pass with backslashes left single.
 */
#include "Quoted.hpp"

namespace bdd::detail {

void appendEscaped(std::string& out, std::string_view value, Backslashes backslashes) {
  static constexpr char hexDigits[] = "0123456789abcdef";
  for (const char c : value) {
    // Where char is signed, the bytes of non-ASCII UTF-8 text would be negative and count as below
    // 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' && backslashes == Backslashes::doubled) {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      // High half first, always two digits: 0x1b gives 1, then b.
      out += hexDigits[byte >> 4];
      out += hexDigits[byte & 0xf];
    } else {
      out += c;
    }
  }
}

std::string inQuotes(std::string_view value) {
  std::string out = "'";
  appendEscaped(out, value, Backslashes::asTheyAre);
  out += "'";
  return out;
}

std::string escaped(std::string_view value) {
  std::string out;
  appendEscaped(out, value, Backslashes::asTheyAre);
  return out;
}

}  // namespace bdd::detail
