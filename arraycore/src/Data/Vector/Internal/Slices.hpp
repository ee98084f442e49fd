#pragma once
// The slices of both array classes, written once over a class implementation
// Impl (VectorImpl<V> or MVectorImpl<MV>). O(1); every result shares v's
// storage. The checked slice itself is sliceFrom (Raise.hpp).
#include <algorithm>
#include <utility>

#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Internal::Slices {

using Platform::Int;
using Platform::SrcLoc;

// All but the last element, or all but the first (From = 1); an empty array
// fails with the fixed chain `slice` at `bottom`, then `own`.
template <class Impl, Int From, class A>
A allButOne(const SrcLoc& bottom, const SrcLoc& own, const A& v) {
  const Int n = Impl::basicLength(v);
  const Int m = Platform::wrapSub(n, 1);
  if (m < 0) [[unlikely]]
    failSliceUnder("slice", bottom, own, From, m, n);
  return Impl::basicUnsafeSlice(From, m, v);
}

// k clamped to 0..length.
template <class Impl, class A>
Int clampedCount(Int k, const A& v) {
  return std::min(std::max(k, Int{0}), Impl::basicLength(v));
}

// The first k elements, k clamped to 0..length.
template <class Impl, class A>
A take(Int k, const A& v) {
  return Impl::basicUnsafeSlice(0, clampedCount<Impl>(k, v), v);
}

// All but the first k elements, k clamped to 0..length.
template <class Impl, class A>
A drop(Int k, const A& v) {
  const Int s = clampedCount<Impl>(k, v);
  return Impl::basicUnsafeSlice(s, Impl::basicLength(v) - s, v);
}

// (take k v, drop k v).
template <class Impl, class A>
std::pair<A, A> splitAt(Int k, const A& v) {
  const Int s = clampedCount<Impl>(k, v);
  return {Impl::basicUnsafeSlice(0, s, v), Impl::basicUnsafeSlice(s, Impl::basicLength(v) - s, v)};
}

// All but the first k elements, unchecked.
template <class Impl, class A>
A unsafeDrop(Int k, const A& v) {
  return Impl::basicUnsafeSlice(k, Platform::wrapSub(Impl::basicLength(v), k), v);
}

// All but the last element, unchecked.
template <class Impl, class A>
A unsafeInit(const A& v) {
  return Impl::basicUnsafeSlice(0, Platform::wrapSub(Impl::basicLength(v), 1), v);
}

}  // namespace Data::Vector::Internal::Slices
