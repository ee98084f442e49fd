#pragma once
// Conversions of primitive arrays: reading an array as another element type of the same size,
// and passing between Vector and MVector, sharing the storage (unsafe forms)
// or copying it (one allocation, one block copy). thaw, unsafeThaw,
// unsafeCopy and toList are the generic ones.
#include <source_location>
#include <type_traits>

#include <Data/Primitive/Types.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive/impl/Type.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Primitive {

namespace detail {
template <class O, class U, class T>
Vector<U> castFrom(const O& origin, const Vector<T>& v) {
  if (Prim<T>::sizeOf != Prim<U>::sizeOf) [[unlikely]]
    Data::Vector::Primitive::Mutable::detail::failElementSize(origin.get(), site::errorInUnsafeCast);
  return Vector<U>(v.offset(), v.length(), v.byteArray());
}
}  // namespace detail

// v read as an array of U: the same offset, length and byte array (nothing is
// rescaled). "Element size mismatch" unless the element sizes agree; the
// test is made in the unsafe form too.
template <class U, class T>
Vector<U> unsafeCast(const CallStack& chain, const Vector<T>& v) {
  return detail::castFrom<Generic::detail::GivenChain, U>(Generic::detail::GivenChain{chain}, v);
}
template <class U, class T>
Vector<U> unsafeCast(const Vector<T>& v, std::source_location where = std::source_location::current()) {
  return detail::castFrom<Generic::detail::CallerLocation, U>(Generic::detail::CallerLocation{"unsafeCast", where}, v);
}

// v read as an array of U, an element type of the same size: the same offset,
// length and byte array. O(1), no check.
template <class U, class T>
Vector<U> unsafeCoerceVector(const Vector<T>& v) {
  static_assert(Prim<U>::sizeOf == Prim<T>::sizeOf, "unsafeCoerceVector keeps the layout: the element sizes must agree");
  return Vector<U>(v.offset(), v.length(), v.byteArray());
}

// The immutable array over mv's storage. O(1), no copy; mv must not be
// written afterwards.
template <class T>
Vector<T> unsafeFreeze(const MVector<T>& mv) {
  return Generic::unsafeFreeze<Vector<T>>(mv);
}

// An immutable copy of mv at offset 0 of storage of its own.
template <class T>
Vector<T> freeze(const MVector<T>& mv) {
  return Generic::freeze<Vector<T>>(mv);
}

// Copies source into target as one block; "length mismatch" unless the
// lengths are equal, with the fixed chain that ends at `copy` in this module.
template <class T>
void copy(const MVector<T>& target, const Vector<T>& source) {
  Generic::detail::copyFrom(detail::FixedSite{"copy", site::copyInCopy}, target, source);
}

}  // namespace Data::Vector::Primitive
