#pragma once
// The right fold under the name that builds lists. (The other searches and
// folds of a pure bundle are the bundle layer's, taken at Id.)
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// The right fold c x rest of the elements, ending in n.
template <class Cons, class Nil, PureBundle B>
auto toListFB(Cons c, Nil n, const B& b) {
  return Monadic::foldr(std::move(c), std::move(n), b);
}

}  // namespace Data::Vector::Fusion::Bundle
