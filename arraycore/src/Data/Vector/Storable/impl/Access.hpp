#pragma once
// Length, indexing and slicing of foreign-memory arrays. O(1); slices share
// the block. The checked operations below report fixed chains that end in
// this module; head, last, headM, lastM, init and tail report the generic
// fixed chains; the rest are the generic ones.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable {

// Element i (operator !); "index out of bounds (i,n)" unless 0 <= i < n, with
// the fixed chain that ends at `!` in this module.
template <class T>
T at(const Vector<T>& v, Int i) {
  return Generic::detail::indexFrom(detail::FixedSite{"!", site::indexInAt}, Generic::site::checkIndexInIndex, v, i);
}

// The context C's action giving element i; the index is checked when indexM
// is applied, with the fixed chain that ends at `indexM` in this module.
template <class C, class T>
auto indexM(const Vector<T>& v, Int i) -> typename C::template M<T> {
  return C::pure(
      Generic::detail::indexFrom(detail::FixedSite{"indexM", site::indexMInIndexM}, Generic::site::checkIndexInIndexM, v, i));
}

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n, with the fixed chain that ends at `slice` in this module.
template <class T>
Vector<T> slice(Int i, Int m, const Vector<T>& v) {
  return Generic::detail::sliceFrom(detail::FixedSite{"slice", site::sliceInSlice}, i, m, v);
}

}  // namespace Data::Vector::Storable
