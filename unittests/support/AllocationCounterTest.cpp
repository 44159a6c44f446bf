// The refusal that the release tests lean on: in force while a RefusedAllocations lives, on its
// own thread only, and seen by allocationRefused.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AllocationCounter.hpp"

namespace testsupport {
namespace {

TEST(AllocationRefusal, HoldsWhileARefusalLivesAndEndsWithIt) {
  EXPECT_FALSE(allocationRefused());
  {
    const RefusedAllocations refused;
    EXPECT_TRUE(allocationRefused());
    {
      const RefusedAllocations nested;
      EXPECT_TRUE(allocationRefused());
    }
    EXPECT_TRUE(allocationRefused());  // the outer refusal is still in force
  }
  EXPECT_FALSE(allocationRefused());
}

TEST(AllocationRefusal, OtherThreadsAllocateAsUsual) {
  // The other thread is started before the refusal (starting it allocates) and asks while the
  // refusal is in force here.
  std::atomic<int> stage{0};
  bool refusedThere = true;
  std::thread other([&] {
    while (stage.load() != 1)
      std::this_thread::yield();
    refusedThere = allocationRefused();
    stage.store(2);
  });
  {
    const RefusedAllocations refused;
    stage.store(1);
    while (stage.load() != 2)
      std::this_thread::yield();
  }
  other.join();
  EXPECT_FALSE(refusedThere);
}

}  // namespace
}  // namespace testsupport
