#pragma once
// The foreign-memory mutable array and its class implementation: a length
// and a foreign pointer into pinned, aligned memory whose address can be
// handed to code that works on raw addresses.
//
// An array is (length, address of element 0, owner). There is no offset:
// element i lies at address + i * sizeOf, and a slice is a new array value
// with the address moved and the same owner. Every array cut from the same
// memory sees every write to it.
//
// Allocation of n elements, after the checks of the allocation errors
// (impl/Module.hpp): one pinned block of n * sizeOf bytes (also 0) aligned to
// the element's alignment, not initialised; its owner has no release action.
//
// A caller's memory wrapped as an array keeps the owner its maker gave it,
// release action included; the family never adds, runs or removes one.
#include <cstdint>
#include <cstring>
#include <utility>

#include <Data/Primitive/MemOps.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Storable/Mutable/impl/Module.hpp>
#include <Foreign/ForeignPtr.hpp>
#include <Foreign/Ptr.hpp>
#include <Foreign/Storable.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable::Mutable {

using Foreign::ForeignPtr;
using Foreign::Ptr;

// The mutable array: length, address of element 0, owner.
template <class T>
struct MVector {
  static_assert(Foreign::IsStorable<T>, "a foreign-memory array needs an element layout: specialise Foreign::Storable");
  Int length = 0;
  Ptr<T> ptr;
  Foreign::Owner owner;
};

namespace detail {

template <class T>
inline constexpr Int sizeOf = Foreign::sizeOf<T>();

// Byte counts of arrays the family built never overflow: the allocation
// bounds them.
template <class T>
constexpr Int bytesOf(Int n) noexcept {
  return Platform::wrapMul(n, sizeOf<T>);
}

// The address of element i of the memory at p.
template <class T>
Ptr<T> elemPtr(Ptr<T> p, Int i) noexcept {
  return p.plusPtr(bytesOf<T>(i));
}

// The allocation rule. The limit divides by the size raised to 1 (a size-0
// type gets the whole Int range), the byte count multiplies by the size itself.
template <class T>
MVector<T> allocate(Int n) {
  constexpr Int s = sizeOf<T>;
  static_assert(s >= 0, "an element layout has a size of 0 or more");
  static_assert(Foreign::alignment<T>() > 0 && (Foreign::alignment<T>() & (Foreign::alignment<T>() - 1)) == 0,
                "an element layout's alignment is a power of two");
  if (n < 0) [[unlikely]]
    Data::Vector::Storable::Mutable::errorNegativeLength(n);
  if (n > Platform::maxInt / (s > 1 ? s : 1)) [[unlikely]]
    Data::Vector::Storable::Mutable::errorLengthTooLarge(n);
  auto fp = Foreign::mallocPlainForeignPtrAlignedBytes<T>(n * s, Foreign::alignment<T>());
  return MVector<T>{n, fp.ptr, std::move(fp.owner)};
}

// The length of n Ts read as Us: floor(n * sizeOf T / sizeOf U), the product
// wrapping; a U of size 0 raises the division-by-zero error, and the one
// quotient past Int (the smallest byte count over a size of -1) the
// arithmetic-overflow error.
template <class U, class T>
Int castLength(Int n) {
  constexpr Int sb = sizeOf<U>;
  if constexpr (sb == 0) {
    Platform::divideByZero();
  } else {
    const Int c = Platform::wrapMul(n, sizeOf<T>);
    if constexpr (sb == -1) {
      if (c == Platform::minInt) [[unlikely]]
        Platform::arithmeticOverflow();
    }
    const Int q = c / sb;
    // C++ truncates; the floor is one below when the signs differ.
    return (c % sb != 0 && (c < 0) != (sb < 0)) ? q - 1 : q;
  }
}

// One block copy of the bytes of n elements (nothing for none, so an empty
// array over a null address is never handed to memcpy).
template <class T>
void copyElems(Ptr<T> to, Ptr<T> from, Int n) noexcept {
  if (const Int b = bytesOf<T>(n); b > 0) std::memcpy(to.bytes(), from.bytes(), static_cast<std::size_t>(b));
}
template <class T>
void moveElems(Ptr<T> to, Ptr<T> from, Int n) noexcept {
  if (const Int b = bytesOf<T>(n); b > 0) std::memmove(to.bytes(), from.bytes(), static_cast<std::size_t>(b));
}

// x written at p, then its bytes read back as one word W and repeated n - 1
// times behind it.
template <class W, class T>
void setWords(Ptr<T> p, Int n, const T& x) {
  static_assert(static_cast<Int>(sizeof(W)) == sizeOf<T>, "the fill word has the element's size");
  if (n <= 0) return;
  Foreign::pokeElemOff(p, 0, x);
  W w;
  std::memcpy(&w, p.bytes(), sizeof(W));
  Data::Primitive::memsetWord(p.bytes() + sizeof(W), 0, n - 1, w);
}

// The fill of basicSet and basicUnsafeReplicate: one word fill for element
// sizes 1, 2, 4 and 8; otherwise x written once and the filled prefix doubled
// by block copies (for 5 elements: 0 to 1, 0-1 to 2-3, 0 to 4).
template <class T>
void fill(const MVector<T>& v, const T& x) {
  constexpr Int s = sizeOf<T>;
  const Int n = v.length;
  if (n <= 0) return;
  if constexpr (s == 1 || s == 2 || s == 4 || s == 8) {
    setWords<typename Data::Primitive::WordOf<static_cast<std::size_t>(s)>::type>(v.ptr, n, x);
  } else {
    Foreign::pokeElemOff(v.ptr, 0, x);
    Int k = 1;
    if (n > 2) {
      copyElems(elemPtr(v.ptr, 1), v.ptr, 1);
      k = 2;
      while (k < n - k) {  // 2k < n, without forming 2k
        copyElems(elemPtr(v.ptr, k), v.ptr, k);
        k *= 2;
      }
    }
    copyElems(elemPtr(v.ptr, k), v.ptr, n - k);
  }
}

}  // namespace detail

}  // namespace Data::Vector::Storable::Mutable

