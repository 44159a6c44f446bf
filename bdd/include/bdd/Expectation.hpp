#pragma once
// Expectations and the other ways a body ends early: equality checks, failing on purpose, and
// pending. Each captures its call site, which the report shows.

#include <bdd/Result.hpp>
#include <bdd/Show.hpp>
#include <bdd/SourceLocation.hpp>
#include <concepts>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace bdd {

template <class T>
concept EqualityComparable = requires(const T& a, const T& b) {
  { a == b } -> std::convertible_to<bool>;
};

// Thrown by a failed expectation or `fail`; the framework's evaluation turns it into the item's
// failure. Deliberately not a std::exception, so that a body's own `catch (std::exception&)`
// does not swallow it.
struct AssertionFailure {
  SourceLocation location;
  // Either a mismatch or a message.
  std::variant<Mismatch, FailureMessage> reason;
};

// Thrown by `pending`; the framework's evaluation turns it into a pending result.
struct PendingRequest {
  SourceLocation location;
  std::optional<std::string> reason;
};

namespace detail {
// Every step of an equality expectation takes the actual value before the expected one, as
// shouldBe does; only the Mismatch record names them.
[[noreturn]] void failMismatch(std::string_view preface, std::string actual, std::string expected,
                               const std::source_location& where);

// The failing path of an equality expectation, kept out of line: the passing path is all that
// every call site compiles. Renders the expected value first, then the actual one.
template <class T>
[[noreturn, gnu::noinline, gnu::cold]] void mismatch(std::string_view preface, const T& actual,
                                                     const T& expected,
                                                     const std::source_location& where) {
  std::string expectedText = Show<T>::show(expected);
  std::string actualText = Show<T>::show(actual);
  failMismatch(preface, std::move(actualText), std::move(expectedText), where);
}

// The check behind shouldBe and expectEqual; only its passing path is inline.
template <class T>
void expectEqualAt(std::string_view preface, const T& actual, const T& expected,
                   const std::source_location& where) {
  if (static_cast<bool>(actual == expected))
    return;
  mismatch<T>(preface, actual, expected, where);
}

[[noreturn]] void failAt(std::string message, std::source_location where);
[[noreturn]] void pendingAt(std::optional<std::string> reason, std::source_location where);

// The call operators of the objects below: objects, not functions, and operators that only
// forward, for the reasons SourceLocation.hpp gives.

struct ExpectEqualCall {
  template <class T>
  requires Showable<T> && EqualityComparable<T>
  void operator()(const std::string_view& preface, const T& actual,
                  const std::type_identity_t<T>& expected,
                  const std::source_location& where = std::source_location::current()) const {
    expectEqualAt<T>(preface, actual, expected, where);
  }
};

struct ShouldBeCall {
  template <class T>
  requires Showable<T> && EqualityComparable<T>
  void operator()(const T& actual, const std::type_identity_t<T>& expected,
                  const std::source_location& where = std::source_location::current()) const {
    expectEqualAt<T>({}, actual, expected, where);
  }
};

struct FailCall {
  [[noreturn]] void operator()(std::string message, const std::source_location& where =
                                                        std::source_location::current()) const {
    failAt(std::move(message), where);
  }
};

struct PendingCall {
  [[noreturn]] void operator()(
      const std::source_location& where = std::source_location::current()) const {
    pendingAt(std::nullopt, where);
  }
  [[noreturn]] void operator()(std::string reason, const std::source_location& where =
                                                       std::source_location::current()) const {
    pendingAt(std::move(reason), where);
  }
};
}  // namespace detail

// expectEqual(preface, actual, expected): as shouldBe, with a preface that the report shows above
// the two values (none when empty).
inline constexpr detail::ExpectEqualCall expectEqual{};

// shouldBe(actual, expected): expects `actual == expected` (the actual value on the left). When
// it does not hold, renders the expected value, then the actual one, and raises an
// AssertionFailure at the call. Only types that are Showable and EqualityComparable are accepted;
// any other is a compile error.
inline constexpr detail::ShouldBeCall shouldBe{};

// fail(message): ends the body as failed with `message`.
inline constexpr detail::FailCall fail{};

// pending() or pending(reason): ends the body as pending, with or without a reason.
inline constexpr detail::PendingCall pending{};

}  // namespace bdd
