#include "EncodingConverter.hpp"

#include <cerrno>

namespace bdd::detail {
namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

}  // namespace

std::optional<Utf8Character> decodeUtf8(std::string_view bytes) noexcept {
  // The high bits of the first byte give the length, its low bits the top of the code point, and
  // each further byte adds six bits. For CE BB, 0x0E shifted left by six, with 0x3B added, is
  // U+03BB.
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t character = 0;
  char32_t smallest = 0;
  if (lead < 0x80)
    return Utf8Character{lead, 1};
  if ((lead & 0xE0) == 0xC0) {
    length = 2, character = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, character = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, character = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length)
    return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    character = (character << 6) | (next & 0x3F);
  }
  // smallest rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
  // The upper bound is needed because four bytes can hold up to 0x1FFFFF.
  if (character < smallest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
    return std::nullopt;
  return Utf8Character{character, length};
}

// Starts at four digits and adds one while higher bits remain: U+03BB keeps four, U+1F600 needs
// five. Six digits and the four characters around them fill replacementRoom exactly, so the
// character must not exceed U+10FFFF.
std::size_t unrepresentable(char32_t character, char* to) noexcept {
  int digits = 4;
  while (digits < 6 && (character >> (4 * digits)) != 0)
    ++digits;
  std::size_t size = 0;
  for (const char c : {'<', 'U', '+'})
    to[size++] = c;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    to[size++] = hexDigits[(character >> shift) & 0xF];
  to[size++] = '>';
  return size;
}

std::size_t invalidByte(unsigned char byte, char* to) noexcept {
  std::size_t size = 0;
  for (const char c : {'<', '0', 'x', hexDigits[byte >> 4], hexDigits[byte & 0xF], '>'})
    to[size++] = c;
  return size;
}

void appendUnrepresentable(char32_t character, std::string& out) {
  char text[replacementRoom];
  out.append(text, unrepresentable(character, text));
}

void appendInvalidByte(unsigned char byte, std::string& out) {
  char text[replacementRoom];
  out.append(text, invalidByte(byte, text));
}

std::unique_ptr<EncodingConverter> EncodingConverter::to(const std::string& codeset) {
  const iconv_t descriptor = ::iconv_open(codeset.c_str(), "UTF-8");
  if (descriptor == reinterpret_cast<iconv_t>(-1))
    return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<EncodingConverter>(new EncodingConverter(descriptor));
}

EncodingConverter::~EncodingConverter() {
  ::iconv_close(descriptor_);
}

int EncodingConverter::run(const char*& in, std::size_t& left, std::string& out) {
  while (true) {
    // Room for the worst case, four bytes out for each byte in, plus a shift sequence.
    const std::size_t used = out.size();
    out.resize(used + 4 * left + 16);
    char* to = out.data() + used;
    std::size_t room = out.size() - used;
    // iconv's input is not const in its signature, but it never writes through it.
    char* from = const_cast<char*>(in);
    const std::size_t converted = ::iconv(descriptor_, in == nullptr ? nullptr : &from,
                                          in == nullptr ? nullptr : &left, &to, &room);
    // Saved at once, since the resize below may change errno.
    const int error = errno;
    out.resize(static_cast<std::size_t>(to - out.data()));
    if (in != nullptr)
      in = from;
    if (converted != static_cast<std::size_t>(-1))
      return 0;
    // On E2BIG, in and left already stand behind what was converted, so the next pass continues
    // there with fresh room.
    if (error != E2BIG)
      return error;
  }
}

void EncodingConverter::convert(std::string_view utf8, std::string& out) {
  std::string joined;
  if (!incomplete_.empty()) {
    // joined must outlive the loop, because utf8 views it from here on.
    joined = std::move(incomplete_).append(utf8);
    incomplete_.clear();
    utf8 = joined;
  }
  const char* in = utf8.data();
  std::size_t left = utf8.size();
  int refused = 0;
  while (left > 0 && (refused = run(in, left, out)) != 0) {
    const std::string_view rest(in, left);
    std::string replacement;
    // Bytes that decode form a valid character, so the refusal means that the encoding lacks it.
    if (const auto decoded = decodeUtf8(rest)) {
      appendUnrepresentable(decoded->character, replacement);
      in += decoded->length;
      left -= decoded->length;
    } else if (refused == EINVAL) {
      // Cut short at the end: the next call may complete it.
      incomplete_.assign(rest);
      return;
    } else {
      // Only one byte is given up, so that the next may start a character: E2 28 becomes "<0xE2>"
      // and then "(".
      appendInvalidByte(static_cast<unsigned char>(rest[0]), replacement);
      ++in;
      --left;
    }
    // ASCII converts in every encoding; through iconv, so that shift states stay right.
    const char* text = replacement.data();
    std::size_t size = replacement.size();
    run(text, size, out);
  }
}

void EncodingConverter::finish(std::string& out) {
  if (!incomplete_.empty()) {
    std::string replacement;
    for (const char byte : incomplete_)
      appendInvalidByte(static_cast<unsigned char>(byte), replacement);
    incomplete_.clear();
    const char* text = replacement.data();
    std::size_t size = replacement.size();
    run(text, size, out);
  }
  // Comes after the replacement text, as the reset to the initial shift state must be the last
  // output.
  const char* none = nullptr;
  std::size_t nothing = 0;
  run(none, nothing, out);
}

}  // namespace bdd::detail
