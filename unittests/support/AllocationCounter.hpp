#pragma once
// Counts what goes through operator new and delete, so that a test can check that an operation
// allocates nothing, or that releasing a value gives back every block that building it took;
// and refuses allocations on demand, so that a test can check that an operation needs no
// memory it may not get. The counting operator new and delete replace the standard ones in
// every test program that links this library (AllocationCounter.cpp).

#include <cstddef>

namespace testsupport {

// Allocations made on the calling thread since it started.
std::size_t allocationsOnThisThread() noexcept;

// Blocks allocated and not yet freed, by every thread of the program.
std::ptrdiff_t liveAllocations() noexcept;

// Whether an allocation on the calling thread is refused right now. It asks operator new itself:
// a new-expression whose result goes unused proves nothing, since the compiler may leave its
// allocation out (Clang and GCC do at -O2).
bool allocationRefused() noexcept;

// While one is alive, every allocation on the constructing thread throws std::bad_alloc, as it
// would with memory exhausted; freeing goes on as usual. Other threads allocate normally.
class RefusedAllocations {
 public:
  RefusedAllocations() noexcept;
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;
  ~RefusedAllocations();

 private:
  bool previous_;
};

}  // namespace testsupport
