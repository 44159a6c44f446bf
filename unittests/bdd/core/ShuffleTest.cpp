// The shuffle behind --seed: uniform draws, permutations, and the same order on every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Shuffle.hpp"

namespace bdd::detail {
namespace {

TEST(ShuffleTest, DrawsStayBelowTheirBound) {
  std::mt19937_64 random(99);
  for (std::uint64_t bound : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3},
                              std::uint64_t{7}, (std::uint64_t{1} << 63) + 1}) {
    SCOPED_TRACE(bound);
    for (int i = 0; i < 1000; ++i)
      EXPECT_LT(drawBelow(random, bound), bound);
  }
}

TEST(ShuffleTest, ShufflingYieldsAPermutation) {
  std::mt19937_64 random(5);
  std::vector<std::size_t> order(100);
  std::iota(order.begin(), order.end(), std::size_t{0});
  shuffle(order, random);
  std::vector<std::size_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    EXPECT_EQ(sorted[i], i);
  EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
}

TEST(ShuffleTest, ASeedGivesTheSameOrderOnEveryBuild) {
  // Recorded once; a change here means printed seeds no longer repeat earlier runs.
  std::mt19937_64 random(42);
  std::vector<std::size_t> order(8);
  std::iota(order.begin(), order.end(), std::size_t{0});
  shuffle(order, random);
  EXPECT_EQ(order, (std::vector<std::size_t>{7, 0, 5, 1, 2, 4, 3, 6}));
}

}  // namespace
}  // namespace bdd::detail
