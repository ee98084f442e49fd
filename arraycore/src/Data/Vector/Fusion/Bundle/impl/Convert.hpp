#pragma once
// Pure bundles of the elements of one array or of several, one block-copy
// chunk per array.
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// The elements of v; one chunk copying the whole of v, v as the source
// array, Exact length.
template <class V>
auto fromVector(const V& v) {
  return Monadic::fromVector<Id>(v);
}

// The elements of a list of arrays of type V in order; one block-copy chunk
// per array; Exact of the total length.
template <class V, class Range>
auto fromVectors(const Range& arrays) {
  return Monadic::fromVectors<Id, V>(arrays);
}

}  // namespace Data::Vector::Fusion::Bundle
