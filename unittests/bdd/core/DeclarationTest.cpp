// Declarations: a braced list of items with plain actions is constant data, and the one loop that
// builds trees from declarations keeps every kind of entry in its place, with its text, its
// position and its marks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "Harness.hpp"
#include "Plan.hpp"

namespace bdd::coretest {
namespace {

// What lets a compiler lay a long list of entries out as data, with nothing to clean up.
static_assert(std::is_trivially_copyable_v<Declaration>);
static_assert(std::is_trivially_destructible_v<Declaration>);
// An entry is used up in the expression that wrote it: only a temporary becomes a Tree.
static_assert(std::is_convertible_v<Declaration, Tree>);
static_assert(!std::is_convertible_v<Declaration&, Tree>);
static_assert(!std::is_convertible_v<const Declaration&, Tree>);

int plainCalls = 0;  // counted by the plain function below; the tests run on one thread
void plainAction() {
  ++plainCalls;
}

// Initialised as constants, before any code runs, marks included.
constexpr std::uint32_t declaredLine = __LINE__ + 2;
constinit const std::initializer_list<Declaration> declared = {
    it("a function", plainAction),
    focus(it("a lambda", [] {})),
    parallel(sequential(it("marked twice", nullptr))),
};

constexpr const char* thisFile = "unittests/bdd/core/DeclarationTest.cpp";

// Every item of `trees`, in order.
std::vector<const Item*> itemsOf(const Forest& trees) {
  const auto plan = detail::makePlan(trees, detail::Selection{}, std::nullopt);
  std::vector<const Item*> items;
  for (const auto& planned : plan.items)
    items.push_back(planned.item);
  return items;
}

Result runBody(const Item& item) {
  return item.body(
      RunParameters{}, [](const Action& action) { action(); }, [](const Progress&) {});
}

TEST(DeclarationTest, AConstantListOfPlainItemsBuildsItsItems) {
  const Forest trees(declared);
  ASSERT_EQ(trees.size(), 3u);
  const Item& function = *trees[0].asItem();
  const Item& lambda = *trees[1].asItem();
  const Item& marked = *trees[2].asItem();

  EXPECT_EQ(function.requirement, "a function");
  // "    it(": column 7; "    focus(it(": 13; "    parallel(sequential(it(": 27.
  EXPECT_EQ(function.location, (SourceLocation{thisFile, declaredLine, 7}));
  EXPECT_FALSE(function.focused);
  EXPECT_EQ(function.parallel, std::nullopt);
  plainCalls = 0;
  EXPECT_TRUE(runBody(function).isSuccess());
  EXPECT_EQ(plainCalls, 1);

  EXPECT_EQ(lambda.requirement, "a lambda");
  EXPECT_EQ(lambda.location, (SourceLocation{thisFile, declaredLine + 1, 13}));
  EXPECT_TRUE(lambda.focused);
  EXPECT_TRUE(runBody(lambda).isSuccess());

  EXPECT_EQ(marked.requirement, "marked twice");
  EXPECT_EQ(marked.location, (SourceLocation{thisFile, declaredLine + 2, 27}));
  EXPECT_EQ(marked.parallel, Parallelism::parallel);
  EXPECT_FALSE(marked.focused);
  // No action: running the body fails, as with any empty function.
  EXPECT_TRUE(runBody(marked).isFailure());
}

TEST(DeclarationTest, EveryKindOfEntryKeepsItsPlaceAndABuiltTreeIsShared) {
  int calls = 0;
  const Tree built = it("built", [] {});
  const Forest shared = {it("in a shared list", [] {})};
  const Forest trees = {
      it("plain", [] {}),
      it("captures", [&calls] { ++calls; }),
      describe("group", {it("inner", [] {}), describe("deeper", {it("deepest", [] {})})}),
      built,
      describe("shares", shared),
  };
  ASSERT_EQ(trees.size(), 5u);
  EXPECT_EQ(trees[0].asItem()->requirement, "plain");
  EXPECT_EQ(trees[1].asItem()->requirement, "captures");
  const Group& group = *trees[2].asGroup();
  EXPECT_EQ(group.label(), "group");
  ASSERT_EQ(group.children().size(), 2u);
  EXPECT_EQ(group.children()[0].asItem()->requirement, "inner");
  EXPECT_EQ(group.children()[1].asGroup()->label(), "deeper");
  EXPECT_EQ(group.children()[1].asGroup()->children()[0].asItem()->requirement, "deepest");
  EXPECT_TRUE(trees[3].sharesNodeWith(built));
  EXPECT_TRUE(trees[4].asGroup()->children().sharesListWith(shared));

  const RunOutcome run = Harness().run(trees);
  EXPECT_TRUE(run.summary.success) << run.out;
  EXPECT_EQ(requirementsRun(run.summary),
            (std::vector<std::string>{"plain", "captures", "inner", "deepest", "built",
                                      "in a shared list"}));
  EXPECT_EQ(calls, 1);
}

// A callable that holds a token: a copy shares it, a move takes it away.
struct TokenAction {
  std::shared_ptr<int> token = std::make_shared<int>(0);
  void operator()() const { ++*token; }
};

TEST(DeclarationTest, ATemporaryCallableIsMovedAndANamedOneCopied) {
  const TokenAction named;
  const Forest trees = {it("named", named), it("temporary", TokenAction{})};
  ASSERT_NE(named.token, nullptr);
  EXPECT_EQ(named.token.use_count(), 2);  // the item holds a copy; `named` is left whole
  runBody(*trees[0].asItem());
  EXPECT_EQ(*named.token, 1);
  EXPECT_TRUE(runBody(*trees[1].asItem()).isSuccess());
}

TEST(DeclarationTest, TextsKeepTheirCharactersWhateverTheyAreWrittenAs) {
  const std::string label = "a label in a string";
  const std::string requirement = "a requirement in a string";
  const Forest trees = {describe(label,
                                 {
                                     it("a literal, with λ", [] {}),
                                     it(std::string_view("a view of a longer text", 9), [] {}),
                                     it(requirement, [] {}),
                                     it(std::string("a temporary ") + "string", [] {}),
                                     it("", [] {}),
                                 }),
                        describe(std::string("a temporary label"), Forest{})};
  const Group& group = *trees[0].asGroup();
  EXPECT_EQ(group.label(), label);
  std::vector<std::string> texts;
  for (const Tree& child : group.children())
    texts.push_back(child.asItem()->requirement);
  EXPECT_EQ(texts, (std::vector<std::string>{"a literal, with λ", "a view of", requirement,
                                             "a temporary string", ""}));
  EXPECT_EQ(trees[1].asGroup()->label(), "a temporary label");
}

struct MarkCase {
  const char* name;
  Forest (*declare)(const Tree& built);
  // For each item, in order: focused, and the parallelism it asks for.
  std::vector<std::pair<bool, std::optional<Parallelism>>> items;
  friend void PrintTo(const MarkCase& c, std::ostream* out) { *out << c.name; }
};

class MarksOnDeclarations : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarksOnDeclarations, ReachEveryItemBelowAndTheOuterParallelismWins) {
  const Tree built = describe("built", {it("built 1", [] {}), sequential(it("built 2", [] {}))});
  const Forest trees = GetParam().declare(built);
  const auto items = itemsOf(trees);
  ASSERT_EQ(items.size(), GetParam().items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(items[i]->requirement);
    EXPECT_EQ(items[i]->focused, GetParam().items[i].first);
    EXPECT_EQ(items[i]->parallel, GetParam().items[i].second);
  }
  // The built tree given to a marked group is rebuilt, not changed.
  const auto original = itemsOf(Forest{built});
  EXPECT_FALSE(original[0]->focused);
  EXPECT_EQ(original[0]->parallel, std::nullopt);
  EXPECT_EQ(original[1]->parallel, Parallelism::sequential);
}

constexpr auto none = std::nullopt;
constexpr auto inParallel = Parallelism::parallel;
constexpr auto inSequence = Parallelism::sequential;

INSTANTIATE_TEST_SUITE_P(
    DeclarationTest, MarksOnDeclarations,
    ::testing::Values(
        MarkCase{"FocusedGroup",
                 [](const Tree&) -> Forest {
                   return {focus(describe("G", {it("a", [] {}), describe("H", {it("b", [] {})})}))};
                 },
                 {{true, none}, {true, none}}},
        MarkCase{"OneItemMarked",
                 [](const Tree&) -> Forest {
                   return {describe("G", {parallel(it("a", [] {})), it("b", [] {})})};
                 },
                 {{false, inParallel}, {false, none}}},
        MarkCase{"OuterGroupOverridesInnerItem",
                 [](const Tree&) -> Forest {
                   return {parallel(describe("G", {sequential(it("a", [] {})), it("b", [] {})}))};
                 },
                 {{false, inParallel}, {false, inParallel}}},
        MarkCase{"OuterMarkOfAnItemWins",
                 [](const Tree&) -> Forest { return {sequential(parallel(it("a", [] {})))}; },
                 {{false, inSequence}}},
        MarkCase{"FocusAndParallelismTogether",
                 [](const Tree&) -> Forest {
                   return {focus(describe("G", {parallel(it("a", [] {}))}))};
                 },
                 {{true, inParallel}}},
        MarkCase{"BuiltTreeInAMarkedGroup",
                 [](const Tree& built) -> Forest {
                   return {focus(parallel(describe("G", {built, it("c", [] {})})))};
                 },
                 {{true, inParallel}, {true, inParallel}, {true, inParallel}}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace bdd::coretest