// The mutable-array class for foreign-memory arrays. All thirteen slots are the
// family's own; none checks anything.
template <class T>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Storable::Mutable::MVector<T>>
    : MVectorDefaults<Data::Vector::Storable::Mutable::MVector<T>,
                      MVectorImpl<Data::Vector::Storable::Mutable::MVector<T>>> {
  using MV = Data::Vector::Storable::Mutable::MVector<T>;
  using Elem = T;
  template <class U>
  using Rebind = Data::Vector::Storable::Mutable::MVector<U>;

  static Int basicLength(const MV& v) noexcept { return v.length; }
  // Address + i * sizeOf, same owner. O(1).
  static MV basicUnsafeSlice(Int i, Int m, const MV& v) {
    return MV{m, Data::Vector::Storable::Mutable::detail::elemPtr(v.ptr, i), v.owner};
  }
  // Whether the byte ranges meet (addresses compared unsigned): an empty
  // array overlaps a non-empty one that starts at its address.
  static bool basicOverlaps(const MV& v, const MV& w) noexcept {
    namespace D = Data::Vector::Storable::Mutable::detail;
    const std::uintptr_t p = v.ptr.address();
    const std::uintptr_t q = w.ptr.address();
    const auto bv = static_cast<std::uintptr_t>(D::bytesOf<T>(v.length));
    const auto bw = static_cast<std::uintptr_t>(D::bytesOf<T>(w.length));
    return (q <= p && p < q + bw) || (p <= q && q < p + bv);
  }
  static MV basicUnsafeNew(Int n) { return Data::Vector::Storable::Mutable::detail::allocate<T>(n); }
  // Every byte set to 0 with one fill.
  static void basicInitialize(const MV& v) noexcept {
    if (const Int b = Data::Vector::Storable::Mutable::detail::bytesOf<T>(v.length); b > 0)
      std::memset(v.ptr.bytes(), 0, static_cast<std::size_t>(b));
  }
  static MV basicUnsafeReplicate(Int n, const T& x) {
    MV v = basicUnsafeNew(n);
    Data::Vector::Storable::Mutable::detail::fill(v, x);
    return v;
  }
  static T basicUnsafeRead(const MV& v, Int i) { return Foreign::Storable<T>::peekElemOff(v.ptr, i); }
  static void basicUnsafeWrite(const MV& v, Int i, const T& x) { Foreign::Storable<T>::pokeElemOff(v.ptr, i, x); }
  // Raw memory holds nothing to release.
  static void basicClear(const MV&) noexcept {}
  static void basicSet(const MV& v, const T& x) { Data::Vector::Storable::Mutable::detail::fill(v, x); }
  // One memcpy of the target's length; the ranges must not overlap.
  static void basicUnsafeCopy(const MV& t, const MV& u) noexcept {
    Data::Vector::Storable::Mutable::detail::copyElems(t.ptr, u.ptr, t.length);
  }
  // One memmove of the target's length.
  static void basicUnsafeMove(const MV& t, const MV& u) noexcept {
    Data::Vector::Storable::Mutable::detail::moveElems(t.ptr, u.ptr, t.length);
  }
  // A fresh array of length + by (the wrapped total is what the allocation
  // errors report), the old elements copied to its start with one memcpy. A
  // negative `by` (only the unchecked grow lets one through) keeps the
  // elements that fit rather than writing past the new block.
  static MV basicUnsafeGrow(const MV& v, Int by) {
    MV w = basicUnsafeNew(Platform::wrapAdd(v.length, by));
    Data::Vector::Storable::Mutable::detail::copyElems(w.ptr, v.ptr, v.length < w.length ? v.length : w.length);
    return w;
  }
};
