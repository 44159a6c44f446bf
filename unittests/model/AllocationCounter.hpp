#pragma once
// Counts what goes through operator new and delete, so that a test can check that an operation
// allocates nothing, or that releasing a term gives back every block that building it took.
// The counting operator new and delete are installed for the whole test program
// (AllocationCounter.cpp).

#include <cstddef>

namespace vesk::test {

// Allocations made on the calling thread since it started.
std::size_t allocationsOnThisThread() noexcept;

// Blocks allocated and not yet freed, by every thread of the program.
std::ptrdiff_t liveAllocations() noexcept;

}  // namespace vesk::test
