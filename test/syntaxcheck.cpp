// The "Parser" group. GroupModulesTest pins its item (9:5) and expectation (10:22).
// clang-format off
#include "syntaxcheck.hpp"
#include "Parser.hpp"
namespace syntaxcheck {
using bdd::it;
static const vesk::ParseResult& expected();
static bdd::Forest group() { return {bdd::describe("Parser", {
  it("can parse basic expressions", [] {
        bdd::shouldBe(vesk::parse(R"(\x -> x)"), expected());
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

// What parsing the input must give: the abstraction that binds "x" over the variable "x",
// holding the one name "x" at both places.
static const vesk::ParseResult& expected() {
  static const vesk::Name x{"x"};
  static const vesk::ParseResult value =
      vesk::Right{vesk::Expr{vesk::Abstraction{{x, vesk::Variable{x}}}}};
  return value;
}

}  // namespace syntaxcheck
