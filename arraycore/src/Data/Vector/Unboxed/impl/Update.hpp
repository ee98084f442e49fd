#pragma once
// Updates, accumulations and permutations of unboxed arrays: backpermute is
// the module's own (its chain ends here); the others are the generic ones,
// which read an Int index array straight from its storage.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {

// Element k = element is[k] of v; positions may repeat. "index out of bounds
// (i,n)" for a position outside v, with the fixed chain that ends at
// `backpermute` in this module. One allocation, of length is.
template <class T>
Vector<T> backpermute(const Vector<T>& v, const Vector<Int>& is) {
  return Generic::detail::backpermuteFrom(
      Data::Vector::Internal::FixedSite{"backpermute", site::backpermuteInBackpermute}, v, is);
}

}  // namespace Data::Vector::Unboxed
