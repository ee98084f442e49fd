#pragma once
// Conversions of boxed arrays: to and from arrays of references, and between
// immutable and mutable arrays.
#include <tuple>
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

// The array over all of a. O(1), no copy.
template <class T>
Vector<T> fromArray(Array<T> a) {
  const Int n = a.size();
  return Vector<T>{0, n, std::move(a)};
}

// An array of references holding exactly v's elements: v's storage itself
// when v covers all of it, else a fresh copy of v's window.
template <class T>
Array<T> toArray(const Vector<T>& v) {
  if (v.offset == 0 && v.length == v.array.size()) return v.array;
  return Data::Primitive::cloneArray(v.array, v.offset, v.length);
}

// (storage, offset, length): the whole shared storage, not a copy.
template <class T>
std::tuple<Array<T>, Int, Int> toArraySlice(const Vector<T>& v) {
  return {v.array, v.offset, v.length};
}

// The array (offset, length) over a; nothing is checked.
template <class T>
Vector<T> unsafeFromArraySlice(Array<T> a, Int offset, Int length) {
  return Vector<T>{offset, length, std::move(a)};
}

// The immutable array over m's storage. O(1), no copy; m must not be written
// afterwards.
template <class T>
Vector<T> unsafeFreeze(const MVector<T>& m) {
  return Data::Vector::Generic::unsafeFreeze<Vector<T>>(m);
}

// An immutable copy of m. One allocation; m stays usable.
template <class T>
Vector<T> freeze(const MVector<T>& m) {
  return Data::Vector::Generic::freeze<Vector<T>>(m);
}

// Copies v into t; "length mismatch" with copy's fixed chain unless their
// lengths are equal (nothing is copied then).
template <class T>
void copy(const MVector<T>& t, const Vector<T>& v) {
  if (t._size != v.length) [[unlikely]]
    Data::Vector::detail::failCopyLength();
  Data::Vector::Generic::unsafeCopy(t, v);
}

}  // namespace Data::Vector
