/*
 * The lead byte fixes the sequence length, the first payload bits and the range allowed for the
 * second byte; each continuation byte then adds six bits. Any failed check gives up the whole
 * sequence and consumes one byte.
 */
#include "Utf8.hpp"

namespace vesk::detail {

DecodedCharacter decodeFront(std::string_view bytes) noexcept {
  // Going through unsigned char keeps bytes above 0x7F from becoming huge values where char is
  // signed.
  const auto byteAt = [bytes](std::size_t index) -> std::uint32_t {
    return static_cast<unsigned char>(bytes[index]);
  };
  constexpr DecodedCharacter illFormed{replacementCharacter, 1};

  const std::uint32_t lead = byteAt(0);
  if (lead < 0x80) {
    return {lead, 1};
  }
  // The admissible range of the first continuation byte is what excludes overlong forms
  // (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
  std::uint32_t low = 0x80;
  std::uint32_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  } else {
    return illFormed;
  }
  // Must precede the loop, which reads up to index length - 1 unchecked.
  if (bytes.size() < length) {
    return illFormed;
  }
  for (std::size_t index = 1; index < length; ++index) {
    const std::uint32_t continuation = byteAt(index);
    if (continuation < low || continuation > high) {
      return illFormed;
    }
    // For CE BB: 0x0E << 6 is 0x380, and 0x3B makes it 0x3BB (955).
    codePoint = (codePoint << 6) | (continuation & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {codePoint, length};
}

}  // namespace vesk::detail
