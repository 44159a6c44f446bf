// The two specification group modules on their own: their trees, the fixed values of their items,
// and what running each item's body yields.
#include <gtest/gtest.h>

#include <string>

#include "semanticcheck.hpp"
#include "syntaxcheck.hpp"

namespace suite {
namespace {

// The reference points into the tree, so the forest must outlive it.
const bdd::Item& onlyItem(const bdd::Forest& forest, const std::string& label) {
  EXPECT_EQ(forest.size(), 1u);
  const bdd::Group* group = forest[0].asGroup();
  EXPECT_NE(group, nullptr);
  EXPECT_EQ(group->label(), label);
  EXPECT_EQ(group->children().size(), 1u);
  const bdd::Item* item = group->children()[0].asItem();
  EXPECT_NE(item, nullptr);
  return *item;
}

// Around-hooks that run the action never, once (the runner's), and three times.
struct Hook {
  const char* name;
  int runs;
};
const Hook hooks[] = {{"never", 0}, {"once", 1}, {"three times", 3}};

// Runs an item's body with a hook that calls the given action the stated number of times. With 0
// the action is never executed, so the result shows what the body yields without it. A progress
// report counts as a test failure.
bdd::Result runBody(const bdd::Item& item, int runs) {
  const bdd::AroundHook hook = [runs](const bdd::Action& action) {
    for (int i = 0; i < runs; ++i)
      action();
  };
  return item.body(bdd::RunParameters{}, hook,
                   [](const bdd::Progress&) { ADD_FAILURE() << "the item reported progress"; });
}

// The tree and spec are held as function pointers, so filling the table calls neither module; that
// happens inside the tests.
struct GroupCase {
  const char* module;
  const bdd::Forest& (*tree)();
  bdd::SpecResult (*spec)(const bdd::BuilderEnvironment&);
  const char* label;
  const char* requirement;
  bdd::SourceLocation location;
};

const GroupCase groups[] = {
    {"semanticcheck",
     semanticcheck::tree,
     semanticcheck::spec,
     "Evaluation",
     "can evaluation expressions",
     {"test/semanticcheck.cpp", 7, 5}},
    {"syntaxcheck",
     syntaxcheck::tree,
     syntaxcheck::spec,
     "Parser",
     "can parse basic expressions",
     {"test/syntaxcheck.cpp", 9, 5}},
};

TEST(GroupModules, EachTreeHoldsOneGroupWithOneItemOfFixedValues) {
  for (const auto& group : groups) {
    SCOPED_TRACE(group.module);
    const bdd::Item& item = onlyItem(group.tree(), group.label);
    EXPECT_EQ(item.requirement, group.requirement);
    EXPECT_EQ(item.location, group.location);
    EXPECT_FALSE(item.parallel.has_value());
    EXPECT_FALSE(item.focused);
    EXPECT_TRUE(item.annotations.empty());
  }
}

TEST(GroupModules, SpecSharesTheModuleTreeAndKeepsTheConfiguration) {
  // A modifier that ignored its argument and returned a constant could not pass both checks below,
  // one with this configuration and one with the default.
  bdd::Config changed = bdd::defaultConfig();
  changed.failFast = true;
  changed.match = {"x"};
  for (const auto& group : groups) {
    SCOPED_TRACE(group.module);
    const auto first = group.spec(bdd::BuilderEnvironment{});
    const auto second = group.spec(bdd::BuilderEnvironment{});
    // Both calls must hand out the module's own list, not an equal copy built for each call.
    EXPECT_TRUE(first.trees.sharesListWith(group.tree()));
    EXPECT_TRUE(second.trees.sharesListWith(group.tree()));
    EXPECT_EQ(first.modifier(changed), changed);
    EXPECT_EQ(first.modifier(bdd::defaultConfig()), bdd::defaultConfig());
  }
}

TEST(GroupModules, EvaluationItemSucceedsWhateverTheHookDoes) {
  const bdd::Item& item = onlyItem(semanticcheck::tree(), "Evaluation");
  for (const auto& hook : hooks) {
    SCOPED_TRACE(hook.name);
    const bdd::Result result = runBody(item, hook.runs);
    // Compares with the shared success record itself, which is stricter than asking for a
    // successful status. Zero, one and three runs of the action must all lead to it.
    EXPECT_TRUE(result.sharesRecordWith(bdd::Result::success()));
  }
}

TEST(GroupModules, ParserItemFailsWithBothRenderingsAtItsExpectation) {
  const bdd::Item& item = onlyItem(syntaxcheck::tree(), "Parser");
  const bdd::Result result = runBody(item, 1);
  EXPECT_EQ(result->info, "");
  const auto* failure = std::get_if<bdd::Failure>(&result->status);
  ASSERT_NE(failure, nullptr);
  EXPECT_EQ(failure->location, (bdd::SourceLocation{"test/syntaxcheck.cpp", 10, 22}));
  // The second rendering is the one parse produces, an error instead of the identity term.
  EXPECT_EQ(
      failure->reason,
      (bdd::FailureReason{bdd::Mismatch{std::nullopt, "Right λx. x", "Left \"unimplemented\""}}));
}

TEST(GroupModules, ParserItemSucceedsWhenItsHookNeverRunsTheExpectation) {
  const bdd::Item& item = onlyItem(syntaxcheck::tree(), "Parser");
  // The same item fails when its action runs once. With zero runs the expectation is not
  // evaluated, so nothing can fail and the body reports success.
  EXPECT_TRUE(runBody(item, 0).sharesRecordWith(bdd::Result::success()));
}

}  // namespace
}  // namespace suite
