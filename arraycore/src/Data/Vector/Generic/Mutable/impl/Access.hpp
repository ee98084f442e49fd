#pragma once
// Length, slices and single elements of a mutable array. Nothing here
// allocates element storage.
#include <algorithm>
#include <utility>

#include <Data/Vector/Generic/Mutable/impl/Common.hpp>
#include <Data/Vector/Internal/Slices.hpp>

namespace Data::Vector::Generic::Mutable {

// ===========================================================================
// Length and slicing. O(1); every result shares v's storage.

// The number of elements.
template <MVector MV>
Int length(const MV& v) {
  return MVectorImpl<MV>::basicLength(v);
}

// Whether v has no elements.
template <MVector MV>
bool null(const MV& v) {
  return MVectorImpl<MV>::basicLength(v) == 0;
}

// The n elements from position i; fails unless 0 <= i, 0 <= n, i + n <= length.
template <MVector MV>
MV slice(const CallStack& chain, Int i, Int n, const MV& v) {
  return Data::Vector::Internal::sliceFrom<MVectorImpl<MV>>(detail::GivenChain{chain}, site::checkSliceInSlice, i, n, v);
}
template <MVector MV>
MV slice(Int i, Int n, const MV& v, std::source_location where = std::source_location::current()) {
  return Data::Vector::Internal::sliceFrom<MVectorImpl<MV>>(detail::CallerLocation{"slice", where}, site::checkSliceInSlice, i, n, v);
}

// All elements but the last; fails on an empty array, with a fixed chain.
template <MVector MV>
MV init(const MV& v) {
  return Data::Vector::Internal::Slices::allButOne<MVectorImpl<MV>, 0>(site::sliceInInit, site::checkSliceInSlice, v);
}

// All elements but the first; fails on an empty array, with a fixed chain.
template <MVector MV>
MV tail(const MV& v) {
  return Data::Vector::Internal::Slices::allButOne<MVectorImpl<MV>, 1>(site::sliceInTail, site::checkSliceInSlice, v);
}

// The first n elements, n clamped to 0..length; none when n < 1, even from
// an array whose length is below 0 (a unit array grown past the largest Int).
template <MVector MV>
MV take(Int n, const MV& v) {
  using MI = MVectorImpl<MV>;
  return MI::basicUnsafeSlice(0, n < 1 ? 0 : std::min(n, MI::basicLength(v)), v);
}

// All but the first n elements, n clamped to 0..length.
template <MVector MV>
MV drop(Int n, const MV& v) {
  return Data::Vector::Internal::Slices::drop<MVectorImpl<MV>>(n, v);
}

// (take n v, drop n v).
template <MVector MV>
std::pair<MV, MV> splitAt(Int n, const MV& v) {
  return {Generic::Mutable::take(n, v), Generic::Mutable::drop(n, v)};
}

// The n elements from i, unchecked.
template <MVector MV>
MV unsafeSlice(Int i, Int n, const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(i, n, v);
}

// The first n elements, unchecked.
template <MVector MV>
MV unsafeTake(Int n, const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(0, n, v);
}

// All but the first n elements, unchecked.
template <MVector MV>
MV unsafeDrop(Int n, const MV& v) {
  return Data::Vector::Internal::Slices::unsafeDrop<MVectorImpl<MV>>(n, v);
}

// All but the last element, unchecked.
template <MVector MV>
MV unsafeInit(const MV& v) {
  return Data::Vector::Internal::Slices::unsafeInit<MVectorImpl<MV>>(v);
}

// All but the first element, unchecked.
template <MVector MV>
MV unsafeTail(const MV& v) {
  return Data::Vector::Internal::Slices::unsafeDrop<MVectorImpl<MV>>(1, v);
}

// ===========================================================================
// Element access. The checked forms test the index (unsigned, so a negative
// index fails) before anything is read or written.

// The element at i, unchecked. A deferred element is not evaluated.
template <MVector MV>
detail::Elem<MV> unsafeRead(const MV& v, Int i) {
  return MVectorImpl<MV>::basicUnsafeRead(v, i);
}

// x stored at i, unchecked.
template <MVector MV, class X>
void unsafeWrite(const MV& v, Int i, X&& x) {
  MVectorImpl<MV>::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(std::forward<X>(x)));
}

// The element at i replaced by f of it, unchecked; a deferred slot receives
// the application unevaluated.
template <MVector MV, class F>
void unsafeModify(const MV& v, F f, Int i) {
  using MI = MVectorImpl<MV>;
  const detail::Elem<MV> x = MI::basicUnsafeRead(v, i);
  MI::basicUnsafeWrite(v, i, detail::applyToSlot<detail::Elem<MV>>(f, x));
}

