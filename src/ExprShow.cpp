#include "ExprShow.hpp"

#include <string_view>
#include <vector>

#include "Overloaded.hpp"
#include "Prefetch.hpp"

namespace vesk {
namespace {

constexpr std::string_view lambda = "\xCE\xBB";  // "λ", U+03BB, in UTF-8

// Writes the term front to back. A body or a function is rendered in place, as the next step of
// the loop; an argument, which is written after its function, waits on an explicit stack (on the
// heap, so that no depth of nesting can exhaust the call stack). Each waiting argument is
// preceded by the blank of its application. The stack holds the arguments' nodes themselves
// (prefetched as they are set aside), so taking one up does not go back through its
// application, which in a large term is long out of the cache.
void appendRendering(std::string& out, const Expr& root) {
  std::vector<const Expr::Alternative*> waitingArguments;
  const Expr::Alternative* current = &root.alternative();
  while (current != nullptr) {
    current = std::visit(detail::Overloaded{
                             [&](const Variable& variable) -> const Expr::Alternative* {
                               out += variable.name.utf8();
                               if (waitingArguments.empty()) {
                                 return nullptr;
                               }
                               const Expr::Alternative* argument = waitingArguments.back();
                               waitingArguments.pop_back();
                               out += ' ';
                               return argument;
                             },
                             [&](const Abstraction& abstraction) -> const Expr::Alternative* {
                               out += lambda;
                               out += abstraction.boundName().utf8();
                               out += ". ";
                               return &abstraction.body().alternative();
                             },
                             [&](const Application& application) -> const Expr::Alternative* {
                               const Expr::Alternative* argument =
                                   &application.argument().alternative();
                               detail::prefetchForReading(argument);
                               waitingArguments.push_back(argument);
                               return &application.function().alternative();
                             },
                         },
                         *current);
  }
}

}  // namespace

void appendShowsPrec(std::string& out, std::int64_t /*precedence*/, const Expr& expr) {
  appendRendering(out, expr);
}

}  // namespace vesk
