#pragma once
// The boxed immutable array, its class implementation and its conversions to
// and from arrays of references and mutable arrays.
#include <arraycore_export.h>

#include <string_view>
#include <tuple>
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector {

using Data::Primitive::Array;
using Data::Primitive::MutableArray;
using Data::Vector::Mutable::MVector;
using Platform::Int;
using Platform::Lazy;

inline constexpr std::string_view moduleName = "Data.Vector";
inline constexpr std::string_view sourceFile = "src/Data/Vector";

namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// `copy`, the bottom of copy's fixed chain.
inline constexpr SrcLoc copyInCopy{packageId, moduleName, sourceFile, 2246, 8, 2246, 14};
// `backpermute`, the bottom of backpermute's fixed chain.
inline constexpr SrcLoc backpermuteInBackpermute{packageId, moduleName, sourceFile, 1058, 15, 1058, 28};
}  // namespace site

// The boxed immutable array: element i is slot offset + i of array. The
// field order (offset, length, array) is an interface: other libraries build
// records with it and read the three fields directly, element i through
// array.index(offset + i). Invariants (kept by every builder, checked by
// none): 0 <= offset, 0 <= length, offset + length <= array.size(); slots
// outside the window may hold anything, the uninitialised element included.
template <class T>
struct Vector {
  Int offset = 0;
  Int length = 0;
  Array<T> array;
};

namespace detail {
[[noreturn]] ARRAYCORE_API void failCopyLength();
}  // namespace detail

}  // namespace Data::Vector

// The boxed array's implementation of the immutable-array class: every slot
// is its own.
template <class T>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Vector<T>> {
  using V = Data::Vector::Vector<T>;
  using Mutable = Data::Vector::Mutable::MVector<T>;
  using Elem = Platform::Lazy<T>;
  template <class U>
  using Rebind = Data::Vector::Vector<U>;

  // O(1), no copy; m must not be written afterwards.
  static V basicUnsafeFreeze(const Mutable& m) { return V{m._offset, m._size, unsafeFreezeArray(m._array)}; }
  // O(1), no copy; writes show in every array over the same storage.
  static Mutable basicUnsafeThaw(const V& v) { return Mutable{v.offset, v.length, unsafeThawArray(v.array)}; }
  static Int basicLength(const V& v) noexcept { return v.length; }
  static V basicUnsafeSlice(Int j, Int m, const V& v) { return V{v.offset + j, m, v.array}; }
  // The element's handle, not evaluated.
  static Data::Stream::Monadic::Box<Elem> basicUnsafeIndexM(const V& v, Int i) {
    return {Data::Vector::Mutable::detail::element(v.array.index(v.offset + i))};
  }
  // t's size handles from v's storage.
  static void basicUnsafeCopy(const Mutable& t, const V& v) noexcept {
    Data::Primitive::copyArray(t._array, t._offset, v.array, v.offset, t._size);
  }
  // b; x is not evaluated.
  template <class E, class B>
  static B&& elemseq(const E&, B&& b) noexcept {
    return std::forward<B>(b);
  }
};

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
  return cloneArray(v.array, v.offset, v.length);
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
    detail::failCopyLength();
  Data::Vector::Generic::unsafeCopy(t, v);
}

}  // namespace Data::Vector
