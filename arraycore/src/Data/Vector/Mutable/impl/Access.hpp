#pragma once
// Overlap, slicing and single elements of boxed mutable arrays: the module's
// own versions; the rest are the generic ones.
#include <string_view>
#include <utility>

#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {

// Whether a and b share storage and overlap (as basicOverlaps).
template <class T>
bool overlaps(const MVector<T>& a, const MVector<T>& b) noexcept {
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicOverlaps(a, b);
}

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n.
template <class T>
MVector<T> slice(Int i, Int m, const MVector<T>& v) {
  return Data::Vector::Internal::sliceFrom<Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>>(
      Data::Vector::Internal::FixedSite{"slice", Data::Vector::Mutable::site::sliceInSlice},
      Data::Vector::Generic::Mutable::site::checkSliceInSlice, i, m, v);
}

namespace detail {
// Fails unless 0 <= i < length of v (unsigned, so a negative index fails),
// with the fixed chain `fn` at `bottom` under the generic check at `own`.
template <class T>
void checkIndex(std::string_view fn, const Platform::SrcLoc& bottom, const Platform::SrcLoc& own, Int i,
                const MVector<T>& v) {
  Data::Vector::Generic::Mutable::detail::checkIndexAt(Data::Vector::Internal::FixedSite{fn, bottom}, own, i, v);
}
}  // namespace detail

// Element access: each checks its index before a slot is touched; elements
// are stored and returned unevaluated.

// The element at i.
template <class T>
Lazy<T> read(const MVector<T>& v, Int i) {
  Data::Vector::Mutable::detail::checkIndex("read", Data::Vector::Mutable::site::readInRead,
                                            Data::Vector::Generic::Mutable::site::checkIndexInRead, i, v);
  return Data::Vector::Generic::Mutable::unsafeRead(v, i);
}

// x stored at i.
template <class T, class X>
void write(const MVector<T>& v, Int i, X&& x) {
  Data::Vector::Mutable::detail::checkIndex("write", Data::Vector::Mutable::site::writeInWrite,
                                            Data::Vector::Generic::Mutable::site::checkIndexInWrite, i, v);
  Data::Vector::Generic::Mutable::unsafeWrite(v, i, std::forward<X>(x));
}

// The element at i replaced by the deferred application f x.
template <class T, class F>
void modify(const MVector<T>& v, F f, Int i) {
  Data::Vector::Mutable::detail::checkIndex("modify", Data::Vector::Mutable::site::modifyInModify,
                                            Data::Vector::Generic::Mutable::site::checkIndexInModify, i, v);
  Data::Vector::Generic::Mutable::unsafeModify(v, std::move(f), i);
}

// The element at i replaced by the result of the action f x, run now.
template <class T, class F>
void modifyM(const MVector<T>& v, F f, Int i) {
  Data::Vector::Mutable::detail::checkIndex("modifyM", Data::Vector::Mutable::site::modifyMInModifyM,
                                            Data::Vector::Generic::Mutable::site::checkIndexInModifyM, i, v);
  Data::Vector::Generic::Mutable::unsafeModifyM(v, std::move(f), i);
}

// The elements at i and j exchanged; i is checked before j.
template <class T>
void swap(const MVector<T>& v, Int i, Int j) {
  Data::Vector::Mutable::detail::checkIndex("swap", Data::Vector::Mutable::site::swapInSwap,
                                            Data::Vector::Generic::Mutable::site::checkIndexInSwapI, i, v);
  Data::Vector::Mutable::detail::checkIndex("swap", Data::Vector::Mutable::site::swapInSwap,
                                            Data::Vector::Generic::Mutable::site::checkIndexInSwapJ, j, v);
  Data::Vector::Generic::Mutable::unsafeSwap(v, i, j);
}

// x stored at i; the element that was there.
template <class T, class X>
Lazy<T> exchange(const MVector<T>& v, Int i, X&& x) {
  Data::Vector::Mutable::detail::checkIndex("exchange", Data::Vector::Mutable::site::exchangeInExchange,
                                            Data::Vector::Generic::Mutable::site::checkIndexInExchange, i, v);
  return Data::Vector::Generic::Mutable::unsafeExchange(v, i, std::forward<X>(x));
}

}  // namespace Data::Vector::Mutable
