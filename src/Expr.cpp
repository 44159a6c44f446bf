#include "Expr.hpp"

#include <vector>

#include "Overloaded.hpp"

namespace vesk {

Expr::Expr(Variable variable) : node_(std::make_shared<const Node>(std::move(variable))) {}

Expr::Expr(Abstraction abstraction) : node_(std::make_shared<const Node>(std::move(abstraction))) {}

Expr::Expr(Application application) : node_(std::make_shared<const Node>(std::move(application))) {}

Expr& Expr::operator=(const Expr& other) noexcept {
  std::shared_ptr<const Node> previous = std::exchange(node_, other.node_);
  release(std::move(previous));
  return *this;
}

Expr& Expr::operator=(Expr&& other) noexcept {
  std::shared_ptr<const Node> previous = std::exchange(node_, std::move(other.node_));
  release(std::move(previous));
  return *this;
}

Expr::~Expr() {
  release(std::move(node_));
}

// Letting shared_ptr free a node that was the last holder of its children would run the
// children's destructors from inside the node's, one call frame per level: a chain ten million
// deep would overflow the stack. Instead, while the last reference to a node is in hand, the
// handles of its children that nothing else holds are copied onto a work list; the node's own
// destruction then only drops a count on each child, and the children are freed in turn by the
// loop.
//
// The children are copied, not moved out: moving would write into a node that another thread
// may have been reading until it dropped its reference an instant ago, and use_count() gives no
// ordering guarantee to make that write safe. Copying only reads, and the counts themselves are
// atomic. use_count() is used only to decide whether walking on pays off; if another thread
// releases a child at the same moment, that child is simply freed by whichever side drops it
// last, and correctness never depends on the count being current.
void Expr::release(std::shared_ptr<const Node> node) noexcept {
  if (!node || node.use_count() != 1 || std::holds_alternative<Variable>(node->alternative)) {
    return;  // shared, or a lone variable: dropping `node` frees at most one node
  }
  std::vector<std::shared_ptr<const Node>> unreferenced;
  unreferenced.push_back(std::move(node));
  // A variable child is left to the node's own destruction: it holds no term, so freeing it
  // there goes one level down and no further.
  const auto keepIfLastHolder = [&unreferenced](const Expr& child) {
    if (child.node_.use_count() == 1 && !std::holds_alternative<Variable>(child.alternative())) {
      unreferenced.push_back(child.node_);
    }
  };
  while (!unreferenced.empty()) {
    std::shared_ptr<const Node> current = std::move(unreferenced.back());
    unreferenced.pop_back();
    if (current.use_count() != 1) {
      continue;  // shared after all: dropping it only drops a count
    }
    std::visit(
        detail::Overloaded{
            [](const Variable&) {},
            [&](const Abstraction& abstraction) { keepIfLastHolder(abstraction.pair.second); },
            [&](const Application& application) {
              keepIfLastHolder(application.pair.first);
              keepIfLastHolder(application.pair.second);
            },
        },
        current->alternative);
    // `current` is freed here; its children are either on the work list or held elsewhere.
  }
}

}  // namespace vesk
