#include <new>

#include "AllocationCounter.hpp"

// Apart from the replaced operator new and delete, so that the compiler sees plain calls of
// them here and inlines neither.
namespace testsupport {
bool allocationRefused() noexcept {
  try {
    ::operator delete(::operator new(1));
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  }
}
}  // namespace testsupport
