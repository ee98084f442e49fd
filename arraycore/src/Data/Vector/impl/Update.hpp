#pragma once
// Bulk updates and permutations of boxed arrays: the results own fresh
// storage and the source is never changed. The updates, accumulations,
// reverse and modify are the generic ones (elements stored as deferred
// applications, computed at most once, when used); backpermute reports its
// own fixed chain.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

// Element p = element is[p] of v, not evaluated; "index out of bounds (i,n)"
// for a position outside v, with backpermute's fixed chain.
template <class T, class I>
Vector<T> backpermute(const Vector<T>& v, const Vector<I>& is) {
  return Data::Vector::Generic::backpermute(Data::Vector::detail::backpermuteChain(), v, is);
}

}  // namespace Data::Vector
