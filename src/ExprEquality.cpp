#include "ExprEquality.hpp"

#include <vector>

#include "Overloaded.hpp"
#include "Prefetch.hpp"

namespace vesk {
namespace {

// The nodes of two arguments still to be compared.
struct ArgumentPair {
  const Expr::Alternative* left;
  const Expr::Alternative* right;
};

}  // namespace

// The first component of an alternative is compared first and the comparison stops at the
// first difference. The last component (a body, an argument) continues the running comparison
// in place, so chains through bodies and through arguments take constant space. Only the
// functions of two applications need a nested comparison that must finish before their
// arguments are looked at; its suspended outer step, the pair of arguments, waits on an
// explicit stack on the heap rather than in a call frame, so a chain through functions of any
// length cannot exhaust the call stack. The stack holds the arguments' nodes themselves
// (prefetched as they are set aside), so resuming does not go back through the applications.
bool operator==(const Expr& left, const Expr& right) {
  std::vector<ArgumentPair> suspended;
  const Expr::Alternative* leftTerm = &left.alternative();
  const Expr::Alternative* rightTerm = &right.alternative();
  for (;;) {
    // Each handler either finds a difference (false) or moves both sides on (true).
    const bool same = std::visit(
        detail::Overloaded{
            [&](const Variable& leftVariable, const Variable& rightVariable) {
              if (leftVariable.name != rightVariable.name) {
                return false;
              }
              if (suspended.empty()) {
                leftTerm = rightTerm = nullptr;  // nothing left to compare
              } else {
                leftTerm = suspended.back().left;
                rightTerm = suspended.back().right;
                suspended.pop_back();
              }
              return true;
            },
            [&](const Abstraction& leftAbstraction, const Abstraction& rightAbstraction) {
              if (leftAbstraction.boundName() != rightAbstraction.boundName()) {
                return false;
              }
              leftTerm = &leftAbstraction.body().alternative();
              rightTerm = &rightAbstraction.body().alternative();
              return true;
            },
            [&](const Application& leftApplication, const Application& rightApplication) {
              const ArgumentPair arguments{&leftApplication.argument().alternative(),
                                           &rightApplication.argument().alternative()};
              detail::prefetchForReading(arguments.left);
              detail::prefetchForReading(arguments.right);
              suspended.push_back(arguments);
              leftTerm = &leftApplication.function().alternative();
              rightTerm = &rightApplication.function().alternative();
              return true;
            },
            // Different alternatives: nothing inside either term is looked at.
            [](const auto&, const auto&) { return false; },
        },
        *leftTerm, *rightTerm);
    if (!same) {
      return false;
    }
    if (leftTerm == nullptr) {
      return true;
    }
  }
}

}  // namespace vesk
