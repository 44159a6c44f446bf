// Declaring trees: groups, items and marks, and the one loop out of line through which every
// braced list of trees is built from what the suite declared (see Declaration.hpp).
#include <bdd/Declarations.hpp>
#include <bdd/Evaluation.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bdd {
namespace detail {

struct DeclarationBuilder {
  // Marks given to every item of a tree.
  struct Marks {
    bool focused = false;
    std::optional<Parallelism> parallel;

    bool any() const { return focused || parallel.has_value(); }

    // These marks given inside `outer`: focus adds up, the outer request for parallelism wins.
    Marks inside(const Marks& outer) const {
      return {focused || outer.focused, outer.parallel ? outer.parallel : parallel};
    }

    Item on(Item item) const {
      item.focused = item.focused || focused;
      if (parallel)
        item.parallel = parallel;
      return item;
    }
  };

  // The trees of the `count` declarations from `first`, in order, marked with `outer`. A
  // group's own list is walked with an explicit stack rather than by recursion, like every
  // other walk of a tree.
  static std::vector<Tree> trees(const Declaration* first, std::size_t count, const Marks& outer) {
    struct Frame {
      const Declaration* next;
      const Declaration* end;
      std::string_view label;  // of the group being built; none for the outermost list
      Marks marks;             // for every item below
      std::vector<Tree> built;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{first, first + count, {}, outer, {}});
    stack.back().built.reserve(count);
    while (true) {
      Frame& top = stack.back();
      if (top.next != top.end) {
        const Declaration& declaration = *top.next++;
        const Marks marks = marksOf(declaration).inside(top.marks);
        if (declaration.kind_ == Declaration::Kind::group) {
          const auto [children, size] = declaration.target_.children;
          stack.push_back(Frame{children, children + size, declaration.text_.view(), marks, {}});
          stack.back().built.reserve(size);  // `top` is not used past this point
        } else {
          top.built.push_back(single(declaration, marks));
        }
        continue;
      }
      if (stack.size() == 1)
        return std::move(top.built);
      Tree group = Tree::group(std::string(top.label), Forest(std::move(top.built)));
      stack.pop_back();
      stack.back().built.push_back(std::move(group));
    }
  }

  static Tree tree(const Declaration& declaration) {
    const Marks marks = marksOf(declaration);
    if (declaration.kind_ == Declaration::Kind::group) {
      const auto [first, count] = declaration.target_.children;
      return Tree::group(std::string(declaration.text_.view()), Forest(trees(first, count, marks)));
    }
    return single(declaration, marks);
  }

  // `tree` rebuilt with `marks` given to every item. Walks with an explicit stack of the groups
  // being rebuilt, since trees may be deeper than the call stack allows.
  static Tree marked(const Tree& tree, const Marks& marks) {
    if (const Item* item = tree.asItem())
      return Tree::leaf(marks.on(*item));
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
          top.built.push_back(Tree::leaf(marks.on(*item)));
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

 private:
  static Marks marksOf(const Declaration& declaration) {
    return {declaration.focused_,
            declaration.asks_ ? std::optional(declaration.parallelism_) : std::nullopt};
  }

  // An item, or a tree built already; groups are built by the callers.
  static Tree single(const Declaration& declaration, const Marks& marks) {
    if (declaration.kind_ == Declaration::Kind::plainItem)
      return leaf(declaration, Action(declaration.target_.plain.action), marks);
    if (declaration.kind_ == Declaration::Kind::item) {
      const auto [object, take] = declaration.target_.callable;
      return leaf(declaration, take(object), marks);
    }
    const Tree& built = *declaration.target_.built.tree;
    return marks.any() ? marked(built, marks) : built;
  }

  static Tree leaf(const Declaration& declaration, Action action, const Marks& marks) {
    ExampleBody body = [action = std::move(action)](const RunParameters&, const AroundHook& hook,
                                                    const ProgressCallback&) {
      return captureFailures([&] {
        hook(action);
        return Result::success();
      });
    };
    return Tree::leaf(Item{std::string(declaration.text_.view()),
                           locationOf(declaration.where_),
                           marks.parallel,
                           marks.focused,
                           {},
                           std::move(body)});
  }
};

}  // namespace detail

Declaration::operator Tree() && {
  return detail::DeclarationBuilder::tree(*this);
}

Forest::Forest(std::initializer_list<Declaration> trees)
    : Forest(detail::DeclarationBuilder::trees(trees.begin(), trees.size(), {})) {}

Tree describe(Declaration::Text label, Forest children) {
  return Tree::group(std::string(label.view()), std::move(children));
}

Tree focus(const Tree& tree) {
  return detail::DeclarationBuilder::marked(tree, {true, std::nullopt});
}

Tree parallel(const Tree& tree) {
  return detail::DeclarationBuilder::marked(tree, {false, Parallelism::parallel});
}

Tree sequential(const Tree& tree) {
  return detail::DeclarationBuilder::marked(tree, {false, Parallelism::sequential});
}

}  // namespace bdd
