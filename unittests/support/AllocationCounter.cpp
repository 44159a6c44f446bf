/*
 * Replaces the global operator new and delete with malloc and free plus bookkeeping. A successful
 * allocation raises a per-thread count and a program-wide balance; a free lowers only the balance.
 * The per-thread flag that RefusedAllocations sets makes operator new throw before it reaches
 * malloc or either counter.
 */
#include "AllocationCounter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t allocationCount = 0;
thread_local bool refusing = false;
// Shared and atomic, since a block may be freed on another thread than the one that allocated it.
std::atomic<std::ptrdiff_t> liveCount{0};

void release(void* memory) noexcept {
  if (memory != nullptr) {
    liveCount.fetch_sub(1, std::memory_order_relaxed);
    std::free(memory);
  }
}
}  // namespace

namespace testsupport {
std::size_t allocationsOnThisThread() noexcept {
  return allocationCount;
}
std::ptrdiff_t liveAllocations() noexcept {
  return liveCount.load(std::memory_order_relaxed);
}

RefusedAllocations::RefusedAllocations() noexcept : previous_(refusing) {
  refusing = true;
}
RefusedAllocations::~RefusedAllocations() {
  // Restoring the saved value, not false, keeps an outer refusal in force when a nested one ends.
  refusing = previous_;
}
}  // namespace testsupport

// The replaceable forms that the other forms of new and delete fall back on.
void* operator new(std::size_t size) {
  if (refusing) {
    throw std::bad_alloc{};
  }
  // malloc(0) may return null, which would be taken for exhausted memory below.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) {
    throw std::bad_alloc{};
  }
  ++allocationCount;
  liveCount.fetch_add(1, std::memory_order_relaxed);
  return memory;
}

void operator delete(void* memory) noexcept {
  release(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
  release(memory);
}
