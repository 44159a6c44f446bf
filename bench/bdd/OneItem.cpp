// The smallest bdd program: one passing item. Spawned by the start-up benchmark.
#include <bdd/bdd.hpp>

namespace OneItem {
namespace {
bdd::SpecResult spec(const bdd::BuilderEnvironment&) {
  static const bdd::Forest tree = {
      bdd::describe("Start-up", {bdd::it("passes", [] { bdd::shouldBe(true, true); })})};
  return {bdd::keepConfig, tree};
}
}  // namespace

void main(const bdd::Process& process) {
  bdd::evaluateSummary(bdd::runSpec(bdd::defaultConfig(), spec, process));
}
}  // namespace OneItem

int main(int argc, char** argv) {
  return bdd::runTopLevel(argc, argv, OneItem::main);
}
