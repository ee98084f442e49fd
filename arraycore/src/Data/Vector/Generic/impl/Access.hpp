#pragma once
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Data/Vector/Internal/Slices.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Length, indexing and slicing. O(1) except dropWhile; sub-arrays share v's
// storage.

// The number of elements.
template <Vector V>
Int length(const V& v) {
  return VectorImpl<V>::basicLength(v);
}

// Whether v has no elements.
template <Vector V>
bool null(const V& v) {
  return VectorImpl<V>::basicLength(v) == 0;
}

namespace detail {
template <class O, class V>
ElemOf<V> indexFrom(const O& origin, const Platform::SrcLoc& own, const V& v, Int i) {
  const Int n = VectorImpl<V>::basicLength(v);
  Data::Vector::Internal::checkIndexFrom(origin, own, i, n);
  return read(v, i);
}
}  // namespace detail

// Element i (operator !); "index out of bounds (i,n)" unless 0 <= i < n.
template <Vector V>
ElemOf<V> at(const CallStack& chain, const V& v, Int i) {
  return detail::indexFrom(detail::GivenChain{chain}, site::checkIndexInIndex, v, i);
}
template <Vector V>
ElemOf<V> at(const V& v, Int i, std::source_location where = std::source_location::current()) {
  return detail::indexFrom(detail::CallerLocation{"!", where}, site::checkIndexInIndex, v, i);
}

// Element i (operator !?), or nothing when i is out of range. Never fails.
template <Vector V>
std::optional<ElemOf<V>> atMaybe(const V& v, Int i) {
  if (!Platform::inRangeUnsigned(i, VectorImpl<V>::basicLength(v))) return std::nullopt;
  return detail::read(v, i);
}

// The first element; fails on an empty array with a fixed chain.
template <Vector V>
ElemOf<V> head(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (!Platform::inRangeUnsigned(0, n)) [[unlikely]]
    Data::Vector::Internal::failIndexUnder("!", site::indexInHead, site::checkIndexInIndex, 0, n);
  return detail::read(v, 0);
}

// The last element; fails on an empty array with a fixed chain.
template <Vector V>
ElemOf<V> last(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = Platform::wrapSub(n, 1);
  if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
    Data::Vector::Internal::failIndexUnder("!", site::indexInLast, site::checkIndexInIndex, i, n);
  return detail::read(v, i);
}

// The unsafe accesses and slices below are for positions the caller knows
// are in v. One that is not fails as the checked form does, with only the
// module's own entry as its chain, rather than read outside the storage.

// Element i, for 0 <= i < n.
template <Vector V>
ElemOf<V> unsafeIndex(const V& v, Int i) {
  return detail::indexFrom(detail::GivenChain{CallStack()}, site::checkIndexInIndex, v, i);
}

// The first element of a non-empty v.
template <Vector V>
ElemOf<V> unsafeHead(const V& v) {
  return detail::indexFrom(detail::GivenChain{CallStack()}, site::checkIndexInIndex, v, 0);
}

// The last element of a non-empty v.
template <Vector V>
ElemOf<V> unsafeLast(const V& v) {
  return detail::indexFrom(detail::GivenChain{CallStack()}, site::checkIndexInIndex, v,
                           Platform::wrapSub(VectorImpl<V>::basicLength(v), 1));
}

// The context C's action giving element i, unevaluated; the index is checked
// as for `at`, with indexM's own entry. These actions are what C's pure makes
// of the element: in the boxed-array context, an array of the element's
// value type holding the element still deferred.
template <class C, Vector V>
auto indexM(const CallStack& chain, const V& v, Int i) {
  return C::pure(detail::indexFrom(detail::GivenChain{chain}, site::checkIndexInIndexM, v, i));
}
template <class C, Vector V>
auto indexM(const V& v, Int i, std::source_location where = std::source_location::current()) {
  return C::pure(detail::indexFrom(detail::CallerLocation{"indexM", where}, site::checkIndexInIndexM, v, i));
}

// The action giving the first element; fails on an empty array (fixed chain).
template <class C, Vector V>
auto headM(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (!Platform::inRangeUnsigned(0, n)) [[unlikely]]
    Data::Vector::Internal::failIndexUnder("indexM", site::indexMInHeadM, site::checkIndexInIndexM, 0, n);
  return C::pure(detail::read(v, 0));
}

// The action giving the last element; fails on an empty array (fixed chain).
template <class C, Vector V>
auto lastM(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = Platform::wrapSub(n, 1);
  if (!Platform::inRangeUnsigned(i, n)) [[unlikely]]
    Data::Vector::Internal::failIndexUnder("indexM", site::indexMInLastM, site::checkIndexInIndexM, i, n);
  return C::pure(detail::read(v, i));
}

// The action giving element i, for 0 <= i < n.
template <class C, Vector V>
auto unsafeIndexM(const V& v, Int i) {
  return C::pure(detail::indexFrom(detail::GivenChain{CallStack()}, site::checkIndexInIndexM, v, i));
}

