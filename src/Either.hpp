#pragma once
// Either<L, R>: an immutable value holding exactly one of Left<L> (declared first) and Right<R>.
//
// Build one from Left{value} or Right{value}, which convert into any Either whose side can take
// the value:
//     Either<Text, Expr> failure = Left{Text{"oops"}};
//     Either<Text, Expr> success = Right{someExpr};
// Read it back through alternative(), with std::get_if<Left<L>> / std::get_if<Right<R>> or
// std::visit; each side holds its value in `value`.
//
// Equality and rendering are made from those of L and R, reached through argument-dependent
// lookup: `==` of the held values, and their rendering at argument precedence.
//   ==        the same side, and the held values equal by their own ==; values on different
//             sides are never looked at.
//   showsPrec "Left " or "Right ", then the held value at precedence 11; the whole in
//             parentheses when the precedence is 11 or more; then the continuation.
//   show      showsPrec at precedence 0, no continuation.
//   showList  "[", the elements at precedence 0 separated by ",", "]", then the continuation.
// Only appendShowsPrec is Either's own; the three renderings are those of every Showable type
// (Show.hpp).

#include <concepts>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "Overloaded.hpp"
#include "Show.hpp"

namespace vesk {

template <class T>
struct Left {
  T value;
  friend bool operator==(const Left&, const Left&) = default;
};
template <class T>
Left(T) -> Left<T>;

template <class T>
struct Right {
  T value;
  friend bool operator==(const Right&, const Right&) = default;
};
template <class T>
Right(T) -> Right<T>;

template <class L, class R>
class Either {
 public:
  using Alternative = std::variant<Left<L>, Right<R>>;

  template <std::convertible_to<L> T>
  Either(Left<T> left) : alternative_(std::in_place_index<0>, Left<L>{std::move(left.value)}) {}

  template <std::convertible_to<R> T>
  Either(Right<T> right) : alternative_(std::in_place_index<1>, Right<R>{std::move(right.value)}) {}

  const Alternative& alternative() const noexcept { return alternative_; }

  // std::variant's ==: the same side, then that side's ==, which compares the held values.
  friend bool operator==(const Either&, const Either&) = default;

  friend void appendShowsPrec(std::string& out, std::int64_t precedence,
                              const Either& either) requires Showable<L> && Showable<R> {
    const bool parenthesised = precedence >= argumentPrecedence;
    if (parenthesised) {
      out += '(';
    }
    std::visit(detail::Overloaded{
                   [&out](const Left<L>& left) {
                     out += "Left ";
                     appendShowsPrec(out, argumentPrecedence, left.value);
                   },
                   [&out](const Right<R>& right) {
                     out += "Right ";
                     appendShowsPrec(out, argumentPrecedence, right.value);
                   },
               },
               either.alternative_);
    if (parenthesised) {
      out += ')';
    }
  }

 private:
  Alternative alternative_;
};

}  // namespace vesk
