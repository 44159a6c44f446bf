#pragma once
// The shapes of term that the benchmarks measure, built with a given number of nodes. In the
// first four every node is built afresh (leaves too), so a term of n nodes is n allocations and
// only the names are shared; the last holds each level twice, so n nodes stand for a tree of
// 2^n - 1 places.

#include <cstddef>
#include <string_view>

#include "Parser.hpp"

namespace vesk::bench {

enum class Shape {
  bodies,     // λx. λx. ... λx. x
  functions,  // ((x x) x) ... x
  arguments,  // x (x (... (x x)))
  balanced,   // a complete-as-possible binary tree of applications
  shared,     // t = t t, level after level: n - 1 applications over one leaf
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
    case Shape::shared:
      return "shared";
  }
  return "?";
}

// The term of `shape` with `nodes` nodes (rounded down to an odd count for the application
// shapes that build a fresh leaf for every application, which thus adds two nodes).
Expr buildTerm(Shape shape, std::size_t nodes);

// The node count of buildTerm(shape, nodes).
std::size_t builtNodeCount(Shape shape, std::size_t nodes);

// The number of places of buildTerm(shape, nodes) that a walk over it visits: its node count,
// but for the shared shape, whose places are 2^nodes - 1.
std::size_t placeCount(Shape shape, std::size_t nodes);

}  // namespace vesk::bench
