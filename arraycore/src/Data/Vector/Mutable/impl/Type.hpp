#pragma once
// The boxed mutable array and its class implementation: a window (offset,
// size) onto a block of deferred element handles shared by every array cut
// from it. Fresh slots hold the uninitialised element.
#include <new>
#include <type_traits>
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Mutable/impl/Module.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Mutable {

using Data::Primitive::MutableArray;

// The boxed mutable array: element i is slot _offset + i of _array.
// Invariants (kept by every builder, checked by none): 0 <= _offset,
// 0 <= _size, _offset + _size <= _array.size().
template <class T>
struct MVector {
  Int _offset = 0;
  Int _size = 0;
  MutableArray<T> _array;
};

namespace detail {

// A slot as an element: an unwritten slot is the uninitialised element.
template <class T>
Lazy<T> element(const Lazy<T>& slot) {
  if (slot.empty()) [[unlikely]]
    return Data::Vector::Mutable::uninitialised<T>();
  return slot;
}

// Writes x into a slot of a fresh array that nothing has written yet: an
// empty handle releases nothing, so x is made in its place (no swap through
// a temporary, which would keep a loop's running value in memory).
template <class T, class X>
void writeFresh(Lazy<T>* slot, X&& x) noexcept(std::is_nothrow_constructible_v<Lazy<T>, X&&>) {
  ::new (static_cast<void*>(slot)) Lazy<T>(std::forward<X>(x));
}

// A slot as an element, by reference: the slot itself, or for an unwritten
// slot one uninitialised element shared by every such read of T.
template <class T>
[[gnu::noinline]] const Lazy<T>& unwrittenElement() {
  static const Lazy<T> unwritten = Data::Vector::Mutable::uninitialised<T>();
  return unwritten;
}
template <class T>
inline const Lazy<T>& elementRef(const Lazy<T>& slot) {
  if (slot.empty()) [[unlikely]]
    return Data::Vector::Mutable::detail::unwrittenElement<T>();
  return slot;
}

}  // namespace detail

}  // namespace Data::Vector::Mutable

// The boxed array's implementation of the mutable-array class: every slot is
// its own, none of the class defaults is used.
template <class T>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Mutable::MVector<T>> {
  using MV = Data::Vector::Mutable::MVector<T>;
  using Elem = Platform::Lazy<T>;
  template <class U>
  using Rebind = Data::Vector::Mutable::MVector<U>;

  static Int basicLength(const MV& v) noexcept { return v._size; }

  static MV basicUnsafeSlice(Int j, Int m, const MV& v) { return MV{v._offset + j, m, v._array}; }

  // Same storage, and either offset inside the other's range: two empty
  // arrays never overlap, an empty one inside a non-empty one does.
  static bool basicOverlaps(const MV& a, const MV& b) noexcept {
    if (!sameMutableArray(a._array, b._array)) return false;
    const auto within = [](Int x, Int lo, Int n) { return x >= lo && x - lo < n; };
    return within(a._offset, b._offset, b._size) || within(b._offset, a._offset, a._size);
  }

  // n fresh slots, each the uninitialised element. One allocation.
  static MV basicUnsafeNew(Int n) { return MV{0, n, Data::Primitive::MutableArray<T>::newArray(n)}; }

  static void basicInitialize(const MV&) noexcept {}

  // n fresh slots, each the one handle x (not evaluated).
  static MV basicUnsafeReplicate(Int n, const Elem& x) {
    return MV{0, n, Data::Primitive::MutableArray<T>::newArray(n, x)};
  }

  static Elem basicUnsafeRead(const MV& v, Int i) {
    return Data::Vector::Mutable::detail::element(v._array.read(v._offset + i));
  }

  static void basicUnsafeWrite(const MV& v, Int i, Elem x) { v._array.write(v._offset + i, std::move(x)); }

  // The slot of element i of a fresh array that nothing has written yet: it
  // holds an empty handle, which releases nothing, so a builder may make its
  // element right there.
  static Elem* basicUnsafeFreshSlot(const MV& v, Int i) noexcept { return v._array.data() + v._offset + i; }

  // Every slot back to the uninitialised element, so the array no longer
  // keeps its old elements alive.
  static void basicClear(const MV& v) noexcept {
    Elem* s = v._array.data() + v._offset;
    for (Int i = 0; i < v._size; ++i) s[i] = Elem();
  }

  // Every slot the one handle x.
  static void basicSet(const MV& v, const Elem& x) {
    Elem* s = v._array.data() + v._offset;
    for (Int i = 0; i < v._size; ++i) s[i] = x;
  }

  // t's size handles from s; the two do not overlap.
  static void basicUnsafeCopy(const MV& t, const MV& s) noexcept {
    Data::Primitive::copyMutableArray(t._array, t._offset, s._array, s._offset, t._size);
  }

  // t's size handles from s, correct also when the two overlap: the result is
  // what s held before the move.
  static void basicUnsafeMove(const MV& t, const MV& s) noexcept {
    Data::Primitive::copyMutableArray(t._array, t._offset, s._array, s._offset, t._size);
  }

  // A fresh array of size + by slots: v's elements, then uninitialised ones.
  // v stays as it was. A negative `by` (only the unchecked grow lets one
  // through) keeps the elements that fit rather than copying past the new
  // array.
  static MV basicUnsafeGrow(const MV& v, Int by) {
    const Int n = Platform::wrapAdd(v._size, by);
    const Int kept = v._size < n ? v._size : n;
    return MV{0, n, Data::Primitive::MutableArray<T>::grownFrom(v._array, v._offset, kept, n)};
  }
};
