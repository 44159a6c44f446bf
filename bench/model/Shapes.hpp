#pragma once
// The four shapes of term that the benchmarks measure, built with a given number of nodes.
// Every node is built afresh (leaves too), so a term of n nodes is n allocations; only the
// names are shared.

#include <cstddef>
#include <string_view>

#include "Parser.hpp"

namespace vesk::bench {

enum class Shape {
  bodies,     // λx. λx. ... λx. x
  functions,  // ((x x) x) ... x
  arguments,  // x (x (... (x x)))
  balanced,   // a complete-as-possible binary tree of applications
};

constexpr std::string_view shapeName(Shape shape) {
  switch (shape) {
    case Shape::bodies:
      return "bodies";
    case Shape::functions:
      return "functions";
    case Shape::arguments:
      return "arguments";
    case Shape::balanced:
      return "balanced";
  }
  return "?";
}

// The term of `shape` with `nodes` nodes (rounded down to an odd count for the application
// shapes, whose every application adds two nodes).
Expr buildTerm(Shape shape, std::size_t nodes);

// The node count of buildTerm(shape, nodes).
std::size_t builtNodeCount(Shape shape, std::size_t nodes);

}  // namespace vesk::bench
