#pragma once
// A hint that memory will be read soon. Walks over terms issue it for each node that they set
// aside for later, so that in a term larger than the caches taking the node up again is less
// likely to wait on main memory.

namespace vesk::detail {

inline void prefetchForReading(const void* address) noexcept {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address, 0, 3);
#else
  (void)address;
#endif
}

}  // namespace vesk::detail
