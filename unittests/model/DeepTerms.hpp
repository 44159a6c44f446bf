#pragma once
// Builders of terms nested far more deeply than a call stack could follow, in the three ways a
// term nests: through the bodies of abstractions, through the arguments of applications and
// through the functions of applications. Every builder is a loop, from the inside out.

#include <cstddef>
#include <ostream>
#include <string_view>

#include "Terms.hpp"

namespace vesk::test {

enum class Nesting { throughBodies, throughArguments, throughFunctions };

inline std::string_view nestingName(Nesting nesting) {
  switch (nesting) {
    case Nesting::throughBodies:
      return "ThroughBodies";
    case Nesting::throughArguments:
      return "ThroughArguments";
    case Nesting::throughFunctions:
      return "ThroughFunctions";
  }
  return "Unknown";
}

inline void PrintTo(Nesting nesting, std::ostream* out) {
  *out << nestingName(nesting);
}

// λx. λx. ... λx. innermost, with `depth` abstractions.
inline Expr nestThroughBodies(std::size_t depth, const Expr& innermost) {
  const Name x{"x"};
  Expr term = innermost;
  for (std::size_t level = 0; level < depth; ++level) {
    term = Abstraction{{x, term}};
  }
  return term;
}

// f (f (... (f innermost))), with `depth` applications.
inline Expr nestThroughArguments(std::size_t depth, const Expr& innermost) {
  const Expr f = var("f");
  Expr term = innermost;
  for (std::size_t level = 0; level < depth; ++level) {
    term = Application{{f, term}};
  }
  return term;
}

// ((innermost a) a ... a) outermost, with `depth` applications, the last of them to
// `outermostArgument`; `depth` is at least 1.
inline Expr nestThroughFunctions(std::size_t depth, const Expr& innermost,
                                 const Expr& outermostArgument) {
  const Expr a = var("a");
  Expr term = innermost;
  for (std::size_t level = 1; level < depth; ++level) {
    term = Application{{term, a}};
  }
  return Application{{term, outermostArgument}};
}

}  // namespace vesk::test
