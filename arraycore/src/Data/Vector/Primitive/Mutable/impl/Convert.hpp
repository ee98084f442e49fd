#pragma once
// Conversions of primitive mutable arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <source_location>

#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>
#include <Platform/CallStack.hpp>

namespace Data::Vector::Primitive::Mutable {

namespace detail {
template <class U, class O, class T>
MVector<U> castFrom(const O& origin, const MVector<T>& v) {
  if (Prim<T>::sizeOf != Prim<U>::sizeOf) [[unlikely]]
    Data::Vector::Primitive::Mutable::detail::failElementSize(origin.get(), site::errorInUnsafeCast);
  return MVector<U>(v.offset(), v.length(), v.byteArray());
}
}  // namespace detail

// v as an array of U: the same offset, length and byte array (O(1), no
// copy; writes through either are seen through both). "Element size
// mismatch", with `error` pushed on the caller's chain, unless the element
// sizes agree; the test is made for an empty array too.
template <class U, class T>
MVector<U> unsafeCast(const Platform::CallStack& chain, const MVector<T>& v) {
  return detail::castFrom<U>(Data::Vector::Internal::GivenChain{chain}, v);
}
template <class U, class T>
MVector<U> unsafeCast(const MVector<T>& v, std::source_location where = std::source_location::current()) {
  return detail::castFrom<U>(Data::Vector::Internal::CallerLocation{"unsafeCast", where}, v);
}

// v as an array of U, a type of the same representation. O(1); the sizes
// are compared when it compiles, nothing at run time.
template <class U, class T>
MVector<U> unsafeCoerceMVector(const MVector<T>& v) {
  static_assert(Prim<U>::sizeOf == Prim<T>::sizeOf, "unsafeCoerceMVector keeps the layout: the element sizes must agree");
  return MVector<U>(v.offset(), v.length(), v.byteArray());
}

}  // namespace Data::Vector::Primitive::Mutable
