#pragma once
// A shuffle that gives the same order for the same seed with every compiler and standard
// library: std::shuffle and std::uniform_int_distribution leave their algorithms to the
// implementation, so a printed seed would not repeat a run elsewhere.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bdd::detail {

// A uniformly drawn number in [0, bound); bound > 0.
std::uint64_t drawBelow(std::mt19937_64& random, std::uint64_t bound);

// Fisher-Yates over `order`, drawing from `random`.
void shuffle(std::vector<std::size_t>& order, std::mt19937_64& random);

}  // namespace bdd::detail
