#!/usr/bin/env bash
# Compile time of one source file of generated items under bdd, and of the same items under
# GoogleTest, for each number of items given (default 1000 and 4000): each file is compiled with
# -O2, as the project builds, and timed. The compiler is $CXX when set (e.g. CXX=clang++-19),
# g++ otherwise.
#
# --vs ROOT compiles the same bdd file against the framework's headers of another checkout of
# the project too (the main branch, say), in turn with this one's, so that both are measured
# side by side in one run. --runs N compiles every file N times (default 1) and reports the
# median.
#
#   bench/bdd/compile-time.sh [--vs ROOT] [--runs N] [ITEMS ...]
set -euo pipefail

usage() {
  echo "usage: $0 [--vs ROOT] [--runs N] [ITEMS ...]" >&2
  exit 2
}

root="$(cd "$(dirname "$0")/../.." && pwd)"
other=""
runs=1
counts=()
while (($#)); do
  case "$1" in
    --vs)
      (($# >= 2)) || usage
      other="$(cd "$2" && pwd)"
      [[ -d "$other/bdd/include/bdd" ]] || {
        echo "$0: $2 holds no bdd/include/bdd" >&2
        exit 2
      }
      shift 2
      ;;
    --runs)
      (($# >= 2)) && [[ "$2" =~ ^[1-9][0-9]*$ ]] || usage
      runs="$2"
      shift 2
      ;;
    -*) usage ;;
    *)
      [[ "$1" =~ ^[1-9][0-9]*$ ]] || usage
      counts+=("$1")
      shift
      ;;
  esac
done
((${#counts[@]})) || counts=(1000 4000)

compiler="${CXX:-g++}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The same text for every checkout: items in one group, as a suite writes them.
generate() {
  local items="$1"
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
  } >"$work/bdd_$items.cpp"
  {
    echo '#include <gtest/gtest.h>'
    for ((i = 0; i < items; ++i)); do
      echo "TEST(Generated, Item$i) { EXPECT_EQ(true, true); }"
    done
  } >"$work/gtest_$items.cpp"
}

# Seconds that compiling $1 against the headers under $2 takes.
compile() {
  local start end
  start=$(date +%s.%N)
  "$compiler" -std=c++20 -O2 -I"$2/bdd/include" -c "$1" -o "$work/out.o"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A times
for items in "${counts[@]}"; do
  generate "$items"
done
# Run by run, the compilers take turns, so that a change in the machine's speed touches all.
for ((run = 0; run < runs; ++run)); do
  for items in "${counts[@]}"; do
    times[bdd,$items]+=" $(compile "$work/bdd_$items.cpp" "$root")"
    if [[ -n "$other" ]]; then
      times[vs,$items]+=" $(compile "$work/bdd_$items.cpp" "$other")"
    fi
    times[gtest,$items]+=" $(compile "$work/gtest_$items.cpp" "$root")"
  done
done

ratio() { echo "$1 / $2" | bc -l; }

printf 'compile time of one file of generated items, %s -O2, seconds (median of %d)\n' \
  "$compiler" "$runs"
[[ -z "$other" ]] || printf '  vs: %s\n' "$other"
if [[ -n "$other" ]]; then
  printf '%8s %10s %10s %11s %8s %15s\n' items bdd 'bdd (vs)' GoogleTest bdd/vs bdd/GoogleTest
else
  printf '%8s %10s %11s %15s\n' items bdd GoogleTest bdd/GoogleTest
fi
declare -A median_of
for items in "${counts[@]}"; do
  for kind in bdd vs gtest; do
    [[ -n "${times[$kind,$items]:-}" ]] && median_of[$kind,$items]=$(median ${times[$kind,$items]})
  done
  bdd_s=${median_of[bdd,$items]}
  gtest_s=${median_of[gtest,$items]}
  if [[ -n "$other" ]]; then
    vs_s=${median_of[vs,$items]}
    printf '%8d %10.2f %10.2f %11.2f %8.3f %15.3f\n' "$items" "$bdd_s" "$vs_s" "$gtest_s" \
      "$(ratio "$bdd_s" "$vs_s")" "$(ratio "$bdd_s" "$gtest_s")"
  else
    printf '%8d %10.2f %11.2f %15.3f\n' "$items" "$bdd_s" "$gtest_s" "$(ratio "$bdd_s" "$gtest_s")"
  fi
done
if ((${#counts[@]} > 1)); then
  first=${counts[0]}
  last=${counts[${#counts[@]} - 1]}
  printf 'growth from %d to %d items (%.1f times the items):' "$first" "$last" \
    "$(ratio "$last" "$first")"
  printf ' bdd %.2f' "$(ratio "${median_of[bdd,$last]}" "${median_of[bdd,$first]}")"
  [[ -z "$other" ]] ||
    printf ', bdd (vs) %.2f' "$(ratio "${median_of[vs,$last]}" "${median_of[vs,$first]}")"
  printf ', GoogleTest %.2f\n' "$(ratio "${median_of[gtest,$last]}" "${median_of[gtest,$first]}")"
fi
