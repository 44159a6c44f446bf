#include <bdd/Declarations.hpp>
#include <bdd/Evaluation.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace bdd {
namespace {

// Rebuilds `tree` with `change` applied to every item. Walks with an explicit stack of the
// groups being rebuilt, since trees may be deeper than the call stack allows.
template <class Change>
Tree mapItems(const Tree& tree, const Change& change) {
  if (const Item* item = tree.asItem())
    return Tree::leaf(change(*item));
  struct Frame {
    const Group* group;
    std::size_t next = 0;
    std::vector<Tree> built;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{tree.asGroup(), 0, {}});
  while (true) {
    Frame& top = stack.back();
    if (top.next < top.group->children().size()) {
      const Tree& child = top.group->children()[top.next++];
      if (const Item* item = child.asItem()) {
        top.built.push_back(Tree::leaf(change(*item)));
      } else {
        stack.push_back(Frame{child.asGroup(), 0, {}});  // `top` is not used past this point
      }
      continue;
    }
    Tree done = Tree::group(top.group->label(), Forest(std::move(top.built)));
    stack.pop_back();
    if (stack.empty())
      return done;
    stack.back().built.push_back(std::move(done));
  }
}

}  // namespace

Tree describe(std::string label, Forest children) {
  return Tree::group(std::move(label), std::move(children));
}

ItemAction::~ItemAction() = default;
ItemAction::ItemAction(ItemAction&&) noexcept = default;

Action ItemAction::take() && {
  if (plain_ != nullptr)
    return Action(plain_);
  return std::move(general_);
}

Tree detail::item(std::string_view requirement, ItemAction&& action, std::source_location where) {
  ExampleBody body = [action = std::move(action).take()](
                         const RunParameters&, const AroundHook& hook, const ProgressCallback&) {
    return captureFailures([&] {
      hook(action);
      return Result::success();
    });
  };
  return Tree::leaf(
      Item{std::string(requirement), locationOf(where), std::nullopt, false, {}, std::move(body)});
}

Tree focus(const Tree& tree) {
  return mapItems(tree, [](const Item& item) {
    Item changed = item;
    changed.focused = true;
    return changed;
  });
}

Tree parallel(const Tree& tree) {
  return mapItems(tree, [](const Item& item) {
    Item changed = item;
    changed.parallel = Parallelism::parallel;
    return changed;
  });
}

Tree sequential(const Tree& tree) {
  return mapItems(tree, [](const Item& item) {
    Item changed = item;
    changed.parallel = Parallelism::sequential;
    return changed;
  });
}

}  // namespace bdd
