#pragma once
// Expr: a term of the untyped λ-calculus.
//
// An Expr is immutable, so treat it as a value type: it is a small handle over one shared node,
// copying it shares the node (a reference count, no term copied), and nothing ever writes into
// a node while anything holds it (only a dead node is taken apart, see Lifetimes below). Every
// Expr holds exactly one of three alternatives, each a plain struct with one field:
//
//   Variable     { name }                       the variable's name
//   Abstraction  { pair = (bound name, body) }
//   Application  { pair = (function, argument) }
//
// There is no empty Expr. Names and sub-terms are shared, never copied, so one name or sub-term
// may stand at several places of a term. Take a term apart through alternative(), with
// std::visit or std::get_if, and read a pair's components by name: boundName() and body() of
// an Abstraction, function() and argument() of an Application.
//
// Terms may be nested far more deeply than the call stack allows (long chains of bodies or of
// applications), so no operation on terms recurses once per level: rendering and equality walk
// with an explicit work stack on the heap, and freeing goes as described below.
//
// Lifetimes. A node lives as long as some Expr holds it; it is freed by whichever thread drops
// the last holder, and that drop frees, in turn, every part of the term that nothing else holds.
//
// - Every move shares like a copy: the source keeps its term. A handle never gives its node
//   away, so no Expr a program can name is ever without a term, and assignment, self-assignment
//   included, is the copy-then-drop of std::shared_ptr.
// - Freeing takes constant stack depth for every shape of term, however deep, and whatever it
//   shares: the same sub-term in both places of an application, a sub-term that is both a body
//   and an argument, a sub-term held by many levels. When a node's last holder goes, its
//   children are not dropped from inside its destruction (one call frame per level). The node's
//   child handles are moved out of it and put on a list of handles still to drop, and a loop
//   drops them one at a time; a child that dies in that loop hands its own children to the same
//   list and returns, so destructions never nest more than one level deep. What is put on the
//   list is the handles themselves, never a judgement of who else holds a child: a child held
//   twice by the dying node is simply on the list twice, and the second drop frees it.
// - Freeing allocates nothing, so it cannot fail when memory is exhausted: the list is threaded
//   through the storage of the dead nodes, each of which carries its own children's handles
//   until the loop takes them up and gives that storage back.
// - Why this is free of data races with no lock: the decision that a node is dead is the atomic
//   decrement of its std::shared_ptr count, which orders every earlier use of the node, on any
//   thread, before its destruction. From then on the dying node is reachable from this thread
//   alone, so moving its child handles out of it writes into memory that nobody else can read;
//   no decision rests on use_count(), which orders nothing. A handle on the list owns one count
//   of its child like any other holder; if other threads hold the child too, whichever drops
//   the last count frees it, on its own thread. The list of a release in progress is
//   per-thread state (a thread_local head, not shared between threads): a node that dies while
//   its thread is already running the loop joins that thread's list.
// - Nothing ever makes a std::weak_ptr to a node, so the library gives a node's storage back in
//   the very call that destroyed it; the node allocator (Expr.cpp) relies on that to reuse it.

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

  // Moving shares like copying (see above); assignment rebinds the handle, and the term it held
  // before is released like a destroyed one.
  Expr(const Expr&) noexcept = default;
  Expr(Expr&& other) noexcept : node_(other.node_) {}
  Expr& operator=(const Expr&) noexcept = default;
  Expr& operator=(Expr&& other) noexcept {
    node_ = other.node_;
    return *this;
  }
  ~Expr() = default;

  // Which alternative the term holds, with its field.
  const Alternative& alternative() const noexcept;

 private:
  struct Node;
  // How nodes are made and freed (Expr.cpp).
  class Lifetime;

  std::shared_ptr<const Node> node_;  // never null
};

struct Variable {
  Name name;
};

// The pair is the one field; the accessors name its components and return the components
// themselves (references into the pair, never copies). The non-const forms of the sub-term
// accessors serve code that holds the alternative itself, as the release holds a dead node's
// (Expr.cpp), and takes the child handles out of it.
struct Abstraction {
  std::pair<Name, Expr> pair;  // bound name, body

  const Name& boundName() const noexcept { return pair.first; }
  const Expr& body() const noexcept { return pair.second; }
  Expr& body() noexcept { return pair.second; }
};

struct Application {
  std::pair<Expr, Expr> pair;  // function, argument

  const Expr& function() const noexcept { return pair.first; }
  Expr& function() noexcept { return pair.first; }
  const Expr& argument() const noexcept { return pair.second; }
  Expr& argument() noexcept { return pair.second; }
};

struct Expr::Node {
  Alternative alternative;
};

inline const Expr::Alternative& Expr::alternative() const noexcept {
  return node_->alternative;
}

}  // namespace vesk
