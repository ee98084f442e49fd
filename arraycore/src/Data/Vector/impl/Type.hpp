#pragma once
// The boxed immutable array and its class implementation.
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>
#include <Data/Vector/impl/Module.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector {

using Data::Primitive::Array;
using Data::Primitive::MutableArray;
using Data::Vector::Mutable::MVector;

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

// A fresh block of n slots, none constructed: the builder constructs every
// slot (or empties them all) before the block can be seen or released.
template <class T>
MutableArray<T> rawSlots(Int n) {
  return MutableArray<T>::relocatedRaw(MutableArray<T>(), 0, n);
}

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
  // The element's handle where it lies (not evaluated, not copied).
  static const Elem& basicUnsafeIndexRef(const V& v, Int i) {
    return Data::Vector::Mutable::detail::elementRef(v.array.index(v.offset + i));
  }
  // The window's slots as they are stored (an unwritten slot is empty).
  static const Elem* basicUnsafeSlots(const V& v) noexcept { return v.array.data() + v.offset; }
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

