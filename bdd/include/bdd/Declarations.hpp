#pragma once
// Declaring a specification: groups, items, and the marks that change how items are picked
// and scheduled.
//
// `describe` and `it` give Declarations (bdd/Declaration.hpp), which a braced list of trees
// takes as they are and which convert to a Tree where one is wanted.

#include <bdd/Declaration.hpp>
#include <bdd/Item.hpp>
#include <bdd/Tree.hpp>
#include <initializer_list>
#include <memory>
#include <source_location>
#include <type_traits>
#include <utility>

namespace bdd {

// A group labelled `label` over the trees of `children`, in their order.
constexpr Declaration describe(Declaration::Text label,
                               std::initializer_list<Declaration> children) noexcept {
  return Declaration::group(label, children);
}

// A group labelled `label`; it holds `children` itself, shared, not a copy.
Tree describe(Declaration::Text label, Forest children);

namespace detail {
// The action of an item from what `it` was given: a temporary callable is moved, any other one
// copied.
template <class F>
Action takeAction(void* callable) {
  return Action(std::forward<F>(*static_cast<std::remove_reference_t<F>*>(callable)));
}

// The call operators of `it`. An object, not a function, so that the position it takes is the
// same under every compiler (see SourceLocation.hpp).
struct ItCall {
  // A plain function, or a lambda without captures: the item is a constant.
  constexpr Declaration operator()(
      Declaration::Text requirement, void (*action)(),
      std::source_location where = std::source_location::current()) const noexcept {
    return Declaration::item(requirement, action, where);
  }

  // Any other callable with no arguments; it is taken when the item is built.
  template <class F>
  requires(!std::is_convertible_v<F, void (*)()> &&
           std::is_invocable_v<std::decay_t<F>&>) Declaration
  operator()(Declaration::Text requirement, F&& action,
             std::source_location where = std::source_location::current()) const noexcept {
    const void* callable = std::addressof(action);
    return Declaration::item(requirement, const_cast<void*>(callable), &takeAction<F>, where);
  }
};
}  // namespace detail

// it(requirement, action): an item whose body runs `action` through the around-hook with failures
// captured. The item's location is the call of `it`.
inline constexpr detail::ItCall it{};

// The same tree with every item in it marked: focused (when any item of a run is focused, only
// focused items run), or asking for parallel or sequential evaluation. Marking a declaration
// copies nothing (see Declaration::focused); marking a built tree rebuilds it with every item
// marked and leaves the original as it was.
Tree focus(const Tree& tree);
Tree parallel(const Tree& tree);
Tree sequential(const Tree& tree);

constexpr Declaration focus(Declaration&& declaration) noexcept {
  return declaration.focused();
}
constexpr Declaration parallel(Declaration&& declaration) noexcept {
  return declaration.asking(Parallelism::parallel);
}
constexpr Declaration sequential(Declaration&& declaration) noexcept {
  return declaration.asking(Parallelism::sequential);
}

}  // namespace bdd