// The element at i replaced by the result of the action f x, unchecked; f's
// effects run between the read and the write.
template <MVector MV, class F>
void unsafeModifyM(const MV& v, F f, Int i) {
  using MI = MVectorImpl<MV>;
  const detail::Elem<MV> x = MI::basicUnsafeRead(v, i);
  MI::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(Platform::call(f, x)));
}

// The elements at i and j exchanged, unchecked; i == j changes nothing.
template <MVector MV>
void unsafeSwap(const MV& v, Int i, Int j) {
  using MI = MVectorImpl<MV>;
  detail::Elem<MV> x = MI::basicUnsafeRead(v, i);
  detail::Elem<MV> y = MI::basicUnsafeRead(v, j);
  MI::basicUnsafeWrite(v, i, y);
  MI::basicUnsafeWrite(v, j, x);
}

// x stored at i; the element that was there, unchecked.
template <MVector MV, class X>
detail::Elem<MV> unsafeExchange(const MV& v, Int i, X&& x) {
  using MI = MVectorImpl<MV>;
  detail::Elem<MV> old = MI::basicUnsafeRead(v, i);
  MI::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(std::forward<X>(x)));
  return old;
}

namespace detail {
template <class O, class MV>
void checkIndexAt(const O& origin, const Platform::SrcLoc& own, Int i, const MV& v) {
  Data::Vector::Internal::checkIndexFrom(origin, own, i, MVectorImpl<MV>::basicLength(v));
}
}  // namespace detail

// The element at i; fails unless 0 <= i < length.
template <MVector MV>
detail::Elem<MV> read(const CallStack& chain, const MV& v, Int i) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInRead, i, v);
  return unsafeRead(v, i);
}
template <MVector MV>
detail::Elem<MV> read(const MV& v, Int i, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"read", where}, site::checkIndexInRead, i, v);
  return unsafeRead(v, i);
}

// The element at i, or nothing when i is out of range. Never fails.
template <MVector MV>
std::optional<detail::Elem<MV>> readMaybe(const MV& v, Int i) {
  if (!Data::Vector::Internal::Check::inRange(i, MVectorImpl<MV>::basicLength(v))) return std::nullopt;
  return unsafeRead(v, i);
}

// x stored at i; fails unless 0 <= i < length.
template <MVector MV, class X>
void write(const CallStack& chain, const MV& v, Int i, X&& x) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInWrite, i, v);
  unsafeWrite(v, i, std::forward<X>(x));
}
template <MVector MV, class X>
void write(const MV& v, Int i, X&& x, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"write", where}, site::checkIndexInWrite, i, v);
  unsafeWrite(v, i, std::forward<X>(x));
}

// The element at i replaced by f of it; fails unless 0 <= i < length.
template <MVector MV, class F>
void modify(const CallStack& chain, const MV& v, F f, Int i) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInModify, i, v);
  unsafeModify(v, std::move(f), i);
}
template <MVector MV, class F>
void modify(const MV& v, F f, Int i, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"modify", where}, site::checkIndexInModify, i, v);
  unsafeModify(v, std::move(f), i);
}

// The element at i replaced by the result of the action f x; fails unless
// 0 <= i < length.
template <MVector MV, class F>
void modifyM(const CallStack& chain, const MV& v, F f, Int i) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInModifyM, i, v);
  unsafeModifyM(v, std::move(f), i);
}
template <MVector MV, class F>
void modifyM(const MV& v, F f, Int i, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"modifyM", where}, site::checkIndexInModifyM, i, v);
  unsafeModifyM(v, std::move(f), i);
}

// The elements at i and j exchanged; i is checked completely before j.
template <MVector MV>
void swap(const CallStack& chain, const MV& v, Int i, Int j) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInSwapI, i, v);
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInSwapJ, j, v);
  unsafeSwap(v, i, j);
}
template <MVector MV>
void swap(const MV& v, Int i, Int j, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"swap", where}, site::checkIndexInSwapI, i, v);
  detail::checkIndexAt(detail::CallerLocation{"swap", where}, site::checkIndexInSwapJ, j, v);
  unsafeSwap(v, i, j);
}

// x stored at i; the element that was there. Fails unless 0 <= i < length.
template <MVector MV, class X>
detail::Elem<MV> exchange(const CallStack& chain, const MV& v, Int i, X&& x) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInExchange, i, v);
  return unsafeExchange(v, i, std::forward<X>(x));
}
template <MVector MV, class X>
detail::Elem<MV> exchange(const MV& v, Int i, X&& x, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"exchange", where}, site::checkIndexInExchange, i, v);
  return unsafeExchange(v, i, std::forward<X>(x));
}

}  // namespace Data::Vector::Generic::Mutable
