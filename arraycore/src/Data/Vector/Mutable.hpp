#pragma once
// Boxed mutable arrays: a window (offset, size) onto a block of deferred
// element handles shared by every array cut from it.
//
// Fresh slots hold the uninitialised element: reading one gives a handle
// whose use raises the one shared error; storing, reading or copying it never
// fails. Elements are stored, copied and returned as handles, never evaluated.
//
// The operations of this module check with fixed call-site chains: none takes
// its caller's chain. Generic mutable operations reach this family through the
// using-directive at the end (qualified lookup finds this module's own version
// first).
#include <arraycore_export.h>

#include <exception>
#include <string_view>
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Mutable {

using Data::Primitive::MutableArray;
using Platform::Int;
using Platform::Lazy;

inline constexpr std::string_view moduleName = "Data.Vector.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Mutable";

namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// `error`, raised by every use of the uninitialised element.
inline constexpr SrcLoc errorInUninitialised{packageId, moduleName, sourceFile, 215, 17, 215, 22};
// `new`, the bottom of new's fixed chain.
inline constexpr SrcLoc newInNew{packageId, moduleName, sourceFile, 322, 7, 322, 12};
}  // namespace site

// The one error that every use of the uninitialised element raises; made on
// first use.
ARRAYCORE_API const std::exception_ptr& uninitialisedError();

// The uninitialised element: a handle whose every use raises
// uninitialisedError(). Shared by all element types.
template <class T>
Lazy<T> uninitialised() {
  return Lazy<T>::failure(uninitialisedError());
}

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
    return uninitialised<T>();
  return slot;
}

[[noreturn]] ARRAYCORE_API void failNew(Int n);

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
  // v stays as it was.
  static MV basicUnsafeGrow(const MV& v, Int by) {
    const Int n = Platform::wrapAdd(v._size, by);
    return MV{0, n, Data::Primitive::MutableArray<T>::grownFrom(v._array, v._offset, v._size, n)};
  }
};

namespace Data::Vector::Mutable {

// Whether a and b share storage and overlap (as basicOverlaps).
template <class T>
bool overlaps(const MVector<T>& a, const MVector<T>& b) noexcept {
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicOverlaps(a, b);
}

// n fresh slots, each the uninitialised element; "negative length n" for
// n < 0 with new's fixed chain. One allocation.
template <class T>
MVector<T> new_(Int n) {
  if (n < 0) [[unlikely]]
    detail::failNew(n);
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicUnsafeNew(n);
}

// new_ without the check; n must not be negative.
template <class T>
MVector<T> unsafeNew(Int n) {
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicUnsafeNew(n);
}

// Every generic mutable operation, for the operations this module does not
// define itself.
using namespace Data::Vector::Generic::Mutable;

}  // namespace Data::Vector::Mutable
