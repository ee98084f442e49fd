#pragma once
// Pure bundles of the elements of one array or of several, one block-copy
// chunk per array.
#include <ranges>
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// The elements of v; one chunk copying the whole of v, v as the source
// array, Exact length.
template <class V>
auto fromVector(const V& v) {
  return Monadic::fromVector<Id>(v);
}

// The elements of a list of arrays of type V in order, read array by array
// as the bundle is stepped; one block-copy chunk per array; Exact of the
// total length.
template <class V, std::ranges::input_range R>
auto fromVectors(R&& arrays) {
  return Monadic::fromVectors<Id, V>(std::forward<R>(arrays));
}

}  // namespace Data::Vector::Fusion::Bundle
