#pragma once
// Declaring a specification: groups, items, and the marks that change how items are picked
// and scheduled.

#include <bdd/Item.hpp>
#include <bdd/Tree.hpp>
#include <functional>
#include <source_location>
#include <string>

namespace bdd {

// A group labelled `label`; it holds `children` itself, shared, not a copy.
Tree describe(std::string label, Forest children);

// An item whose body runs `action` through the around-hook with failures captured. The item's
// location is the call site of `it`. Deliberately not a template: a suite declares thousands
// of items, and each one should cost the compiler as little as possible.
Tree it(std::string requirement, std::function<void()> action,
        std::source_location where = std::source_location::current());

// The same tree with every item in it marked: focused (when any item of a run is focused, only
// focused items run), or asking for parallel or sequential evaluation.
Tree focus(const Tree& tree);
Tree parallel(const Tree& tree);
Tree sequential(const Tree& tree);

}  // namespace bdd
