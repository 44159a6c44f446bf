#pragma once
// The node behind a Tree handle.

#include <bdd/Tree.hpp>
#include <memory>
#include <variant>
#include <vector>

namespace bdd::detail {

struct TreeNode {
  explicit TreeNode(Group group) : value(std::move(group)) {}
  explicit TreeNode(Item item) : value(std::move(item)) {}
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;
  // Releases the subtrees this node alone holds through a work list, so that destroying a
  // deep tree takes constant stack.
  ~TreeNode();

  std::variant<Group, Item> value;

 private:
  // Moves the child nodes of `node` into `orphans` when `node` holds its child list alone, and
  // drops its hold on the list either way.
  static void releaseChildren(TreeNode& node,
                              std::vector<std::shared_ptr<const TreeNode>>& orphans);
};

}  // namespace bdd::detail
