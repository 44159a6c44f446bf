#pragma once
// Turning the framework's UTF-8 into the bytes of another encoding, with the C library's
// converter (iconv), for the sinks of the process's streams.

#include <iconv.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace bdd::detail {

// How a character or byte that cannot go out as it is gets shown instead. A character that the
// encoding lacks becomes "<U+" and its code point in four to six upper-case hexadecimal digits
// and ">" ("<U+03BB>" for λ); a byte that is not part of any UTF-8 character becomes "<0x", two
// hexadecimal digits and ">". Both are ASCII, which every locale's encoding holds.
void appendUnrepresentable(char32_t character, std::string& out);
void appendInvalidByte(unsigned char byte, std::string& out);

// The same, for a signal handler: written into `to`, which has room for `replacementRoom`
// bytes; returns how many it wrote.
inline constexpr std::size_t replacementRoom = 10;
std::size_t unrepresentable(char32_t character, char* to) noexcept;
std::size_t invalidByte(unsigned char byte, char* to) noexcept;

// A character of UTF-8 at the start of `bytes` (not empty): its code point and length. None
// when the bytes do not start one: a stray continuation byte, an overlong form, a surrogate, a
// code point beyond U+10FFFF, or a sequence cut short. Async-signal-safe.
struct Utf8Character {
  char32_t character;
  std::size_t length;
};
std::optional<Utf8Character> decodeUtf8(std::string_view bytes) noexcept;

class EncodingConverter {
 public:
  // Null when the C library knows no conversion from UTF-8 to `codeset`.
  static std::unique_ptr<EncodingConverter> to(const std::string& codeset);
  ~EncodingConverter();
  EncodingConverter(const EncodingConverter&) = delete;
  EncodingConverter& operator=(const EncodingConverter&) = delete;

  // Appends `utf8` converted to `out`. A character split across two calls is kept until the
  // next one completes it.
  void convert(std::string_view utf8, std::string& out);
  // Ends a stretch of text: a character left incomplete goes out as invalid bytes, and an
  // encoding with shift states returns to its initial one.
  void finish(std::string& out);

 private:
  explicit EncodingConverter(iconv_t descriptor) : descriptor_(descriptor) {}
  // Converts what iconv takes. Returns 0 when all of it went, else the errno of the sequence
  // it refused (EILSEQ, or EINVAL for one cut short), with `in` on that sequence. A null `in`
  // returns to the initial shift state.
  int run(const char*& in, std::size_t& left, std::string& out);

  iconv_t descriptor_;
  std::string incomplete_;  // the start of a character that the next call completes
};

}  // namespace bdd::detail
