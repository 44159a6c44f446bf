#pragma once
// An overload set built from lambdas, for std::visit over the alternatives of a variant.

namespace vesk::detail {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for Clang 16, which deduces no template arguments of an aggregate by itself.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace vesk::detail
