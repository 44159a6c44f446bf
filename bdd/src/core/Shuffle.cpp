#include "Shuffle.hpp"

#include <utility>

namespace bdd::detail {

std::uint64_t drawBelow(std::mt19937_64& random, std::uint64_t bound) {
  // Draws below `threshold` would favour the small remainders; 2^64 mod bound of them exist.
  const std::uint64_t threshold = (0 - bound) % bound;
  while (true) {
    const std::uint64_t drawn = random();
    if (drawn >= threshold)
      return drawn % bound;
  }
}

void shuffle(std::vector<std::size_t>& order, std::mt19937_64& random) {
  for (std::size_t remaining = order.size(); remaining > 1; --remaining) {
    const auto pick = static_cast<std::size_t>(drawBelow(random, remaining));
    std::swap(order[remaining - 1], order[pick]);
  }
}

}  // namespace bdd::detail
