#pragma once
// Rendering values for failure reports: the one customisation point.
//
// A type is Showable when Show<T>::show(const T&) yields its text. Show<T> finds a free
// `show(const T&)` by argument-dependent lookup, so a type that renders itself needs nothing
// more; truth values render "True" and "False". Specialise Show<T> for a type that has no
// such function. A type with neither is a compile error, never a placeholder text.

#include <concepts>
#include <string>

namespace bdd {

namespace detail {
// Declared so that the unqualified call below is an ordinary ADL lookup; never chosen.
void show() = delete;

template <class T>
concept HasOwnShow = requires(const T& value) {
  { show(value) } -> std::convertible_to<std::string>;
};

template <HasOwnShow T>
std::string ownShow(const T& value) {
  return show(value);
}
}  // namespace detail

template <class T>
struct Show {};

template <detail::HasOwnShow T>
struct Show<T> {
  static std::string show(const T& value) { return detail::ownShow(value); }
};

template <>
struct Show<bool> {
  static std::string show(bool value) { return value ? "True" : "False"; }
};

template <class T>
concept Showable = requires(const T& value) {
  { Show<T>::show(value) } -> std::convertible_to<std::string>;
};

}  // namespace bdd
