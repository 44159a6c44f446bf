#pragma once
// Specification trees: a Tree is a group (a label over a Forest of children) or a leaf (one
// item); a Forest is an ordered list of trees.
//
// Both are immutable, so treat them as values: a copy is a handle on the same shared node or
// list, and a group holds the very Forest it was built from. Trees may be arbitrarily deep;
// everything that walks or destroys them uses an explicit work list, never recursion.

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

  // Exactly one of these is non-null.
  const Group* asGroup() const;
  const Item* asItem() const;

  // True when both handles share one node.
  bool sharesNodeWith(const Tree& other) const { return node_ == other.node_; }

 private:
  friend struct detail::TreeNode;
  explicit Tree(std::shared_ptr<const detail::TreeNode> node) : node_(std::move(node)) {}
  std::shared_ptr<const detail::TreeNode> node_;
};

class Forest {
 public:
  Forest() = default;
  Forest(std::initializer_list<Tree> trees);
  explicit Forest(std::vector<Tree> trees);

  const Tree* begin() const { return trees_ ? trees_->data() : nullptr; }
  const Tree* end() const { return trees_ ? trees_->data() + trees_->size() : nullptr; }
  std::size_t size() const { return trees_ ? trees_->size() : 0; }
  bool empty() const { return size() == 0; }
  const Tree& operator[](std::size_t index) const { return (*trees_)[index]; }

  // True when both handles share one list.
  bool sharesListWith(const Forest& other) const { return trees_ == other.trees_; }

 private:
  friend struct detail::TreeNode;
  // Built non-const so that the last owner may take it apart (see ~TreeNode).
  std::shared_ptr<const std::vector<Tree>> trees_;
};

class Group {
 public:
  Group(std::string label, Forest children)
      : label_(std::move(label)), children_(std::move(children)) {}
  const std::string& label() const { return label_; }
  const Forest& children() const { return children_; }

 private:
  friend struct detail::TreeNode;
  std::string label_;
  Forest children_;
};

}  // namespace bdd
