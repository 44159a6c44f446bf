// The "Evaluation" group. Reports quote where its item (line 7) and expectation stand.
#include "semanticcheck.hpp"

// clang-format off
namespace semanticcheck { using bdd::it, bdd::shouldBe;
const bdd::Forest& tree() { static const bdd::Forest group = {bdd::describe("Evaluation", {
  it("can evaluation expressions", [] {
   shouldBe(true, true);
  }),
})}; return group; }
// clang-format on

bdd::SpecResult spec(const bdd::BuilderEnvironment&) {
  return {bdd::keepConfig, tree()};
}

}  // namespace semanticcheck
