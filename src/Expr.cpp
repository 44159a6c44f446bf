#include "Expr.hpp"

#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <variant>

#include "Overloaded.hpp"

namespace vesk {
namespace {

// The release in progress on this thread (the loop and its list are described in Expr.hpp).
// Per-thread on purpose: it is the state of a call on this thread's stack, and no other thread
// ever sees it. Trivially destructible, so it stays usable while the thread ends.
struct ReleaseInProgress {
  void* dying = nullptr;   // the node the library has just told us to destroy, until its storage
                           // comes back
  void* toDrop = nullptr;  // the newest dead node with child handles still to drop
  bool draining = false;   // the loop runs further up this thread's stack
};

constinit thread_local ReleaseInProgress releaseInProgress;

}  // namespace

// Nodes are made with std::allocate_shared and this allocator, which is told of both steps of
// a node's end: destroy() first, then deallocate() of the storage that held it. It puts off the
// node's destruction until the storage comes back, and then reuses that storage to carry the
// node's child handles on the list of handles still to drop.
class Expr::Lifetime {
 public:
  template <typename T>
  struct Allocator {
    using value_type = T;

    Allocator() noexcept = default;
    template <typename U>
    Allocator(const Allocator<U>& /*other*/) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T))); }

    void destroy(Node* node) noexcept {
      assert(releaseInProgress.dying == nullptr && "the storage of the node before came back");
      releaseInProgress.dying = node;
    }

    void deallocate(T* storage, std::size_t /*count*/) noexcept {
      static_assert(sizeof(T) >= sizeof(Dead) && alignof(T) >= alignof(Dead),
                    "a node's storage must be able to carry its child handles");
      storageReturned(storage);
    }

    friend bool operator==(const Allocator&, const Allocator&) noexcept { return true; }
  };

 private:
  // What a dead node's storage carries: its child handles (the second one is empty for an
  // abstraction), and the next dead node on the list.
  struct Dead {
    Dead* next;
    std::shared_ptr<const Node> first;
    std::shared_ptr<const Node> second;
  };

  static void storageReturned(void* storage) noexcept;
};

void Expr::Lifetime::storageReturned(void* storage) noexcept {
  ReleaseInProgress& release = releaseInProgress;
  auto* node = static_cast<Node*>(std::exchange(release.dying, nullptr));
  if (node == nullptr) {
    ::operator delete(storage);  // storage in which no node was ever built
    return;
  }
  std::shared_ptr<const Node> first;
  std::shared_ptr<const Node> second;
  std::visit(detail::Overloaded{
                 [](const Variable&) {},
                 [&](Abstraction& abstraction) { first = std::move(abstraction.body().node_); },
                 [&](Application& application) {
                   first = std::move(application.function().node_);
                   second = std::move(application.argument().node_);
                 },
             },
             node->alternative);
  node->~Node();  // frees its names; its child handles are empty now
  if (!first) {
    ::operator delete(storage);  // a variable: nothing more to free
    return;
  }
  release.toDrop =
      ::new (storage) Dead{static_cast<Dead*>(release.toDrop), std::move(first), std::move(second)};
  if (release.draining) {
    return;  // the loop further up takes it
  }
  release.draining = true;
  while (release.toDrop != nullptr) {
    auto* dead = static_cast<Dead*>(release.toDrop);
    release.toDrop = dead->next;
    // A child that dies now comes back here, one call level down: its storage joins the list.
    // The children go before the storage that carried them, as in a destruction in place:
    // given back the other way round, the blocks came back in an order that made freeing the
    // next large term built from them up to three times slower.
    dead->first.reset();
    dead->second.reset();
    dead->~Dead();
    ::operator delete(dead);
  }
  release.draining = false;
}

Expr::Expr(Variable variable)
    : node_(std::allocate_shared<Node>(Lifetime::Allocator<Node>{}, std::move(variable))) {}

Expr::Expr(Abstraction abstraction)
    : node_(std::allocate_shared<Node>(Lifetime::Allocator<Node>{}, std::move(abstraction))) {}

Expr::Expr(Application application)
    : node_(std::allocate_shared<Node>(Lifetime::Allocator<Node>{}, std::move(application))) {}

}  // namespace vesk
