/*
 * Builds benchmark terms of a requested shape and size, and predicts their size. buildTerm turns a
 * node count into a number of applications or leaves and hands it to one builder per shape. It
 * takes the count from builtNodeCount, so the two must keep the same rounding.
 */
#include "Shapes.hpp"

namespace vesk::bench {
namespace {

const Name& x() {
  static const Name name{"x"};
  return name;
}

Expr leaf() {
  return Variable{x()};
}

Expr bodies(std::size_t nodes) {
  Expr term = leaf();
  // Counting starts at 1 because the leaf is already a node: 3 nodes give two abstractions over
  // it.
  for (std::size_t count = 1; count < nodes; ++count) {
    term = Abstraction{{x(), std::move(term)}};
  }
  return term;
}

Expr functions(std::size_t applications) {
  Expr term = leaf();
  for (std::size_t count = 0; count < applications; ++count) {
    term = Application{{std::move(term), leaf()}};
  }
  return term;
}

Expr arguments(std::size_t applications) {
  Expr term = leaf();
  for (std::size_t count = 0; count < applications; ++count) {
    term = Application{{leaf(), std::move(term)}};
  }
  return term;
}

// Recursion is fine here: the depth is the logarithm of the leaf count.
Expr balanced(std::size_t leaves) {
  if (leaves <= 1) {
    return leaf();
  }
  const std::size_t left = leaves / 2;
  return Application{{balanced(left), balanced(leaves - left)}};
}

Expr shared(std::size_t applications) {
  Expr term = leaf();
  for (std::size_t count = 0; count < applications; ++count) {
    // Using the previous term twice doubles the places: 3 applications stand for 15.
    term = Application{{term, term}};
  }
  return term;
}

}  // namespace

std::size_t builtNodeCount(Shape shape, std::size_t nodes) {
  if (shape == Shape::bodies || shape == Shape::shared || nodes == 0) {
    return nodes;
  }
  // An even request loses one node: 1000 gives 499 applications and 500 leaves, 999 nodes.
  return (nodes - 1) / 2 * 2 + 1;
}

std::size_t placeCount(Shape shape, std::size_t nodes) {
  const std::size_t built = builtNodeCount(shape, nodes);
  // The shift needs `built` below the bit width of std::size_t.
  return shape == Shape::shared ? (std::size_t{1} << built) - 1 : built;
}

Expr buildTerm(Shape shape, std::size_t nodes) {
  const std::size_t applications = (builtNodeCount(shape, nodes) - 1) / 2;
  switch (shape) {
    case Shape::shared:
      return shared(nodes == 0 ? 0 : nodes - 1);
    case Shape::bodies:
      return bodies(nodes);
    case Shape::functions:
      return functions(applications);
    case Shape::arguments:
      return arguments(applications);
    case Shape::balanced:
      return balanced(applications + 1);
  }
  return leaf();
}

}  // namespace vesk::bench
