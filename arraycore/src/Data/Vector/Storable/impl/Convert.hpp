#pragma once
// Conversions of foreign-memory arrays and raw memory: made from foreign pointers, handed out as
// foreign pointers and addresses, compared for identity. O(1); nothing is
// checked or copied.
#include <tuple>
#include <utility>

#include <Data/Vector/Storable/Internal.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {

// The array of n elements over fp.
template <class T>
Vector<T> unsafeFromForeignPtr0(const ForeignPtr<T>& fp, Int n) {
  return Data::Vector::Storable::Internal::detail::fromForeignPtr0<Vector<T>>(fp, n);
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

// (foreign pointer of element 0, length).
template <class T>
std::pair<ForeignPtr<T>, Int> unsafeToForeignPtr0(const Vector<T>& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr0(v);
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

}  // namespace Data::Vector::Storable
