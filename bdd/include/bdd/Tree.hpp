#pragma once
// Specification trees: a Tree is a group (a label over a Forest of children) or a leaf (one
// item); a Forest is an ordered list of trees.
//
// Both are immutable, so treat them as values: a copy is a handle on the same shared node or
// list, and a group holds the very Forest it was built from. Trees may be arbitrarily deep;
// everything that walks them uses an explicit work list, never recursion.
//
// Lifetimes. A node or list lives as long as something holds it; whichever thread drops the last
// holder frees it, and with it every part of the tree that nothing else holds.
//
// - A Tree is never empty: moving one shares like a copy, and the source keeps its node. (A
//   Forest that is moved from, or built empty, is the empty forest.)
// - Freeing takes constant stack depth however deep the tree and whatever it shares (one tree
//   twice in a list, one list in several groups). A list whose last holder goes is not destroyed
//   in place, which would free its trees from inside its destruction, one call frame per level:
//   its vector of trees is moved into the list's own storage, which joins this thread's list of
//   dead lists, and a loop takes them up one at a time and drops their trees in order. A node freed
//   by that loop drops its list of children, which, if that was its last holder, joins the same
//   list of dead lists and returns. Nothing is allocated on the way, so freeing cannot fail when
//   memory is exhausted.
// - No lock, and no data race: a list is taken apart only once the atomic decrement of its
//   std::shared_ptr count has reached zero, which orders every earlier read of it, on any thread,
//   before that; no decision rests on use_count(), which orders nothing. The list of dead lists
//   belongs to the call running on this thread's stack (a thread_local head), and no other
//   thread ever sees it. Nothing ever makes a std::weak_ptr to a list, so the library gives a
//   list's storage back in the very call that destroyed it, which the list allocator
//   (Tree.cpp) relies on to reuse that storage.

#include <bdd/Declaration.hpp>
#include <bdd/Item.hpp>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace bdd {

namespace detail {
struct TreeNode;
}

class Forest;
class Group;

class Tree {
 public:
  static Tree group(std::string label, Forest children);
  static Tree leaf(Item item);

  // Out of line on purpose: a suite's tree is one long initializer list, and inline reference
  // counting at every element makes that one function very slow to compile.
  Tree(const Tree& other);
  Tree(Tree&& other) noexcept;
  Tree& operator=(const Tree& other);
  Tree& operator=(Tree&& other) noexcept;
  ~Tree();

  // Exactly one of these is non-null, on every Tree, moved-from ones included.
  const Group* asGroup() const;
  const Item* asItem() const;

  // True when both handles share one node.
  bool sharesNodeWith(const Tree& other) const { return node_ == other.node_; }

 private:
  explicit Tree(std::shared_ptr<const detail::TreeNode> node) : node_(std::move(node)) {}
  std::shared_ptr<const detail::TreeNode> node_;
};

class Forest {
 public:
  Forest() = default;
  // The trees a braced list declares, in its order (see Declaration.hpp).
  Forest(std::initializer_list<Declaration> trees);
  explicit Forest(std::vector<Tree> trees);

  const Tree* begin() const { return trees_ ? trees_->data() : nullptr; }
  const Tree* end() const { return trees_ ? trees_->data() + trees_->size() : nullptr; }
  std::size_t size() const { return trees_ ? trees_->size() : 0; }
  bool empty() const { return size() == 0; }
  const Tree& operator[](std::size_t index) const { return (*trees_)[index]; }

  // True when both handles share one list.
  bool sharesListWith(const Forest& other) const { return trees_ == other.trees_; }

 private:
  // Null for the empty forest; made by the list allocator of Tree.cpp, which frees it.
  std::shared_ptr<const std::vector<Tree>> trees_;
};

class Group {
 public:
  Group(std::string label, Forest children)
      : label_(std::move(label)), children_(std::move(children)) {}
  const std::string& label() const { return label_; }
  const Forest& children() const { return children_; }

 private:
  std::string label_;
  Forest children_;
};

}  // namespace bdd
