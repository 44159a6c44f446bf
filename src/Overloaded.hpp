#pragma once
// An overload set built from lambdas, for std::visit over the alternatives of a variant.

namespace vesk::detail {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace vesk::detail
