#pragma once
// Where pure bundles meet arrays: the elements of one array or of several,
// one block-copy chunk per array; a bundle re-typed for another array type;
// and nested content flattened.
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// The elements of v; one chunk copying the whole of v, v as the source
// array, Exact length.
template <class V>
auto fromVector(const V& v) {
  return Monadic::fromVector<Id>(v);
}

// The same elements and hint as a bundle of array type V2: one-element chunks
// and no source array.
template <class V2, PureBundle B>
auto reVector(const B& b) {
  return Monadic::reVector<V2>(b);
}

// The elements of a list of arrays of type V in order; one block-copy chunk
// per array; Exact of the total length.
template <class V, class Range>
auto fromVectors(const Range& arrays) {
  return Monadic::fromVectors<Id, V>(arrays);
}

// The elements of every array that b yields, in turn; one block-copy chunk
// per array; Unknown.
template <PureBundle B>
auto concatVectors(const B& b) {
  return Monadic::concatVectors(b);
}

// Every element that the inner machine istep gives from the seed mk x, for
// each element x of b in turn; the caller's hint sz, taken on trust.
template <class Mk, class IStep, PureBundle B>
auto flatten(Mk mk, IStep istep, Size::Size sz, const B& b) {
  return Monadic::flatten(std::move(mk), std::move(istep), std::move(sz), b);
}

}  // namespace Data::Vector::Fusion::Bundle
