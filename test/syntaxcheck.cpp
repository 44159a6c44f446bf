// The "Parser" group. Reports quote where its item (line 9) and expectation (line 10) stand.
#include "syntaxcheck.hpp"

#include "Parser.hpp"

// clang-format off
namespace syntaxcheck { namespace { const vesk::ParseResult& expected(); } using bdd::it;
const bdd::Forest& tree() { static const bdd::Forest group = {bdd::describe("Parser", {
  it("can parse basic expressions", [] {
        bdd::shouldBe(vesk::parse(R"(\x -> x)"), expected());
  }),
})}; return group; }
// clang-format on

bdd::SpecResult spec(const bdd::BuilderEnvironment&) {
  return {bdd::keepConfig, tree()};
}

namespace {
// What parsing the input must give: the abstraction that binds "x" over the variable "x",
// holding the one name "x" at both places.
const vesk::ParseResult& expected() {
  static const vesk::Name x{"x"};
  static const vesk::ParseResult value =
      vesk::Right{vesk::Expr{vesk::Abstraction{{x, vesk::Variable{x}}}}};
  return value;
}
}  // namespace

}  // namespace syntaxcheck
