#pragma once
// Updates, accumulations and permutations of primitive arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive/impl/Type.hpp>

namespace Data::Vector::Primitive {

// Element k = element is[k] of v; positions may repeat. "index out of bounds
// (i,n)" for a position outside v, with the fixed chain that ends at
// `backpermute` in this module. One allocation, of length is.
template <class T>
Vector<T> backpermute(const Vector<T>& v, const Vector<Int>& is) {
  return Generic::detail::backpermuteFrom(detail::FixedSite{"backpermute", site::backpermuteInBackpermute}, v, is);
}

}  // namespace Data::Vector::Primitive
