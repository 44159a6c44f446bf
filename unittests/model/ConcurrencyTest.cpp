// Terms are shared between threads without locks: the reference counts must stay right when
// several threads copy and release the same value at the same moment, and whichever thread
// drops the last holder frees the term.
#include <gtest/gtest.h>

#include <barrier>
#include <cstddef>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "AllocationCounter.hpp"
#include "DeepTerms.hpp"
#include "Parser.hpp"
#include "Terms.hpp"

namespace vesk {
namespace {

using test::app;
using test::lam;
using test::var;

constexpr int threadCount = 8;

// A term with sub-terms shared at several places and a chain deep enough to be freed by the
// work list: (f (λx. ... λx. x)) (λx. ... λx. x).
Expr sharedTerm() {
  const Expr chain = test::nestThroughBodies(20'000, var("x"));
  return app(app(var("f"), chain), chain);
}

// Runs `body` on every one of threadCount threads at once, each given its own slot, while the
// calling thread runs `meanwhile`; then joins them. Yields, slot by slot, whether the body's
// check held (chars, not vector<bool>: one byte per thread, written by that thread alone).
template <typename Body, typename Meanwhile>
std::vector<char> onEveryThreadAtOnce(const Body& body, const Meanwhile& meanwhile) {
  const auto count = static_cast<std::size_t>(threadCount);
  std::vector<char> held(count, 0);
  std::vector<std::thread> threads;
  for (std::size_t slot = 0; slot < count; ++slot) {
    threads.emplace_back([&body, &held, slot] { held[slot] = body(slot); });
  }
  meanwhile();
  for (std::thread& thread : threads) {
    thread.join();
  }
  return held;
}

TEST(Concurrency, ThreadsCopyReadAndReleaseOneTermAtOnce) {
  const auto before = testsupport::liveAllocations();
  {
    const Expr term = sharedTerm();
    const std::string expected = show(term);
    std::vector<int> agreed(threadCount, 0);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
      threads.emplace_back([&term, &expected, &agreed, index] {
        for (int round = 0; round < 20; ++round) {
          const Expr copy = term;
          const auto& application = std::get<Application>(copy.alternative());
          // A shared sub-term, copied and dropped by every thread.
          Expr part = application.argument();
          part = application.function();
          if (round % 10 == 0 && show(copy) == expected && copy == term) {
            ++agreed[static_cast<std::size_t>(index)];
          }
        }
      });
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    for (const int count : agreed) {
      EXPECT_EQ(count, 2);
    }
    EXPECT_TRUE(show(term) == expected);
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

TEST(Concurrency, WhicheverThreadDropsTheLastHolderFreesTheTerm) {
  const auto before = testsupport::liveAllocations();
  for (int trial = 0; trial < 20; ++trial) {
    std::optional<Expr> original{sharedTerm()};
    const std::string expected = show(*original);
    std::vector<std::optional<Expr>> holders(threadCount, *original);
    std::barrier allHolding(threadCount + 1);
    const std::vector<char> rendered = onEveryThreadAtOnce(
        [&](std::size_t slot) {
          const bool ok = show(*holders[slot]) == expected;
          allHolding.arrive_and_wait();
          holders[slot].reset();  // all threads, and the main one, drop their holder together
          return ok;
        },
        [&] {
          allHolding.arrive_and_wait();
          original.reset();
        });
    for (const char ok : rendered) {
      EXPECT_TRUE(ok);
    }
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

// A deep term that holds each level twice (t = t t): every thread reads it and drops its
// holder at once, and whichever drops the last one frees the whole term, in a loop.
TEST(Concurrency, ThreadsReadAndDropATermThatSharesItsPartsAtOnce) {
  const auto before = testsupport::liveAllocations();
  for (int trial = 0; trial < 4; ++trial) {
    std::optional<Expr> original{var("x")};
    for (int level = 0; level < 100'000; ++level) {
      original = app(*original, *original);
    }
    std::vector<std::optional<Expr>> holders(threadCount, *original);
    const std::vector<char> agreed = onEveryThreadAtOnce(
        [&](std::size_t slot) {
          std::optional<Expr> inner{std::get<Application>(holders[slot]->alternative()).argument()};
          holders[slot].reset();
          const bool ok = std::holds_alternative<Application>(inner->alternative());
          inner.reset();  // the main thread may have dropped the original already
          return ok;
        },
        [&] { original.reset(); });
    for (const char ok : agreed) {
      EXPECT_TRUE(ok);
    }
  }
  EXPECT_EQ(testsupport::liveAllocations(), before);
}

}  // namespace
}  // namespace vesk
