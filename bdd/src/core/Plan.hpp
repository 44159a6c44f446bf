#pragma once
// The plan of a run: the selected items in the order they run, with the groups above them.
//
// A plan points into the trees it was made from; those must outlive it.

#include <bdd/Tree.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../record/FailureRecord.hpp"

namespace bdd::detail {

inline constexpr std::size_t noGroup = static_cast<std::size_t>(-1);

struct PlannedGroup {
  const std::string* label;
  std::size_t parent;  // index in Plan::groups, or noGroup at the top level
  std::size_t depth;   // 0 at the top level
};

struct PlannedItem {
  const Tree* leaf;
  const Item* item;
  std::size_t group;  // index in Plan::groups, or noGroup at the top level
  std::size_t depth;  // one more than its group's
};

struct Plan {
  // Every group walked, selected items or not, parents before children.
  std::vector<PlannedGroup> groups;
  std::vector<PlannedItem> items;
  // Whether any item of the trees, selected or not, is focused.
  bool anyFocused = false;
};

struct Selection {
  // An item is selected when its path ("label/label/requirement") contains one of `match`
  // (or `match` is empty) and none of `skip`, ...
  std::vector<std::string> match;
  std::vector<std::string> skip;
  // ... it is focused, when any item is, ...
  // ... and its path is one of these, when given.
  std::optional<std::set<ItemPath>> only;
};

// Walks `trees` in order, or with the children of every group (and the top-level list)
// shuffled from `shuffleSeed` when one is given, and keeps the selected items.
Plan makePlan(const Forest& trees, const Selection& selection,
              std::optional<std::uint64_t> shuffleSeed);

// The labels above `item`, outermost first, then its requirement.
std::vector<std::string_view> pathOf(const Plan& plan, const PlannedItem& item);

}  // namespace bdd::detail
