#pragma once
// Updates, accumulations and permutations of foreign-memory arrays: the
// module's own versions. The others (the checked updates and accumulations
// with their generic fixed chains included) are the generic ones, reached
// through the module's using-directive.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {

// Element k = element is[k] of v; positions may repeat. "index out of bounds
// (i,n)" for a position outside v, with the fixed chain that ends at
// `backpermute` in this module. One allocation, of length is.
template <class T>
Vector<T> backpermute(const Vector<T>& v, const Vector<Int>& is) {
  return Generic::detail::backpermuteFrom(detail::FixedSite{"backpermute", site::backpermuteInBackpermute}, v, is);
}

}  // namespace Data::Vector::Storable
