#pragma once
// Conversions of foreign-memory mutable arrays: made from foreign pointers,
// handed out as foreign pointers and addresses (O(1); nothing is checked or
// copied), and read as another element type.
#include <tuple>
#include <utility>

#include <Data/Vector/Storable/Internal.hpp>
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Foreign/ForeignPtr.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable::Mutable {

// The array of n elements over fp (a temporary fp's owner moves in).
template <class T>
MVector<T> unsafeFromForeignPtr0(ForeignPtr<T> fp, Int n) {
  return Data::Vector::Storable::Internal::detail::fromForeignPtr0<MVector<T>>(std::move(fp), n);
}

// The array of n elements starting at element i of fp.
template <class T>
MVector<T> unsafeFromForeignPtr(const ForeignPtr<T>& fp, Int i, Int n) {
  return Data::Vector::Storable::Internal::detail::fromForeignPtr<MVector<T>>(fp, i, n);
}

// (foreign pointer of element 0, offset 0, length).
template <class T>
std::tuple<ForeignPtr<T>, Int, Int> unsafeToForeignPtr(const MVector<T>& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr(v);
}

// (foreign pointer of element 0, length); from a temporary the owner moves
// out, touching no count.
template <class T>
std::pair<ForeignPtr<T>, Int> unsafeToForeignPtr0(const MVector<T>& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr0(v);
}
template <class T>
std::pair<ForeignPtr<T>, Int> unsafeToForeignPtr0(MVector<T>&& v) {
  return Data::Vector::Storable::Internal::detail::toForeignPtr0(std::move(v));
}

// f applied to the address of element 0; the memory stays alive until f
// returns. The address is valid only while f runs.
template <class T, class F>
decltype(auto) unsafeWith(const MVector<T>& v, F&& f) {
  return Data::Vector::Storable::Internal::detail::with(v, std::forward<F>(f));
}

// The same memory seen as elements of type U: length floor(n * sizeOf T /
// sizeOf U), a remainder dropped; a U of size 0 raises the division-by-zero
// error. O(1), no copy; writes through either are seen through both.
template <class U, class T>
MVector<U> unsafeCast(const MVector<T>& v) {
  return MVector<U>{Data::Vector::Storable::Mutable::detail::castLength<U, T>(v.length), v.ptr.template castPtr<U>(),
                    v.owner};
}

// v itself, typed as an array of Us; nothing changes.
template <class U, class T>
MVector<U> unsafeCoerceMVector(const MVector<T>& v) {
  return MVector<U>{v.length, v.ptr.template castPtr<U>(), v.owner};
}

}  // namespace Data::Vector::Storable::Mutable
