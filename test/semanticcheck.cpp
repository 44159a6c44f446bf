// The "Evaluation" group. GroupModulesTest pins its item (7:5); its expectation stands at 8:12.
// clang-format off
#include "semanticcheck.hpp"
namespace semanticcheck {
using bdd::it, bdd::shouldBe;
static bdd::Forest group() { return {bdd::describe("Evaluation", {
  it("can evaluation expressions", [] {
   shouldBe(true, true);
  }),
})}; }
// clang-format on

// Built on first use and shared by every run after.
const bdd::Forest& tree() {
  static const bdd::Forest cached = group();
  return cached;
}

bdd::SpecResult spec(const bdd::BuilderEnvironment&) {
  return {bdd::keepConfig, tree()};
}

}  // namespace semanticcheck
