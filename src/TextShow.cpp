#include "TextShow.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "Utf8.hpp"

namespace vesk {
namespace {

// The escape names of U+0000..U+001F, written after a backslash. U+0007..U+000D have their
// one-letter forms.
constexpr std::array<std::string_view, 0x20> controlEscapes = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "a",   "b",   "t",   "n",
    "v",   "f",   "r",   "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

constexpr std::uint32_t shiftOut = 0x0E;
constexpr std::uint32_t deleteCharacter = 0x7F;

bool isAsciiDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

void appendDecimalEscape(std::string& out, std::uint32_t codePoint) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), codePoint).ptr;
  out += '\\';
  out.append(digits.data(), end);
}

// `next` is the byte after the character: an ASCII digit or "H" there can only be that very
// character, since every byte of a multi-byte or ill-formed sequence is above 0x7F.
void appendQuotedCharacter(std::string& out, std::uint32_t codePoint, char next) {
  if (codePoint < controlEscapes.size()) {
    out += '\\';
    out += controlEscapes[codePoint];
    if (codePoint == shiftOut && next == 'H') {
      out += "\\&";
    }
  } else if (codePoint == '"') {
    out += "\\\"";
  } else if (codePoint == '\\') {
    out += "\\\\";
  } else if (codePoint < deleteCharacter) {
    out += static_cast<char>(codePoint);
  } else if (codePoint == deleteCharacter) {
    out += "\\DEL";
  } else {
    appendDecimalEscape(out, codePoint);
    if (isAsciiDigit(next)) {
      out += "\\&";
    }
  }
}

}  // namespace

void appendShowsPrec(std::string& out, std::int64_t /*precedence*/, const Text& text) {
  const std::string_view bytes = text.utf8();
  out += '"';
  std::size_t position = 0;
  while (position < bytes.size()) {
    const detail::DecodedCharacter character = detail::decodeFront(bytes.substr(position));
    position += character.length;
    const char next = position < bytes.size() ? bytes[position] : '\0';
    appendQuotedCharacter(out, character.codePoint, next);
  }
  out += '"';
}

}  // namespace vesk
