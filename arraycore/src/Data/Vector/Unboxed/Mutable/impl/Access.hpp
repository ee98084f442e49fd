#pragma once
// Length, slicing, overlap and single elements of unboxed mutable arrays: the
// module's own versions, whose failures carry fixed chains that end in this
// module. The others are the generic ones, reached through the module's
// using-directive.
#include <utility>

#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>

namespace Data::Vector::Unboxed::Mutable {

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n, with the fixed chain that ends at `slice` in this module.
// O(1), shares v's storage.
template <class T>
MVector<T> slice(Int i, Int m, const MVector<T>& v) {
  using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>;
  return Data::Vector::Internal::sliceFrom<MI>(detail::FixedSite{"slice", site::sliceInSlice},
                                               Generic::Mutable::site::checkSliceInSlice, i, m, v);
}

// Single elements: "index out of bounds (i,n)" unless 0 <= i < n, before
// anything is read or written, with the fixed chain that ends at the
// operation's entry in this module.

// Element i.
template <class T>
T read(const MVector<T>& v, Int i) {
  Generic::Mutable::detail::checkIndexAt(detail::FixedSite{"read", site::readInRead},
                                         Generic::Mutable::site::checkIndexInRead, i, v);
  return Generic::Mutable::unsafeRead(v, i);
}

// x stored at i.
template <class T, class X>
void write(const MVector<T>& v, Int i, const X& x) {
  Generic::Mutable::detail::checkIndexAt(detail::FixedSite{"write", site::writeInWrite},
                                         Generic::Mutable::site::checkIndexInWrite, i, v);
  Generic::Mutable::unsafeWrite(v, i, x);
}

// Element i replaced by f of it.
template <class T, class F>
void modify(const MVector<T>& v, F f, Int i) {
  Generic::Mutable::detail::checkIndexAt(detail::FixedSite{"modify", site::modifyInModify},
                                         Generic::Mutable::site::checkIndexInModify, i, v);
  Generic::Mutable::unsafeModify(v, std::move(f), i);
}

// Element i replaced by the result of the action f of it.
template <class T, class F>
void modifyM(const MVector<T>& v, F f, Int i) {
  Generic::Mutable::detail::checkIndexAt(detail::FixedSite{"modifyM", site::modifyMInModifyM},
                                         Generic::Mutable::site::checkIndexInModifyM, i, v);
  Generic::Mutable::unsafeModifyM(v, std::move(f), i);
}

// Elements i and j exchanged; i is checked before j (each with its chain).
template <class T>
void swap(const MVector<T>& v, Int i, Int j) {
  const detail::FixedSite at{"swap", site::swapInSwap};
  Generic::Mutable::detail::checkIndexAt(at, Generic::Mutable::site::checkIndexInSwapI, i, v);
  Generic::Mutable::detail::checkIndexAt(at, Generic::Mutable::site::checkIndexInSwapJ, j, v);
  Generic::Mutable::unsafeSwap(v, i, j);
}

// x stored at i; the element that was there.
template <class T, class X>
T exchange(const MVector<T>& v, Int i, const X& x) {
  Generic::Mutable::detail::checkIndexAt(detail::FixedSite{"exchange", site::exchangeInExchange},
                                         Generic::Mutable::site::checkIndexInExchange, i, v);
  return Generic::Mutable::unsafeExchange(v, i, x);
}

}  // namespace Data::Vector::Unboxed::Mutable
