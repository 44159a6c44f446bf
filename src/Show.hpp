#pragma once
// The rendering customisation point shared by every type of the model, and the three public
// renderings built on it.
//
// A type is Showable when argument-dependent lookup finds
//     void appendShowsPrec(std::string& out, std::int64_t precedence, const T& value);
// which appends the value's text at that precedence to `out`. That is all a type writes: its
// `showsPrec`, `show` and `showList` are the templates below, found by the same lookup, and every
// generic rendering that holds the type (Either) calls its appendShowsPrec, so a nested rendering
// is written straight into one output, front to back, and its cost is linear in the length of
// what it writes. A type with no rendering is a compile error.

#include <concepts>
#include <cstdint>
#include <ranges>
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

// What showList takes: the sequences that a std::span of const Showable elements can view (a
// vector, an array, a span).
template <class Values>
concept ShowableSequence =
    std::ranges::contiguous_range<Values> && Showable<std::ranges::range_value_t<Values>> &&
    std::convertible_to<const Values&, std::span<const std::ranges::range_value_t<Values>>>;

// The value at the precedence, then the continuation.
template <Showable T>
std::string showsPrec(std::int64_t precedence, const T& value, std::string_view continuation) {
  std::string out;
  appendShowsPrec(out, precedence, value);
  out += continuation;
  return out;
}

// The value at precedence 0, with no continuation.
template <Showable T>
std::string show(const T& value) {
  return vesk::showsPrec(0, value, {});
}

// The list form, then the continuation: "[]" when empty, otherwise "[", the elements at
// precedence 0 separated by "," (no blanks), then "]".
template <ShowableSequence Values>
std::string showList(const Values& values, std::string_view continuation) {
  std::string out;
  out += '[';
  bool first = true;
  for (const auto& value : std::span<const std::ranges::range_value_t<Values>>(values)) {
    if (!first) {
      out += ',';
    }
    first = false;
    appendShowsPrec(out, 0, value);
  }
  out += ']';
  out += continuation;
  return out;
}

}  // namespace vesk
