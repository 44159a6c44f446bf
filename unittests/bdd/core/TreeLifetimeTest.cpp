// How long trees live: freeing a tree takes constant stack whatever it shares, needs no memory,
// and is safe while other threads read and drop handles on the same tree; no handle that a
// program can still name is ever without a node.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "AllocationCounter.hpp"
#include "Harness.hpp"

namespace bdd::coretest {
namespace {

// Watches whether the items that capture its token have all been freed.
struct FreedWatch {
  std::shared_ptr<int> token = std::make_shared<int>(0);
  std::weak_ptr<int> watched = token;

  // An item whose body holds the token.
  Tree item(const char* requirement) const {
    return it(requirement, [held = token] { (void)held; });
  }
  // Drops the watch's own hold, so that only the items hold the token.
  void release() { token.reset(); }
  bool freed() const { return watched.expired(); }
};

constexpr std::size_t deeperThanAnyStack = 1'000'000;

// Ways for a tree to hold one part at several places, repeated level after level.
struct SharingShape {
  const char* name;
  Tree (*nextLevel)(const Tree& below);
};

const SharingShape sharingShapes[] = {
    {"OneChildTwiceInAList",
     [](const Tree& t) -> Tree {
       return describe("level", {t, t});
     }},
    {"OneListInTwoGroups",
     [](const Tree& t) -> Tree {
       const Forest shared = {t};
       return describe("level", {describe("left", shared), describe("right", shared)});
     }},
    {"AChain",
     [](const Tree& t) -> Tree {
       return describe("level", {t});
     }},
};

class SharedTree : public ::testing::TestWithParam<SharingShape> {};

TEST_P(SharedTree, IsFreedInFullWithoutRecursion) {
  FreedWatch watch;
  std::optional<Tree> tree = watch.item("at the bottom");
  watch.release();
  for (std::size_t level = 0; level < deeperThanAnyStack; ++level)
    tree = GetParam().nextLevel(*tree);
  tree.reset();
  EXPECT_TRUE(watch.freed());
}

INSTANTIATE_TEST_SUITE_P(EachShape, SharedTree, ::testing::ValuesIn(sharingShapes),
                         [](const ::testing::TestParamInfo<SharingShape>& parameter) {
                           return std::string{parameter.param.name};
                         });

TEST(TreeRelease, NeedsNoMemory) {
  for (const std::size_t depth : {std::size_t{1}, std::size_t{2}, deeperThanAnyStack}) {
    SCOPED_TRACE(depth);
    FreedWatch watch;
    std::optional<Tree> tree = watch.item("a");
    watch.release();
    for (std::size_t level = 0; level < depth; ++level)
      tree = describe("G", {*tree, *tree});
    {
      const testsupport::RefusedAllocations refused;
      EXPECT_TRUE(testsupport::allocationRefused());  // the refusal is in force
      tree.reset();
    }
    EXPECT_TRUE(watch.freed());
  }
}

TEST(TreeRelease, AForestDroppedLastNeedsNoMemory) {
  FreedWatch watch;
  std::optional<Forest> forest = Forest{watch.item("a"), describe("G", {watch.item("b")})};
  watch.release();
  {
    const testsupport::RefusedAllocations refused;
    forest.reset();
  }
  EXPECT_TRUE(watch.freed());
}

TEST(TreeHandle, AMovedFromTreeKeepsItsNode) {
  Tree source = describe("G", {it("a", [] {})});
  const Tree target{std::move(source)};
  // NOLINTNEXTLINE(bugprone-use-after-move): the point of the test
  ASSERT_NE(source.asGroup(), nullptr);
  EXPECT_EQ(source.asGroup()->label(), "G");
  EXPECT_TRUE(source.sharesNodeWith(target));

  Tree assigned = it("b", [] {});
  Tree other = it("c", [] {});
  assigned = std::move(other);
  // NOLINTNEXTLINE(bugprone-use-after-move): the point of the test
  ASSERT_NE(other.asItem(), nullptr);
  EXPECT_EQ(other.asItem()->requirement, "c");
  EXPECT_TRUE(other.sharesNodeWith(assigned));
  Tree& alias = assigned;
  assigned = std::move(alias);
  EXPECT_EQ(assigned.asItem()->requirement, "c");
}

constexpr int threadCount = 8;

// Threads that hold a group's children read them and drop their hold; only then does the last
// holder of the group drop it, which frees the list they read. Nothing but the handles' own
// counts orders their reads before that release: the flag that says they are done is relaxed.
TEST(TreeConcurrency, ReadersOfAListAndTheLastHolderOfItsGroupDropThemAtOnce) {
  for (int round = 0; round < 20; ++round) {
    std::optional<Tree> tree = describe("G", {it("a", [] {}), describe("H", {it("b", [] {})})});
    std::vector<std::optional<Forest>> held(threadCount, tree->asGroup()->children());
    std::vector<char> readBack(threadCount, 0);  // not vector<bool>: one byte per thread
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
      threads.emplace_back([&, index] {
        const auto slot = static_cast<std::size_t>(index);
        const Forest& children = *held[slot];
        readBack[slot] = children[0].asItem()->requirement == "a" &&
                         children[1].asGroup()->children()[0].asItem()->requirement == "b";
        held[slot].reset();
        done.fetch_add(1, std::memory_order_relaxed);
      });
    }
    while (done.load(std::memory_order_relaxed) < threadCount)
      std::this_thread::yield();
    tree.reset();
    for (std::thread& thread : threads)
      thread.join();
    for (const char ok : readBack)
      EXPECT_TRUE(ok);
  }
}

// Every thread holds the tree and one of its lists, reads through both and drops them in its own
// order; whichever drops the last hold frees the tree.
TEST(TreeConcurrency, ThreadsReadAndDropHandlesOnOneSharedTreeAtOnce) {
  for (int round = 0; round < 20; ++round) {
    FreedWatch watch;
    std::optional<Tree> tree = watch.item("bottom");
    watch.release();
    for (int level = 0; level < 1'000; ++level)
      tree = describe("level", {*tree, *tree});
    std::vector<std::optional<Tree>> trees(threadCount, *tree);
    std::vector<std::optional<Forest>> lists(threadCount, tree->asGroup()->children());
    tree.reset();
    std::vector<char> readBack(threadCount, 0);
    std::vector<std::thread> threads;
    for (int index = 0; index < threadCount; ++index) {
      threads.emplace_back([&, index] {
        const auto slot = static_cast<std::size_t>(index);
        const Tree* below = &(*lists[slot])[1];
        while (below->asGroup() != nullptr)
          below = &below->asGroup()->children()[0];
        readBack[slot] =
            below->asItem()->requirement == "bottom" && trees[slot]->asGroup()->label() == "level";
        if (index % 2 == 0) {
          trees[slot].reset();
          lists[slot].reset();
        } else {
          lists[slot].reset();
          trees[slot].reset();
        }
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    for (const char ok : readBack)
      EXPECT_TRUE(ok);
    EXPECT_TRUE(watch.freed());
  }
}

}  // namespace
}  // namespace bdd::coretest
