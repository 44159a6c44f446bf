#pragma once
// Short builders for the terms that the tests write out by hand.

#include <cstddef>
#include <string_view>
#include <utility>

#include "Parser.hpp"

namespace vesk::test {

inline Expr var(std::string_view name) {
  return Variable{Name{name}};
}

inline Expr lam(std::string_view boundName, Expr body) {
  return Abstraction{{Name{boundName}, std::move(body)}};
}

inline Expr app(Expr function, Expr argument) {
  return Application{{std::move(function), std::move(argument)}};
}

// The number of characters (code points) of well-formed UTF-8.
inline std::size_t characterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (const char byte : utf8) {
    const auto value = static_cast<unsigned char>(byte);
    count += (value & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

}  // namespace vesk::test
