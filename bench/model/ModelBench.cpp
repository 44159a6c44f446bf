// Cost per node of the term operations, for five shapes of term from 10^3 to 10^7 nodes, and
// the output rate of show beside a plain memcpy of the same number of bytes. The shared shape,
// t = t t level after level, renders to text exponential in its depth: it is built and
// destroyed at 10^3 to 10^7 levels, and rendered only at depths up to 20.
//
// Two yardsticks run beside the operations: a plain memcpy of as many bytes as show writes, and
// a bare walk that visits every node once in rendering order and does nothing else, which is
// what the memory system alone costs for a term of that shape and size.
//
// Each figure is reported as the counter "per_node" (seconds per node, shown with an SI prefix:
// "12n" is 12 ns). A flat figure across sizes means the operation is linear in the term. For the
// shared shape a node is a level when building and destroying, and a place of the rendering
// (of which there are 2^depth - 1) when rendering.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "Parser.hpp"
#include "Shapes.hpp"

namespace vesk::bench {
namespace {

constexpr std::size_t nodesPerTimedBatch = 100'000;

// Building a term of 10^7 nodes takes a while, and the library calls a benchmark several times:
// the most recently used terms are kept for the next call. One slot per role bounds memory.
struct CachedTerm {
  Shape shape;
  std::size_t nodes;
  std::optional<Expr> term;
};

const Expr& cachedTerm(CachedTerm& slot, Shape shape, std::size_t nodes) {
  if (!slot.term || slot.shape != shape || slot.nodes != nodes) {
    slot.term.reset();
    slot.term = buildTerm(shape, nodes);
    slot.shape = shape;
    slot.nodes = nodes;
  }
  return *slot.term;
}

CachedTerm& firstSlot() {
  static CachedTerm slot{Shape::bodies, 0, std::nullopt};
  return slot;
}

CachedTerm& secondSlot() {
  static CachedTerm slot{Shape::bodies, 0, std::nullopt};
  return slot;
}

void reportPerNode(benchmark::State& state, std::size_t nodesPerIteration) {
  state.counters["per_node"] = benchmark::Counter(
      static_cast<double>(nodesPerIteration),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::size_t requestedNodes(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

template <Shape shape>
void build(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const std::size_t batch = std::max<std::size_t>(1, nodesPerTimedBatch / nodes);
  std::vector<Expr> built;
  built.reserve(batch);
  for (auto _ : state) {
    for (std::size_t count = 0; count < batch; ++count) {
      built.push_back(buildTerm(shape, nodes));
    }
    state.PauseTiming();
    built.clear();
    state.ResumeTiming();
  }
  reportPerNode(state, nodes * batch);
}

template <Shape shape>
void destroy(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const std::size_t batch = std::max<std::size_t>(1, nodesPerTimedBatch / nodes);
  std::vector<Expr> built;
  built.reserve(batch);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t count = 0; count < batch; ++count) {
      built.push_back(buildTerm(shape, nodes));
    }
    state.ResumeTiming();
    built.clear();
  }
  reportPerNode(state, nodes * batch);
}

template <Shape shape>
void showTerm(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const Expr& term = cachedTerm(firstSlot(), shape, nodes);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = show(term);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  reportPerNode(state, placeCount(shape, nodes));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

// The yardstick for show: copying as many bytes as show writes, into a fresh buffer.
template <Shape shape>
void copyBytes(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const std::string source = show(cachedTerm(firstSlot(), shape, nodes));
  for (auto _ : state) {
    auto target = std::make_unique_for_overwrite<char[]>(source.size());
    std::memcpy(target.get(), source.data(), source.size());
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(source.size()) * state.iterations());
}

// The yardstick for the walks: visiting every node once, in rendering order, through the public
// interface, with nothing written and nothing compared.
template <Shape shape>
void walkTerm(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const Expr& term = cachedTerm(firstSlot(), shape, nodes);
  std::vector<const Expr::Alternative*> waiting;
  for (auto _ : state) {
    std::size_t visited = 0;
    const Expr::Alternative* current = &term.alternative();
    while (current != nullptr) {
      ++visited;
      if (const auto* abstraction = std::get_if<Abstraction>(current)) {
        current = &abstraction->pair.second.alternative();
      } else if (const auto* application = std::get_if<Application>(current)) {
        waiting.push_back(&application->pair.second.alternative());
        current = &application->pair.first.alternative();
      } else if (waiting.empty()) {
        current = nullptr;
      } else {
        current = waiting.back();
        waiting.pop_back();
      }
    }
    benchmark::DoNotOptimize(visited);
  }
  reportPerNode(state, nodes);
}

template <Shape shape>
void showsPrecWithContinuation(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const Expr& term = cachedTerm(firstSlot(), shape, nodes);
  const std::string continuation(64, '.');
  for (auto _ : state) {
    std::string text = showsPrec(11, term, continuation);
    benchmark::DoNotOptimize(text.data());
  }
  reportPerNode(state, nodes);
}

template <Shape shape>
void compareEqual(benchmark::State& state) {
  const std::size_t nodes = builtNodeCount(shape, requestedNodes(state));
  const Expr& left = cachedTerm(firstSlot(), shape, nodes);
  const Expr& right = cachedTerm(secondSlot(), shape, nodes);
  for (auto _ : state) {
    bool equal = left == right;
    benchmark::DoNotOptimize(equal);
  }
  reportPerNode(state, nodes);
}

constexpr std::int64_t smallest = 1'000;
constexpr std::int64_t largest = 10'000'000;

#define VESK_MODEL_BENCHMARK(operation, shape) \
  BENCHMARK_TEMPLATE(operation, shape)         \
      ->RangeMultiplier(10)                    \
      ->Range(smallest, largest)               \
      ->Unit(benchmark::kMicrosecond)

#define VESK_MODEL_BENCHMARKS_FOR(shape)                  \
  VESK_MODEL_BENCHMARK(build, shape);                     \
  VESK_MODEL_BENCHMARK(showTerm, shape);                  \
  VESK_MODEL_BENCHMARK(copyBytes, shape);                 \
  VESK_MODEL_BENCHMARK(walkTerm, shape);                  \
  VESK_MODEL_BENCHMARK(showsPrecWithContinuation, shape); \
  VESK_MODEL_BENCHMARK(compareEqual, shape);              \
  VESK_MODEL_BENCHMARK(destroy, shape)

VESK_MODEL_BENCHMARKS_FOR(Shape::bodies);
VESK_MODEL_BENCHMARKS_FOR(Shape::functions);
VESK_MODEL_BENCHMARKS_FOR(Shape::arguments);
VESK_MODEL_BENCHMARKS_FOR(Shape::balanced);
VESK_MODEL_BENCHMARK(build, Shape::shared);
VESK_MODEL_BENCHMARK(destroy, Shape::shared);
// Depths 5, 10, 15 and 20 (a node more than levels each).
BENCHMARK_TEMPLATE(showTerm, Shape::shared)->DenseRange(6, 21, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vesk::bench

BENCHMARK_MAIN();
