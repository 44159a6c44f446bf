#pragma once
// Decoding UTF-8 one character at a time, for renderings that work on code points.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vesk::detail {

inline constexpr std::uint32_t replacementCharacter = 0xFFFD;

struct DecodedCharacter {
  std::uint32_t codePoint;
  std::size_t length;  // bytes taken from the input, at least 1
};

// Decodes the character at the front of `bytes`, which must not be empty. A byte that does not
// begin a well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value
// above U+10FFFF, a sequence cut short) decodes as U+FFFD of length 1, and decoding resumes at
// the very next byte: every ill-formed byte stands for one U+FFFD, and no well-formed character
// after it is swallowed.
DecodedCharacter decodeFront(std::string_view bytes) noexcept;

}  // namespace vesk::detail
