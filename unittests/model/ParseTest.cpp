/*
 * Holds parse to one fixed answer: whatever the input, a Left with the text "unimplemented".
 * Besides the value, the tests check that the answer comes from one shared result, by comparing
 * buffer addresses, counting allocations and calling from several threads. errorTextOf does the
 * unwrapping for them.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "AllocationCounter.hpp"
#include "Parser.hpp"

namespace vesk {
namespace {

using namespace std::string_view_literals;

// A Right yields a marker text, so a wrong answer shows up as a failed comparison. The view points
// into the text's buffer and copies nothing.
std::string_view errorTextOf(const ParseResult& result) {
  const auto* left = std::get_if<Left<Text>>(&result.alternative());
  return left != nullptr ? left->value.utf8() : "(not a Left)"sv;
}

TEST(Parse, AnswersEveryInputWithTheUnimplementedError) {
  // About a million open brackets, enough to exhaust the stack of a parser that recursed on each.
  const std::string longInput(1 << 20, '(');
  const std::string_view inputs[] = {"",         R"(\x -> x)", "λx. x",           "x", "f x", "(((",
                                     "\0\xFF"sv, longInput,    std::string_view{}};
  const ParseResult expected = Left{Text{"unimplemented"}};
  const ParseResult first = parse(inputs[0]);
  for (const std::string_view input : inputs) {
    SCOPED_TRACE(input.substr(0, 16));
    const ParseResult result = parse(input);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(result, first);
    EXPECT_FALSE(result != first);
    EXPECT_EQ(errorTextOf(result), "unimplemented"sv);
    EXPECT_EQ(show(result), R"(Left "unimplemented")");
  }
}

TEST(Parse, NeverAnswersWithTheExpectedIdentity) {
  const Name x{"x"};
  const ParseResult identity = Right{Expr{Abstraction{{x, Variable{x}}}}};
  const ParseResult result = parse(R"(\x -> x)");
  EXPECT_NE(result, identity);
  EXPECT_NE(identity, result);
  EXPECT_EQ(show(identity), "Right λx. x");
}

TEST(Parse, HandsOutOneSharedErrorText) {
  const ParseResult first = parse("a");
  const ParseResult second = parse("b");
  EXPECT_EQ(errorTextOf(first).data(), errorTextOf(second).data());
}

TEST(Parse, AllocatesNothing) {
  (void)parse("");  // the shared result exists from the first call on
  std::size_t answered = 0;
  const auto before = testsupport::allocationsOnThisThread();
  for (int call = 0; call < 1000; ++call) {
    const ParseResult result = parse("λx. x");
    // The marker for a Right has 12 characters against the 13 of "unimplemented", so the total of
    // 13,000 also proves that each call gave a Left.
    answered += errorTextOf(result).size();
  }
  EXPECT_EQ(testsupport::allocationsOnThisThread() - before, 0U);
  EXPECT_EQ(answered, 1000U * 13U);
}

TEST(Parse, ThreadsCallingAtOnceShareTheOneResult) {
  constexpr int threadCount = 8;
  // Sized before the threads start: each writes only its own slot, so no lock is needed and no
  // element moves.
  std::vector<const char*> seen(threadCount, nullptr);
  std::vector<std::thread> threads;
  for (int index = 0; index < threadCount; ++index) {
    threads.emplace_back([&seen, index] {
      for (int call = 0; call < 1000; ++call) {
        const ParseResult result = parse("input");
        seen[static_cast<std::size_t>(index)] = errorTextOf(result).data();
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // The temporary result ends with this statement; the pointer is only compared afterwards, never
  // read through.
  const char* shared = errorTextOf(parse("")).data();
  for (const char* text : seen) {
    EXPECT_EQ(text, shared);
  }
}

}  // namespace
}  // namespace vesk
