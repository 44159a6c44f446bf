#pragma once
// Where something stands in a source file: the item declarations, expectations and pending
// marks of a suite, as the report quotes them ("file:line:column:").
//
// A position is the file as the build names it, the line, and the column of the opening
// parenthesis of the call that took it: for `bdd::shouldBe(a, b)`, the column of its `(`, not
// that of `bdd`.
//
// Every declaration and expectation that takes its caller's position (`it`, `shouldBe`,
// `expectEqual`, `fail`, `pending`) is therefore a function object whose call operator defaults
// a std::source_location parameter to std::source_location::current(). For a call of a plain
// function, GCC names the parenthesis there but Clang names where the call expression starts
// (the `bdd` above). For a call of an object's operator(), both name the parenthesis, whether
// the call is qualified, reached through `using`, written inside a lambda or nested in another
// call; so the same source gives the same positions under either compiler. Being variables, they
// draw -Wshadow on a local of the same name wherever they are visible (inside namespace bdd, or
// after a `using`).
//
// Their call operators are inline and only forward to functions of their own, so that once
// inlined a call passes nothing of the object on. Under GCC 12 each call that does pass the
// object's address to a function out of line makes the points-to analysis of the calling function
// dearer, more than linearly: a suite's tree, one function with a call of `it` per item, took
// about seven times as long to compile at a thousand items. The operators take what they pass on
// by reference (the texts of `fail` and `pending` excepted, which they take over), so that
// inlining them copies nothing into locals of the caller: each such copy is one more store that
// GCC's value numbering walks past in that same long function, a fifth more compile time at a
// thousand items.

#include <cstdint>
#include <source_location>
#include <string>

namespace bdd {

struct SourceLocation {
  std::string file;  // as the compiler names it; relative to the project root under our build
  std::uint32_t line = 0;
  std::uint32_t column = 0;

  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// The location of a call site captured with std::source_location::current() as above.
SourceLocation locationOf(const std::source_location& where);

}  // namespace bdd
