#pragma once
// The boxed mutable module's own operations: the checked ones, which report
// fixed chains that end at their own call site in this module (none takes its
// caller's chain), the builders whose element type no array argument names,
// and the conversions to and from arrays of references. Everything else is
// the generic operation of the same name.
#include <algorithm>
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Mutable {

namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// The bottoms of the checked operations' fixed chains.
inline constexpr SrcLoc sliceInSlice{packageId, moduleName, sourceFile, 240, 9, 240, 16};
inline constexpr SrcLoc growInGrow{packageId, moduleName, sourceFile, 407, 8, 407, 14};
inline constexpr SrcLoc readInRead{packageId, moduleName, sourceFile, 441, 8, 441, 14};
inline constexpr SrcLoc writeInWrite{packageId, moduleName, sourceFile, 463, 9, 463, 16};
inline constexpr SrcLoc modifyInModify{packageId, moduleName, sourceFile, 468, 10, 468, 18};
inline constexpr SrcLoc modifyMInModifyM{packageId, moduleName, sourceFile, 475, 11, 475, 20};
inline constexpr SrcLoc swapInSwap{packageId, moduleName, sourceFile, 480, 8, 480, 14};
inline constexpr SrcLoc exchangeInExchange{packageId, moduleName, sourceFile, 485, 12, 485, 22};
inline constexpr SrcLoc copyInCopy{packageId, moduleName, sourceFile, 535, 8, 535, 14};
inline constexpr SrcLoc moveInMove{packageId, moduleName, sourceFile, 556, 8, 556, 14};
}  // namespace site

namespace detail {
using Data::Vector::Internal::FixedSite;
namespace GM = Data::Vector::Generic::Mutable;
// Fails unless 0 <= i < length of v, with the chain `fn` at `bottom` under
// the generic check at `own`.
template <class T>
void checkIndex(std::string_view fn, const Platform::SrcLoc& bottom, const Platform::SrcLoc& own, Int i,
                const MVector<T>& v) {
  GM::detail::checkIndexAt(FixedSite{fn, bottom}, own, i, v);
}
}  // namespace detail

// ===========================================================================
// Slicing. The clamping and unchecked forms, init and tail are the generic
// ones.

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n.
template <class T>
MVector<T> slice(Int i, Int m, const MVector<T>& v) {
  return Data::Vector::Internal::sliceFrom<Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>>(
      detail::FixedSite{"slice", site::sliceInSlice}, detail::GM::site::checkSliceInSlice, i, m, v);
}

// ===========================================================================
// Construction and growth: fresh storage, offset 0.

// max(n, 0) slots, each the one handle x (not evaluated).
template <class T = void, class X>
auto replicate(Int n, X&& x) {
  using E = std::conditional_t<std::is_void_v<T>, Platform::ValueOf<X>, T>;
  return Data::Vector::Generic::Mutable::replicate<MVector<E>>(n, std::forward<X>(x));
}

// The results of running the action m max(n, 0) times, in order, each
// stored (not evaluated) before the next run.
template <class T = void, class A>
auto replicateM(Int n, A m) {
  using E = std::conditional_t<std::is_void_v<T>, Platform::ValueOf<Platform::CallResult<A&>>, T>;
  return Data::Vector::Generic::Mutable::generateM<MVector<E>>(n, [&m](Int) { return Platform::call(m); });
}

// Slot i holds the deferred application f i; f runs when the element is
// first used.
template <class T = void, class F>
auto generate(Int n, F f) {
  using E = std::conditional_t<std::is_void_v<T>, Platform::ValueOf<Platform::CallResult<const F&, const Int&>>, T>;
  return Data::Vector::Generic::Mutable::generate<MVector<E>>(n, std::move(f));
}

// The results of the actions f 0, ..., f (n-1), run in order.
template <class T = void, class F>
auto generateM(Int n, F f) {
  using E = std::conditional_t<std::is_void_v<T>, Platform::ValueOf<Platform::CallResult<const F&, const Int&>>, T>;
  return Data::Vector::Generic::Mutable::generateM<MVector<E>>(n, std::move(f));
}

