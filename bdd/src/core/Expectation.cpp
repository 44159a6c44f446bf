/*
 * Turns a failed or pending expectation into a thrown value that carries the call's position; none
 * of these functions returns.
 */
#include <bdd/Expectation.hpp>
#include <utility>

namespace bdd {

namespace detail {
void failMismatch(std::string_view preface, std::string actual, std::string expected,
                  const std::source_location& where) {
  std::optional<std::string> shownPreface;
  // An empty preface stays unset, so absence has one form.
  if (!preface.empty())
    shownPreface.emplace(preface);
  // The parameters take actual first, Mismatch lists expected first; naming the fields keeps the
  // two strings from being swapped.
  throw AssertionFailure{locationOf(where), Mismatch{.preface = std::move(shownPreface),
                                                     .expected = std::move(expected),
                                                     .actual = std::move(actual)}};
}

void failAt(std::string message, std::source_location where) {
  throw AssertionFailure{locationOf(where), FailureMessage{std::move(message)}};
}

void pendingAt(std::optional<std::string> reason, std::source_location where) {
  throw PendingRequest{locationOf(where), std::move(reason)};
}
}  // namespace detail

}  // namespace bdd
