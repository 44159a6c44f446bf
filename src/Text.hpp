#pragma once
// Text: an immutable, shared sequence of Unicode characters held as UTF-8.
//
// Text is a value handle: copying it shares the one character buffer (a reference count, no
// characters copied), and nothing ever writes into a buffer once it is built, so any number of
// threads may read, copy and release the same text at once.
//
// Equality is character by character. For well-formed UTF-8 comparing code points in order is
// the same as comparing the bytes, so equality compares the bytes. A text holding ill-formed
// bytes equals only a text holding the very same bytes: no two different byte sequences are
// ever taken as equal (a replacement-character rule would conflate every ill-formed byte with
// every other and with a genuine U+FFFD).

#include <memory>
#include <string>
#include <string_view>

namespace vesk {

class Text {
 public:
  // The argument is UTF-8 and is copied once into the shared buffer; `utf8` must not be null.
  Text(const char* utf8) : Text(std::string_view{utf8}) {}
  Text(std::string utf8);
  Text(std::string_view utf8);

  // The characters as UTF-8. A moved-from text reads as the empty text.
  std::string_view utf8() const noexcept {
    return bytes_ ? std::string_view{*bytes_} : std::string_view{};
  }

  friend bool operator==(const Text& left, const Text& right) noexcept {
    return left.utf8() == right.utf8();
  }

 private:
  std::shared_ptr<const std::string> bytes_;
};

// The text of a variable or of a bound name.
using Name = Text;

}  // namespace vesk
