#include <bdd/Tree.hpp>
#include <utility>
#include <vector>

#include "TreeNode.hpp"

namespace bdd {

namespace detail {

using NodePointer = std::shared_ptr<const TreeNode>;

// Every node and list is created non-const (see Tree::group, Tree::leaf and Forest), so their
// sole owner may take them apart.
void TreeNode::releaseChildren(TreeNode& node, std::vector<NodePointer>& orphans) {
  auto* group = std::get_if<Group>(&node.value);
  if (group == nullptr)
    return;
  auto& list = group->children_.trees_;
  if (list && list.use_count() == 1) {
    for (Tree& child : const_cast<std::vector<Tree>&>(*list)) {
      orphans.push_back(std::move(child.node_));
    }
  }
  list.reset();
}

TreeNode::~TreeNode() {
  std::vector<NodePointer> orphans;
  releaseChildren(*this, orphans);
  while (!orphans.empty()) {
    NodePointer node = std::move(orphans.back());
    orphans.pop_back();
    if (node && node.use_count() == 1)
      releaseChildren(const_cast<TreeNode&>(*node), orphans);
    // `node` dies here with no children left, so its own destructor does not descend.
  }
}

}  // namespace detail

Tree::Tree(const Tree& other) = default;
Tree::Tree(Tree&& other) noexcept = default;
Tree& Tree::operator=(const Tree& other) = default;
Tree& Tree::operator=(Tree&& other) noexcept = default;
Tree::~Tree() = default;

Tree Tree::group(std::string label, Forest children) {
  return Tree(std::make_shared<detail::TreeNode>(Group(std::move(label), std::move(children))));
}

Tree Tree::leaf(Item item) {
  return Tree(std::make_shared<detail::TreeNode>(std::move(item)));
}

const Group* Tree::asGroup() const {
  return std::get_if<Group>(&node_->value);
}

const Item* Tree::asItem() const {
  return std::get_if<Item>(&node_->value);
}

Forest::Forest(std::initializer_list<Tree> trees)
    : trees_(std::make_shared<std::vector<Tree>>(trees)) {}

Forest::Forest(std::vector<Tree> trees)
    : trees_(std::make_shared<std::vector<Tree>>(std::move(trees))) {}

}  // namespace bdd
