#!/usr/bin/env bash
# Compile time of one source file of generated items under bdd, and of the same items under
# GoogleTest: each file is compiled with -O2, as the project builds, and timed. The compiler is
# $CXX when set (e.g. CXX=clang++-19), g++ otherwise.
#
#   bench/bdd/compile-time.sh [ITEMS]     (default 1000)
set -euo pipefail

items="${1:-1000}"
compiler="${CXX:-g++}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

{
  echo '#include <bdd/bdd.hpp>'
  echo 'const bdd::Forest& generatedTree() {'
  echo '  static const bdd::Forest tree = {bdd::describe("Generated", {'
  for ((i = 0; i < items; ++i)); do
    echo "    bdd::it(\"item $i\", [] { bdd::shouldBe(true, true); }),"
  done
  echo '  })};'
  echo '  return tree;'
  echo '}'
} >"$work/bdd_items.cpp"

{
  echo '#include <gtest/gtest.h>'
  for ((i = 0; i < items; ++i)); do
    echo "TEST(Generated, Item$i) { EXPECT_EQ(true, true); }"
  done
} >"$work/gtest_items.cpp"

# Seconds that compiling $1 takes.
compile() {
  local start end
  start=$(date +%s.%N)
  "$compiler" -std=c++20 -O2 -I"$root/bdd/include" -c "$1" -o "$1.o"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

bdd_seconds=$(compile "$work/bdd_items.cpp")
gtest_seconds=$(compile "$work/gtest_items.cpp")
printf 'compile time of %d items in one file, %s -O2\n' "$items" "$compiler"
printf '  bdd:        %8.2f s\n' "$bdd_seconds"
printf '  GoogleTest: %8.2f s\n' "$gtest_seconds"
printf '  ratio bdd / GoogleTest: %.3f\n' "$(echo "$bdd_seconds / $gtest_seconds" | bc -l)"
