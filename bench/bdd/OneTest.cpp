// The same one passing item under GoogleTest. Spawned by the start-up benchmark.
#include <gtest/gtest.h>

TEST(StartUp, Passes) {
  EXPECT_EQ(true, true);
}