// The action giving the first element of a non-empty v.
template <class C, Vector V>
auto unsafeHeadM(const V& v) {
  return C::pure(detail::indexFrom(detail::GivenChain{CallStack()}, site::checkIndexInIndexM, v, 0));
}

// The action giving the last element of a non-empty v.
template <class C, Vector V>
auto unsafeLastM(const V& v) {
  return C::pure(detail::indexFrom(detail::GivenChain{CallStack()}, site::checkIndexInIndexM, v,
                                   Platform::wrapSub(VectorImpl<V>::basicLength(v), 1)));
}

namespace detail {
// The checked slice with this module's `checkSlice` entry (the shared helper).
template <class O, class V>
V sliceFrom(const O& origin, Int i, Int m, const V& v) {
  return Data::Vector::Internal::sliceFrom<VectorImpl<V>>(origin, site::checkSliceInSlice, i, m, v);
}
}  // namespace detail

// The m elements from i; "invalid slice (i,m,n)" unless 0 <= i, 0 <= m and
// i + m <= n.
template <Vector V>
V slice(const CallStack& chain, Int i, Int m, const V& v) {
  return detail::sliceFrom(detail::GivenChain{chain}, i, m, v);
}
template <Vector V>
V slice(Int i, Int m, const V& v, std::source_location where = std::source_location::current()) {
  return detail::sliceFrom(detail::CallerLocation{"slice", where}, i, m, v);
}

// All but the last element; fails on an empty array with a fixed chain.
template <Vector V>
V init(const V& v) {
  return Data::Vector::Internal::Slices::allButOne<VectorImpl<V>, 0>(site::sliceInInit, site::checkSliceInSlice, v);
}

// All but the first element; fails on an empty array with a fixed chain.
template <Vector V>
V tail(const V& v) {
  return Data::Vector::Internal::Slices::allButOne<VectorImpl<V>, 1>(site::sliceInTail, site::checkSliceInSlice, v);
}

// The m elements from i, for 0 <= i, 0 <= m and i + m <= n.
template <Vector V>
V unsafeSlice(Int i, Int m, const V& v) {
  return detail::sliceFrom(detail::GivenChain{CallStack()}, i, m, v);
}

// The first k elements, for 0 <= k <= n.
template <Vector V>
V unsafeTake(Int k, const V& v) {
  return detail::sliceFrom(detail::GivenChain{CallStack()}, 0, k, v);
}

// All but the first k elements, for 0 <= k <= n.
template <Vector V>
V unsafeDrop(Int k, const V& v) {
  return detail::sliceFrom(detail::GivenChain{CallStack()}, k, Platform::wrapSub(VectorImpl<V>::basicLength(v), k),
                           v);
}

// All but the last element of a non-empty v.
template <Vector V>
V unsafeInit(const V& v) {
  return detail::sliceFrom(detail::GivenChain{CallStack()}, 0, Platform::wrapSub(VectorImpl<V>::basicLength(v), 1),
                           v);
}

// All but the first element of a non-empty v.
template <Vector V>
V unsafeTail(const V& v) {
  return detail::sliceFrom(detail::GivenChain{CallStack()}, 1, Platform::wrapSub(VectorImpl<V>::basicLength(v), 1),
                           v);
}

// The first k elements, k clamped to 0..n. Never fails.
template <Vector V>
V take(Int k, const V& v) {
  return Data::Vector::Internal::Slices::take<VectorImpl<V>>(k, v);
}

// All but the first k elements, k clamped to 0..n. Never fails.
template <Vector V>
V drop(Int k, const V& v) {
  return Data::Vector::Internal::Slices::drop<VectorImpl<V>>(k, v);
}

// (take k v, drop k v). Never fails.
template <Vector V>
std::pair<V, V> splitAt(Int k, const V& v) {
  return Data::Vector::Internal::Slices::splitAt<VectorImpl<V>>(k, v);
}

// The first element and the rest, or nothing for an empty array.
template <Vector V>
std::optional<std::pair<ElemOf<V>, V>> uncons(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) return std::nullopt;
  ElemOf<V> x = detail::read(v, 0);
  return std::pair<ElemOf<V>, V>(std::move(x), VectorImpl<V>::basicUnsafeSlice(1, Platform::wrapSub(n, 1), v));
}

// All but the last element and the last, or nothing for an empty array.
template <Vector V>
std::optional<std::pair<V, ElemOf<V>>> unsnoc(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = Platform::wrapSub(n, 1);
  if (!Platform::inRangeUnsigned(i, n)) return std::nullopt;
  return std::pair<V, ElemOf<V>>{VectorImpl<V>::basicUnsafeSlice(0, i, v), detail::read(v, i)};  // braces: in order
}

// v without its longest prefix whose elements satisfy p; p is applied to no
// element after the first that fails it. When every element passes, a fresh
// empty array (not a slice of v).
template <class P, Vector V>
V dropWhile(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (!static_cast<bool>(Platform::call(p, detail::read(v, i)))) return VectorImpl<V>::basicUnsafeSlice(i, n - i, v);
  return detail::finish<V>(detail::alloc<V>(0), 0);
}

}  // namespace Data::Vector::Generic
