#pragma once
// The node behind a Tree handle.

#include <bdd/Tree.hpp>
#include <variant>

namespace bdd::detail {

struct TreeNode {
  explicit TreeNode(Group group) : value(std::move(group)) {}
  explicit TreeNode(Item item) : value(std::move(item)) {}
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  // Destroying a group drops its hold on its list of children; the list, when that was its last
  // holder, is freed in the loop of Tree.cpp, never from in here.
  std::variant<Group, Item> value;
};

}  // namespace bdd::detail
