#pragma once
// Declaring a specification: groups, items, and the marks that change how items are picked
// and scheduled.

#include <bdd/Item.hpp>
#include <bdd/Tree.hpp>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace bdd {

// A group labelled `label`; it holds `children` itself, shared, not a copy.
Tree describe(std::string label, Forest children);

// What `it` accepts as an item's action: anything callable with no arguments. A lambda without
// captures is kept as a plain function pointer, which costs the compiler nothing per lambda;
// only callables with state are wrapped in a std::function.
class ItemAction {
 public:
  template <class F>
  requires std::is_convertible_v<F, void (*)()> ItemAction(F plain)
      : plain_(static_cast<void (*)()>(plain)) {}

  template <class F>
  requires(!std::is_convertible_v<F, void (*)()> && std::is_invocable_v<F&>) ItemAction(F general)
      : general_(std::move(general)) {}

  // Out of line, so that the long initializer list of a suite's tree stays cheap to compile.
  ~ItemAction();
  ItemAction(ItemAction&&) noexcept;
  ItemAction(const ItemAction&) = delete;
  ItemAction& operator=(const ItemAction&) = delete;

  // The action as the item keeps it; empty when given a null function.
  Action take() &&;

 private:
  void (*plain_)() = nullptr;
  Action general_;
};

namespace detail {
// The item that `it` declares, located at `where`.
Tree item(std::string_view requirement, ItemAction&& action, std::source_location where);

// The call operator of `it`: an object, not a function, and an operator that only forwards, for
// the reasons SourceLocation.hpp gives.
struct ItCall {
  Tree operator()(const std::string_view& requirement, ItemAction&& action,
                  const std::source_location& where = std::source_location::current()) const {
    return item(requirement, std::move(action), where);
  }
};
}  // namespace detail

// it(requirement, action): an item whose body runs `action` through the around-hook with failures
// captured. The item's location is the call of `it`. Deliberately not a template, defined out of
// line and taking the requirement as a view: a suite declares its items in one long initializer
// list, and each item should cost the compiler as little as possible.
inline constexpr detail::ItCall it{};

// The same tree with every item in it marked: focused (when any item of a run is focused, only
// focused items run), or asking for parallel or sequential evaluation.
Tree focus(const Tree& tree);
Tree parallel(const Tree& tree);
Tree sequential(const Tree& tree);

}  // namespace bdd
