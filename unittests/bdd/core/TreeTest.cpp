// Trees as shared immutable values: sharing, the item record `it` makes, the marks, and trees
// deeper than any call stack.
#include <gtest/gtest.h>

#include "Harness.hpp"
#include "Plan.hpp"

namespace bdd::coretest {
namespace {

// Sharing is checked by identity, not by equal contents: copying a forest, or building a group
// from it, must keep the same list, and copying a tree the same node.
TEST(TreeTest, CopiesAndGroupsShareTheirLists) {
  const Forest children = {it("a", [] {}), it("b", [] {})};
  const Forest copy = children;
  EXPECT_TRUE(copy.sharesListWith(children));
  const Tree group = describe("G", children);
  EXPECT_EQ(group.asGroup()->label(), "G");
  EXPECT_TRUE(group.asGroup()->children().sharesListWith(children));
  EXPECT_EQ(group.asItem(), nullptr);
  EXPECT_TRUE(Tree(group).sharesNodeWith(group));
  EXPECT_EQ(Forest().size(), 0u);
  // The two iterators come from separate empty forests and must still compare equal.
  EXPECT_EQ(Forest().begin(), Forest().end());
}

TEST(TreeTest, ItMakesAnItemThatAsksForNothing) {
  const Tree leaf = it("can do it", [] {});
  ASSERT_NE(leaf.asItem(), nullptr);
  EXPECT_EQ(leaf.asGroup(), nullptr);
  const Item& item = *leaf.asItem();
  EXPECT_EQ(item.requirement, "can do it");
  // No location is passed to `it`, yet the item has one.
  EXPECT_TRUE(item.location.has_value());
  EXPECT_EQ(item.parallel, std::nullopt);
  EXPECT_FALSE(item.focused);
  EXPECT_TRUE(item.annotations.empty());
  EXPECT_TRUE(static_cast<bool>(item.body));
}

int plainCalls = 0;  // counted by the plain functions below; the tests run on one thread
void plainAction() {
  ++plainCalls;
}

TEST(TreeTest, ItTakesEveryKindOfCallable) {
  int captured = 0;
  const std::function<void()> wrapped = [&captured] {
    captured += 10;
  };
  // Some bodies hold references to the local `captured`, so this forest is not static as the
  // suites in child processes are.
  const Forest trees = {
      it("lambda without captures", [] { ++plainCalls; }),
      it("function", plainAction),
      it("function pointer", &plainAction),
      it("lambda with captures", [&captured] { ++captured; }),
      it("std::function", wrapped),
      it("returns a value", [&captured] { return ++captured; }),
  };
  plainCalls = 0;
  const auto run = Harness().run(trees);
  EXPECT_TRUE(run.summary.success) << run.out;
  // The captureless lambda, the function and the function pointer add one each.
  EXPECT_EQ(plainCalls, 3);
  // The capturing lambda adds 1, the std::function 10 and the value-returning lambda 1, whose
  // result is ignored.
  EXPECT_EQ(captured, 12);
}

// Every item of `tree`, in order.
std::vector<const Item*> itemsOf(const Tree& tree) {
  // An empty selection keeps every item. The plan and the temporary forest end with this function,
  // so the pointers it returns are good only while the caller's tree keeps its nodes alive.
  const auto plan = detail::makePlan(Forest{tree}, detail::Selection{}, std::nullopt);
  std::vector<const Item*> items;
  for (const auto& planned : plan.items)
    items.push_back(planned.item);
  return items;
}

TEST(TreeTest, MarksApplyToEveryItemOfATreeAndLeaveTheOriginalAlone) {
  const Tree original =
      describe("G", {it("a", [] {}), describe("H", {it("b", [] {}), it("c", [] {})})});
  struct Case {
    const char* name;
    Tree (*mark)(const Tree&);
    bool focused;
    std::optional<Parallelism> parallel;
  };
  const std::vector<Case> cases{{"focus", focus, true, std::nullopt},
                                {"parallel", parallel, false, Parallelism::parallel},
                                {"sequential", sequential, false, Parallelism::sequential}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Tree marked = c.mark(original);
    const auto items = itemsOf(marked);
    // The loop and items[2] below rely on this count, so a wrong one stops the test here.
    ASSERT_EQ(items.size(), 3u);
    for (const Item* item : items) {
      EXPECT_EQ(item->focused, c.focused);
      EXPECT_EQ(item->parallel, c.parallel);
    }
    EXPECT_EQ(items[2]->requirement, "c");
    EXPECT_EQ(marked.asGroup()->children()[1].asGroup()->label(), "H");
    // The original is read after marking, so a mark that wrote into shared nodes would show here.
    for (const Item* item : itemsOf(original)) {
      EXPECT_FALSE(item->focused);
      EXPECT_EQ(item->parallel, std::nullopt);
    }
  }
}

// A chain of `depth` groups over one item.
Tree chain(std::size_t depth) {
  Tree tree = it("at the bottom", [] {});
  // Each pass wraps the previous tree in one more group, so the item ends up below exactly `depth`
  // groups.
  for (std::size_t i = 0; i < depth; ++i)
    tree = describe("level", {tree});
  return tree;
}

constexpr std::size_t deeperThanAnyStack = 1'000'000;

// With a million levels, one stack frame per level would overflow the call stack, so marking,
// planning, path building and freeing must all work iteratively.
TEST(TreeTest, DeepTreesAreWalkedMarkedAndDestroyedWithoutRecursion) {
  std::optional<Tree> deep = chain(deeperThanAnyStack);
  const Tree marked = focus(*deep);
  // The unmarked chain is given up here, before the marked one is walked, so the marked tree must
  // not depend on this handle.
  deep.reset();
  const auto plan =
      detail::makePlan(Forest{marked}, detail::Selection{{"bottom"}, {}, {}}, std::nullopt);
  ASSERT_EQ(plan.items.size(), 1u);
  EXPECT_TRUE(plan.items[0].item->focused);
  EXPECT_EQ(plan.items[0].depth, deeperThanAnyStack);
  // The path holds the 1,000,000 group labels and then the item's requirement, hence the one
  // extra.
  EXPECT_EQ(detail::pathOf(plan, plan.items[0]).size(), deeperThanAnyStack + 1);
}

TEST(TreeTest, ASharedSubtreeOutlivesTheTreeThatHeldIt) {
  const Forest shared = {it("survives", [] {})};
  std::optional<Tree> holder = describe("outer", {describe("inner", shared)});
  // Dropping the holder releases both groups, but `shared` still has its own hold on the list,
  // which must keep the item alive.
  holder.reset();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].asItem()->requirement, "survives");
}

}  // namespace
}  // namespace bdd::coretest
