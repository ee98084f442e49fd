#pragma once
// Length, indexing and slicing of boxed arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

// Element i (operator !), not evaluated until used; "index out of bounds
// (i,n)" unless 0 <= i < n.
template <class T>
Lazy<T> at(const Vector<T>& v, Int i) {
  return Data::Vector::Generic::detail::indexFrom(Data::Vector::Internal::FixedSite{"!", Data::Vector::site::indexInAt},
                                    Data::Vector::Generic::site::checkIndexInIndex, v, i);
}

// The context C's action giving element i, unevaluated; the index is checked
// when indexM is applied.
template <class C, class T>
auto indexM(const Vector<T>& v, Int i) {
  return C::pure(Data::Vector::Generic::detail::indexFrom(Data::Vector::Internal::FixedSite{"indexM", Data::Vector::site::indexMInIndexM},
                                            Data::Vector::Generic::site::checkIndexInIndexM, v, i));
}

// The m elements from i, sharing v's storage; "invalid slice (i,m,n)" unless
// 0 <= i, 0 <= m and i + m <= n.
template <class T>
Vector<T> slice(Int i, Int m, const Vector<T>& v) {
  return Data::Vector::Generic::detail::sliceFrom(Data::Vector::Internal::FixedSite{"slice", Data::Vector::site::sliceInSlice}, i, m, v);
}

}  // namespace Data::Vector
