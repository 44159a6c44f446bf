#pragma once
// Expr: a term of the untyped λ-calculus.
//
// An Expr is immutable, so treat it as a value type: it is a small handle over one shared node,
// copying it shares the node (a reference count, no term copied), and nothing ever writes into
// a node once it is built. Every Expr holds exactly one of three alternatives, each a plain
// struct with one field:
//
//   Variable     { name }                       the variable's name
//   Abstraction  { pair = (bound name, body) }
//   Application  { pair = (function, argument) }
//
// There is no empty Expr. Names and sub-terms are shared, never copied, so one name or sub-term
// may stand at several places of a term. Take a term apart through alternative(), with
// std::visit or std::get_if.
//
// Terms may be nested far more deeply than the call stack allows (long chains of bodies or of
// applications), so no operation on terms recurses once per level: destruction, rendering and
// equality each walk with an explicit work stack on the heap.

#include <memory>
#include <utility>
#include <variant>

#include "Text.hpp"

namespace vesk {

struct Variable;
struct Abstraction;
struct Application;

class Expr {
 public:
  using Alternative = std::variant<Variable, Abstraction, Application>;

  Expr(Variable variable);
  Expr(Abstraction abstraction);
  Expr(Application application);

  Expr(const Expr&) noexcept = default;
  Expr(Expr&&) noexcept = default;
  // Assignment rebinds the handle; the term it held before is released like a destroyed one.
  Expr& operator=(const Expr& other) noexcept;
  Expr& operator=(Expr&& other) noexcept;
  ~Expr();

  // Which alternative the term holds, with its field. A moved-from Expr holds none: it may only
  // be assigned to or destroyed.
  const Alternative& alternative() const noexcept;

 private:
  struct Node;

  // Drops one reference to `node`; when it was the last, frees the whole part of the term that
  // nothing else holds, in a loop.
  static void release(std::shared_ptr<const Node> node) noexcept;

  std::shared_ptr<const Node> node_;
};

struct Variable {
  Name name;
};

struct Abstraction {
  std::pair<Name, Expr> pair;  // bound name, body
};

struct Application {
  std::pair<Expr, Expr> pair;  // function, argument
};

struct Expr::Node {
  Alternative alternative;
};

inline const Expr::Alternative& Expr::alternative() const noexcept {
  return node_->alternative;
}

}  // namespace vesk
