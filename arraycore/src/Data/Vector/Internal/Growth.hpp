#pragma once
// The growth rule of every build whose length is not known in advance, and
// the checked sum of lengths it rests on. Written once: the materialisers and
// the growing builds of the generic operations all grow through here.
#include <algorithm>

#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Internal {

using Platform::Int;

// a + b for lengths; a sum that would overflow is reported as such.
inline Int addLengths(Int a, Int b) {
  const auto r = Platform::checkedAdd(a, b);
  if (!r) [[unlikely]]
    Data::Vector::Fusion::Bundle::Size::overflowError(Platform::wrapAdd(a, b));
  return *r;
}

// By how much a buffer of capacity c (c < end) grows to hold the elements up
// to `end`: at least doubling, at least one, at least enough. Gives the
// capacities 0, 1, 2, 4, 8, ... one element at a time. The new capacity
// c + by is the family's to judge (its grow adds with wrapping and applies
// its own limits): a family that stores nothing, as the unit arrays, takes
// any length, so the sum is not checked here; a caller that allocates
// c + by itself checks it.
inline Int growthBy(Int c, Int end) {
  return std::max(std::max(c, Int{1}), Platform::wrapSub(end, c));
}

// Grows mv in place, by the rule, when it cannot hold the elements up to
// `end`; the grown part is passed to basicInitialize when `initialise`.
// Gives whether it grew.
template <class MV>
bool growToFit(MV& mv, Int end, bool initialise = false) {
  using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MV>;
  const Int c = MI::basicLength(mv);
  if (c >= end) return false;
  const Int by = growthBy(c, end);
  mv = MI::basicUnsafeGrow(mv, by);
  if (initialise) MI::basicInitialize(MI::basicUnsafeSlice(c, by, mv));
  return true;
}

}  // namespace Data::Vector::Internal
