#pragma once
// The rendering customisation point shared by every type of the model.
//
// A type is Showable when argument-dependent lookup finds
//     void appendShowsPrec(std::string& out, std::int64_t precedence, const T& value);
// which appends the value's text at that precedence to `out`. Each type's public `showsPrec`,
// `show` and `showList`, and every generic rendering that holds the type (Either), are built on
// it, so a nested rendering is written straight into one output, front to back, and its cost is
// linear in the length of what it writes. A type with no rendering is a compile error.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

// The precedence at which a value stands as the argument of a constructor ("Left x"): renderings
// that parenthesise do so from here on.
inline constexpr std::int64_t argumentPrecedence = 11;

template <class T>
concept Showable = requires(std::string& out, std::int64_t precedence, const T& value) {
  appendShowsPrec(out, precedence, value);
};

namespace detail {

// The list form: "[]" when empty, otherwise "[", the elements at precedence 0 separated by ","
// (no blanks), then "]".
template <Showable T>
void appendList(std::string& out, std::span<const T> values) {
  out += '[';
  bool first = true;
  for (const T& value : values) {
    if (!first) {
      out += ',';
    }
    first = false;
    appendShowsPrec(out, 0, value);
  }
  out += ']';
}

template <Showable T>
std::string renderShowsPrec(std::int64_t precedence, const T& value,
                            std::string_view continuation) {
  std::string out;
  appendShowsPrec(out, precedence, value);
  out += continuation;
  return out;
}

template <Showable T>
std::string renderList(std::span<const T> values, std::string_view continuation) {
  std::string out;
  appendList(out, values);
  out += continuation;
  return out;
}

}  // namespace detail
}  // namespace vesk
