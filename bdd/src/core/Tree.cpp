#include <bdd/Tree.hpp>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "TreeNode.hpp"

namespace bdd {

namespace {

using TreeList = std::vector<Tree>;

// What a dead list's storage carries: its trees, still to drop, and the next dead list.
struct DeadList {
  DeadList* next;
  TreeList trees;
};

// The release in progress on this thread (the loop and its list are described in Tree.hpp).
// Per-thread on purpose: it is the state of a call on this thread's stack, and no other thread
// ever sees it. Trivially destructible, so it stays usable while the thread ends.
struct ReleaseInProgress {
  TreeList* dying = nullptr;   // the list the library has just told us to destroy, until its
                               // storage comes back
  DeadList* toDrop = nullptr;  // the newest dead list with trees still to drop
  bool draining = false;       // the loop runs further up this thread's stack
};

constinit thread_local ReleaseInProgress releaseInProgress;

// The storage of a list that has just died (or of one never built) comes back.
void storageReturned(void* storage) noexcept {
  ReleaseInProgress& release = releaseInProgress;
  TreeList* list = std::exchange(release.dying, nullptr);
  if (list == nullptr) {
    ::operator delete(storage);  // storage in which no list was ever built
    return;
  }
  TreeList trees = std::move(*list);
  list->~TreeList();
  if (trees.empty()) {
    ::operator delete(storage);
    return;
  }
  release.toDrop = ::new (storage) DeadList{release.toDrop, std::move(trees)};
  if (release.draining) {
    return;  // the loop further up takes it
  }
  release.draining = true;
  while (release.toDrop != nullptr) {
    DeadList* dead = release.toDrop;
    release.toDrop = dead->next;
    // A list that dies now, with the last node that held it, comes back here one call level
    // down and joins the list of dead lists. The trees go before the storage that carried them,
    // as they would if the list were destroyed in place.
    dead->trees.clear();
    dead->~DeadList();
    ::operator delete(dead);
  }
  release.draining = false;
}

// Lists are made with std::allocate_shared and this allocator, which is told of both steps of a
// list's end: destroy() first, then deallocate() of the storage that held it. It puts off the
// list's destruction until the storage comes back, and then reuses that storage to carry the
// list's trees on the list of dead lists.
template <typename T>
struct ListAllocator {
  using value_type = T;

  ListAllocator() noexcept = default;
  template <typename U>
  ListAllocator(const ListAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }

  void destroy(TreeList* list) noexcept {
    assert(releaseInProgress.dying == nullptr && "the storage of the list before came back");
    releaseInProgress.dying = list;
  }

  void deallocate(T* storage, std::size_t /*count*/) noexcept {
    static_assert(sizeof(T) >= sizeof(DeadList) && alignof(T) >= alignof(DeadList),
                  "a list's storage must be able to carry its trees");
    storageReturned(storage);
  }

  friend bool operator==(const ListAllocator&, const ListAllocator&) noexcept { return true; }
};

template <typename Trees>
std::shared_ptr<const TreeList> makeList(Trees&& trees) {
  return std::allocate_shared<TreeList>(ListAllocator<TreeList>{}, std::forward<Trees>(trees));
}

}  // namespace

// Moving shares like copying, so that no Tree is ever empty (see Tree.hpp).
Tree::Tree(const Tree& other) = default;
Tree::Tree(Tree&& other) noexcept : node_(other.node_) {}
Tree& Tree::operator=(const Tree& other) = default;
Tree& Tree::operator=(Tree&& other) noexcept {
  node_ = other.node_;
  return *this;
}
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

Forest::Forest(std::vector<Tree> trees) : trees_(makeList(std::move(trees))) {}

}  // namespace bdd
