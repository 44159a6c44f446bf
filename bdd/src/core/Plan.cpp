#include "Plan.hpp"

#include <algorithm>
#include <numeric>
#include <random>

#include "Shuffle.hpp"

namespace bdd::detail {
namespace {

bool containsAny(std::string_view path, const std::vector<std::string>& needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](const std::string& needle) { return path.find(needle) != path.npos; });
}

ItemPath ownedPathOf(const Plan& plan, const PlannedItem& item) {
  ItemPath path;
  for (std::string_view part : pathOf(plan, item))
    path.emplace_back(part);
  return path;
}

// One level of the walk: a list of trees being visited in `order` (empty: in list order).
struct Frame {
  const Forest* trees;
  std::vector<std::size_t> order;
  std::size_t next;
  std::size_t group;
  std::size_t pathLength;  // of the path of `group` in the walk's path buffer
};

}  // namespace

Plan makePlan(const Forest& trees, const Selection& selection,
              std::optional<std::uint64_t> shuffleSeed) {
  Plan plan;
  std::optional<std::mt19937_64> random;
  if (shuffleSeed)
    random.emplace(*shuffleSeed);
  const bool byPath = !selection.match.empty() || !selection.skip.empty();
  // The path of the group being walked, then of the item being looked at; one buffer for the
  // whole walk, cut back as the walk leaves a group.
  std::string path;

  auto enter = [&](const Forest& list, std::size_t group) {
    Frame frame{&list, {}, 0, group, path.size()};
    if (random && list.size() > 1) {
      frame.order.resize(list.size());
      std::iota(frame.order.begin(), frame.order.end(), std::size_t{0});
      shuffle(frame.order, *random);
    }
    return frame;
  };

  // The walk keeps its own stack: trees may be deeper than the call stack allows.
  std::vector<Frame> stack;
  stack.push_back(enter(trees, noGroup));
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.trees->size()) {
      stack.pop_back();
      if (!stack.empty())
        path.resize(stack.back().pathLength);
      continue;
    }
    const std::size_t position = top.order.empty() ? top.next : top.order[top.next];
    ++top.next;
    const Tree& tree = (*top.trees)[position];
    const std::size_t parent = top.group;
    const std::size_t depth = parent == noGroup ? 0 : plan.groups[parent].depth + 1;

    if (const Group* group = tree.asGroup()) {
      plan.groups.push_back(PlannedGroup{&group->label(), parent, depth});
      if (byPath) {
        if (parent != noGroup)
          path.push_back('/');
        path.append(group->label());
      }
      stack.push_back(enter(group->children(), plan.groups.size() - 1));  // `top` is stale now
      continue;
    }

    const Item& item = *tree.asItem();
    plan.anyFocused = plan.anyFocused || item.focused;
    PlannedItem planned{&tree, &item, parent, depth};
    if (byPath) {
      const std::size_t groupPathLength = path.size();
      if (parent != noGroup)
        path.push_back('/');
      path.append(item.requirement);
      const bool selected = (selection.match.empty() || containsAny(path, selection.match)) &&
                            !containsAny(path, selection.skip);
      path.resize(groupPathLength);
      if (!selected)
        continue;
    }
    if (selection.only && selection.only->count(ownedPathOf(plan, planned)) == 0)
      continue;
    plan.items.push_back(planned);
  }

  if (plan.anyFocused) {
    std::erase_if(plan.items, [](const PlannedItem& planned) { return !planned.item->focused; });
  }
  return plan;
}

std::vector<std::string_view> pathOf(const Plan& plan, const PlannedItem& item) {
  std::vector<std::string_view> path;
  for (std::size_t group = item.group; group != noGroup; group = plan.groups[group].parent) {
    path.emplace_back(*plan.groups[group].label);
  }
  std::reverse(path.begin(), path.end());
  path.emplace_back(item.item->requirement);
  return path;
}

}  // namespace bdd::detail
