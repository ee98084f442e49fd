#pragma once
// Conversions of boxed mutable arrays: to and from the arrays of references
// of the primitive layer. Both copy, so the two never share storage.
#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {

// A fresh array holding all slots of a. One allocation.
template <class T>
MVector<T> fromMutableArray(const MutableArray<T>& a) {
  const Int n = a.size();
  return MVector<T>{0, n, Data::Primitive::cloneMutableArray(a, 0, n)};
}

// A fresh array of references holding exactly v's elements. One allocation.
template <class T>
MutableArray<T> toMutableArray(const MVector<T>& v) {
  return Data::Primitive::cloneMutableArray(v._array, v._offset, v._size);
}

}  // namespace Data::Vector::Mutable
