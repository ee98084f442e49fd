#pragma once
// Conversions of foreign-memory arrays and raw memory: made from foreign
// pointers, handed out as foreign pointers and addresses, compared for
// identity, read as another element type, frozen and copied. The raw-memory
// forms and the casts are O(1) and check and copy nothing; thaw, unsafeThaw,
// unsafeCopy and toList are the generic ones.
#include <tuple>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/Internal.hpp>
#include <Data/Vector/Storable/Mutable.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {

// The array of n elements over fp (a temporary fp's owner moves in).
template <class T>
Vector<T> unsafeFromForeignPtr0(ForeignPtr<T> fp, Int n) {
  return Data::Vector::Storable::Internal::detail::fromForeignPtr0<Vector<T>>(std::move(fp), n);
}

// The array of n elements starting at element i of fp (address + i * sizeOf,
// wrapping; i may be negative).
template <class T>
Vector<T> unsafeFromForeignPtr(const ForeignPtr<T>& fp, Int i, Int n) {
  return Data::Vector::Storable::Internal::detail::fromForeignPtr<Vector<T>>(fp, i, n);
}

// (foreign pointer of element 0, offset 0, length).
template <class T>
std::tuple<ForeignPtr<T>, Int, Int> unsafeToForeignPtr(const Vector<T>& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr(v);
}

// (foreign pointer of element 0, length); from a temporary the owner moves
// out, touching no count.
template <class T>
std::pair<ForeignPtr<T>, Int> unsafeToForeignPtr0(const Vector<T>& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr0(v);
}
template <class T>
std::pair<ForeignPtr<T>, Int> unsafeToForeignPtr0(Vector<T>&& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr0(std::move(v));
}

// f applied to the address of element 0; the memory stays alive until f
// returns, even when nothing else refers to v. The address is valid only
// while f runs.
template <class T, class F>
decltype(auto) unsafeWith(const Vector<T>& v, F&& f) {
  return Data::Vector::Storable::Internal::detail::with(v, std::forward<F>(f));
}

// Equal lengths and the same address of element 0 (owners and elements are
// not compared).
template <class T>
bool isSameVector(const Vector<T>& v, const Vector<T>& w) noexcept {
  return v.length == w.length && v.ptr == w.ptr;
}

// The same memory seen as elements of type U: length floor(n * sizeOf T /
// sizeOf U), a remainder dropped (the sizes need not agree); a U of size 0
// raises the division-by-zero error. O(1), no copy.
template <class U, class T>
Vector<U> unsafeCast(const Vector<T>& v) {
  return Vector<U>{Data::Vector::Storable::Mutable::detail::castLength<U, T>(v.length), v.ptr.template castPtr<U>(),
                   v.owner};
}

// v itself, typed as an array of Us; nothing changes.
template <class U, class T>
Vector<U> unsafeCoerceVector(const Vector<T>& v) {
  return Vector<U>{v.length, v.ptr.template castPtr<U>(), v.owner};
}

// The immutable array over mv's memory. O(1), no copy; mv must not be
// written afterwards.
template <class T>
Vector<T> unsafeFreeze(const Mutable::MVector<T>& mv) {
  return Generic::unsafeFreeze<Vector<T>>(mv);
}

// An immutable copy of mv in a block of its own: one allocation, one memcpy.
template <class T>
Vector<T> freeze(const Mutable::MVector<T>& mv) {
  return Generic::freeze<Vector<T>>(mv);
}

// source's bytes into target with one memcpy; "length mismatch" unless the
// lengths are equal, with the fixed chain that ends at `copy` in this module.
// The two must not share memory (not tested).
template <class T>
void copy(const Mutable::MVector<T>& target, const Vector<T>& source) {
  Generic::detail::copyFrom(detail::FixedSite{"copy", site::copyInCopy}, target, source);
}

}  // namespace Data::Vector::Storable