// length + by slots, v's elements first, the uninitialised element behind;
// "negative length by" unless by >= 0 (checked before v is looked at).
template <class T>
MVector<T> grow(const MVector<T>& v, Int by) {
  detail::GM::detail::checkLengthAt(detail::FixedSite{"grow", site::growInGrow}, detail::GM::site::checkLengthInGrow,
                                    by);
  return Data::Vector::Generic::Mutable::unsafeGrow(v, by);
}

// ===========================================================================
// Element access: each checks its index (unsigned, so a negative one fails)
// before a slot is touched. Elements are stored and returned unevaluated.

// The element at i.
template <class T>
Lazy<T> read(const MVector<T>& v, Int i) {
  detail::checkIndex("read", site::readInRead, detail::GM::site::checkIndexInRead, i, v);
  return Data::Vector::Generic::Mutable::unsafeRead(v, i);
}

// x stored at i.
template <class T, class X>
void write(const MVector<T>& v, Int i, X&& x) {
  detail::checkIndex("write", site::writeInWrite, detail::GM::site::checkIndexInWrite, i, v);
  Data::Vector::Generic::Mutable::unsafeWrite(v, i, std::forward<X>(x));
}

// The element at i replaced by the deferred application f x.
template <class T, class F>
void modify(const MVector<T>& v, F f, Int i) {
  detail::checkIndex("modify", site::modifyInModify, detail::GM::site::checkIndexInModify, i, v);
  Data::Vector::Generic::Mutable::unsafeModify(v, std::move(f), i);
}

// The element at i replaced by the result of the action f x, run now.
template <class T, class F>
void modifyM(const MVector<T>& v, F f, Int i) {
  detail::checkIndex("modifyM", site::modifyMInModifyM, detail::GM::site::checkIndexInModifyM, i, v);
  Data::Vector::Generic::Mutable::unsafeModifyM(v, std::move(f), i);
}

// The elements at i and j exchanged; i is checked before j.
template <class T>
void swap(const MVector<T>& v, Int i, Int j) {
  detail::checkIndex("swap", site::swapInSwap, detail::GM::site::checkIndexInSwapI, i, v);
  detail::checkIndex("swap", site::swapInSwap, detail::GM::site::checkIndexInSwapJ, j, v);
  Data::Vector::Generic::Mutable::unsafeSwap(v, i, j);
}

// x stored at i; the element that was there.
template <class T, class X>
Lazy<T> exchange(const MVector<T>& v, Int i, X&& x) {
  detail::checkIndex("exchange", site::exchangeInExchange, detail::GM::site::checkIndexInExchange, i, v);
  return Data::Vector::Generic::Mutable::unsafeExchange(v, i, std::forward<X>(x));
}

// ===========================================================================
// Copies and moves: one block of references each.

// s's references into t: "overlapping vectors" when they overlap, then
// "length mismatch" unless their lengths agree.
template <class T>
void copy(const MVector<T>& t, const MVector<T>& s) {
  detail::GM::detail::copyChecked(detail::FixedSite{"copy", site::copyInCopy}, t, s);
}

// s's references into t, correct when they overlap; "length mismatch" unless
// their lengths agree.
template <class T>
void move(const MVector<T>& t, const MVector<T>& s) {
  detail::GM::detail::moveChecked(detail::FixedSite{"move", site::moveInMove}, t, s);
}

// ===========================================================================
// Arrays of references. Both copy, so the two never share storage.

// A fresh array holding all slots of a. One allocation.
template <class T>
MVector<T> fromMutableArray(const MutableArray<T>& a) {
  const Int n = a.size();
  return MVector<T>{0, n, Data::Primitive::cloneMutableArray(a, 0, n)};
}

// A fresh array of references holding exactly v's elements. One allocation.
template <class T>
MutableArray<T> toMutableArray(const MVector<T>& v) {
  return Data::Primitive::cloneMutableArray(v._array, v._offset, v._size);
}

}  // namespace Data::Vector::Mutable
