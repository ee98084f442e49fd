#pragma once
// Allocation, growth, fills, copies and moves. Each is a short composition of
// the class operations, so the family's block routines do the work. The
// checked forms test a length, or the relation of two arrays, before anything
// is allocated, copied or written. A growth whose new length would pass the
// largest Int raises the length-sum overflow error before the family is
// asked for storage.
#include <Data/Vector/Generic/Mutable/impl/Access.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {

template <class O>
void checkLengthAt(const O& origin, const Platform::SrcLoc& own, Int n) {
  if (n < 0) [[unlikely]]
    Data::Vector::Internal::failLength(origin.get(), own, n);
}

template <class MV>
MV newInitialised(Int n) {
  MV a = MVectorImpl<MV>::basicUnsafeNew(n);
  MVectorImpl<MV>::basicInitialize(a);
  return a;
}

// by + length(v) elements: v's at the back, the new front initialised or not.
// A negative `by` (only the unchecked form lets one through) keeps the
// elements that fit, the last ones, rather than copying in front of the new
// array.
template <class MV>
MV growAtFront(const MV& v, Int by, bool initialise) {
  using MI = MVectorImpl<MV>;
  const Int len = MI::basicLength(v);
  const Int n = addLengths(by, len);
  MV a = MI::basicUnsafeNew(n);
  if (by >= 0) {
    MI::basicUnsafeCopy(MI::basicUnsafeSlice(by, len, a), v);
    if (initialise) MI::basicInitialize(MI::basicUnsafeSlice(0, by, a));
  } else if (n > 0) {
    MI::basicUnsafeCopy(a, MI::basicUnsafeSlice(len - n, n, v));
  }
  return a;
}

// length(v) + by elements: v's at the front, the new tail initialised or not.
template <class MV>
MV growAtBack(const MV& v, Int by, bool initialise) {
  using MI = MVectorImpl<MV>;
  const Int len = MI::basicLength(v);
  (void)addLengths(len, by);
  MV a = MI::basicUnsafeGrow(v, by);
  if (initialise) MI::basicInitialize(MI::basicUnsafeSlice(len, by, a));
  return a;
}

template <class O, class MV>
void copyChecked(const O& origin, const MV& target, const MV& source) {
  using MI = MVectorImpl<MV>;
  if (MI::basicOverlaps(target, source)) [[unlikely]]
    Data::Vector::Internal::failCheck(origin.get(), site::checkOverlapInCopy, "overlapping vectors");
  // The target's length first; the two operands of != have no order.
  const Int m = MI::basicLength(target);
  const Int n = MI::basicLength(source);
  if (m != n) [[unlikely]]
    Data::Vector::Internal::failCheck(origin.get(), site::checkLengthsInCopy, "length mismatch");
  MI::basicUnsafeCopy(target, source);
}

template <class O, class MV>
void moveChecked(const O& origin, const MV& target, const MV& source) {
  using MI = MVectorImpl<MV>;
  const Int m = MI::basicLength(target);
  const Int n = MI::basicLength(source);
  if (m != n) [[unlikely]]
    Data::Vector::Internal::failCheck(origin.get(), site::checkLengthsInMove, "length mismatch");
  MI::basicUnsafeMove(target, source);
}

}  // namespace detail

// A new array of n elements, every one initialised; fails unless n >= 0.
template <MVector MV>
MV new_(const CallStack& chain, Int n) {
  detail::checkLengthAt(detail::GivenChain{chain}, site::checkLengthInNew, n);
  return detail::newInitialised<MV>(n);
}
template <MVector MV>
MV new_(Int n, std::source_location where = std::source_location::current()) {
  detail::checkLengthAt(detail::CallerLocation{"new", where}, site::checkLengthInNew, n);
  return detail::newInitialised<MV>(n);
}

// A new array of n elements, not initialised. n must not be negative.
template <MVector MV>
MV unsafeNew(Int n) {
  return MVectorImpl<MV>::basicUnsafeNew(n);
}

// A new array of max(n, 0) copies of x.
template <MVector MV, class X>
MV replicate(Int n, const X& x) {
  return MVectorImpl<MV>::basicUnsafeReplicate(std::max(n, Int{0}), toSlot<detail::Elem<MV>>(x));
}

// A new array whose element i is f i, for i in 0..n-1 (empty when n <= 0).
// A deferred slot receives the application unevaluated.
template <MVector MV, class F>
MV generate(Int n, F f) {
  using E = detail::Elem<MV>;
  MV a = detail::newInitialised<MV>(std::max(n, Int{0}));
  const auto fn = Data::Vector::Generic::Base::holdFn<E>(std::move(f));
  for (Int i = 0; i < n; ++i) MVectorImpl<MV>::basicUnsafeWrite(a, i, detail::applyToSlot<E>(fn, i));
  return a;
}

// A new array whose element i is the result of the action f i, run for i in
// 0..n-1 in this order, each result stored before the next run.
template <MVector MV, class F>
MV generateM(Int n, F f) {
  MV a = detail::newInitialised<MV>(std::max(n, Int{0}));
  for (Int i = 0; i < n; ++i) detail::put(a, i, Platform::call(f, i));
  return a;
}

// A new array with v's elements; shares no storage with v. One allocation.
template <MVector MV>
MV clone(const MV& v) {
  using MI = MVectorImpl<MV>;
  MV a = MI::basicUnsafeNew(MI::basicLength(v));
  MI::basicUnsafeCopy(a, v);
  return a;
}

// length + by elements, v's first, the new tail initialised; fails unless
// by >= 0. v itself is not changed.
template <MVector MV>
MV grow(const CallStack& chain, const MV& v, Int by) {
  detail::checkLengthAt(detail::GivenChain{chain}, site::checkLengthInGrow, by);
  return detail::growAtBack(v, by, true);
}
template <MVector MV>
MV grow(const MV& v, Int by, std::source_location where = std::source_location::current()) {
  detail::checkLengthAt(detail::CallerLocation{"grow", where}, site::checkLengthInGrow, by);
  return detail::growAtBack(v, by, true);
}

// basicUnsafeGrow v by: the new tail not initialised. by must not be negative.
template <MVector MV>
MV unsafeGrow(const MV& v, Int by) {
  return detail::growAtBack(v, by, false);
}

// by + length elements, v's last, the new front initialised; fails unless
// by >= 0. One allocation and one block copy.
template <MVector MV>
MV growFront(const CallStack& chain, const MV& v, Int by) {
  detail::checkLengthAt(detail::GivenChain{chain}, site::checkLengthInGrowFront, by);
  return detail::growAtFront(v, by, true);
}
template <MVector MV>
MV growFront(const MV& v, Int by, std::source_location where = std::source_location::current()) {
  detail::checkLengthAt(detail::CallerLocation{"growFront", where}, site::checkLengthInGrowFront, by);
  return detail::growAtFront(v, by, true);
}

// As growFront, the new front not initialised. by must not be negative.
template <MVector MV>
MV unsafeGrowFront(const MV& v, Int by) {
  return detail::growAtFront(v, by, false);
}

// Releases what the elements refer to (basicClear).
template <MVector MV>
void clear(const MV& v) {
  MVectorImpl<MV>::basicClear(v);
}

// Every element becomes x (basicSet).
template <MVector MV, class X>
void set(const MV& v, const X& x) {
  MVectorImpl<MV>::basicSet(v, toSlot<detail::Elem<MV>>(x));
}

// Whether a and b share storage.
template <MVector MV>
bool overlaps(const MV& a, const MV& b) {
  return MVectorImpl<MV>::basicOverlaps(a, b);
}

// source's elements copied into target; fails when the two overlap, then when
// their lengths differ, before anything is written.
template <MVector MV>
void copy(const CallStack& chain, const MV& target, const MV& source) {
  detail::copyChecked(detail::GivenChain{chain}, target, source);
}
template <MVector MV>
void copy(const MV& target, const MV& source, std::source_location where = std::source_location::current()) {
  detail::copyChecked(detail::CallerLocation{"copy", where}, target, source);
}

// basicUnsafeCopy: equal lengths and no overlap are the caller's to keep.
template <MVector MV>
void unsafeCopy(const MV& target, const MV& source) {
  MVectorImpl<MV>::basicUnsafeCopy(target, source);
}

// source's elements copied into target, overlap allowed (the result is that
// of copying through a temporary); fails when the lengths differ.
template <MVector MV>
void move(const CallStack& chain, const MV& target, const MV& source) {
  detail::moveChecked(detail::GivenChain{chain}, target, source);
}
template <MVector MV>
void move(const MV& target, const MV& source, std::source_location where = std::source_location::current()) {
  detail::moveChecked(detail::CallerLocation{"move", where}, target, source);
}

// basicUnsafeMove: equal lengths are the caller's to keep.
template <MVector MV>
void unsafeMove(const MV& target, const MV& source) {
  MVectorImpl<MV>::basicUnsafeMove(target, source);
}

}  // namespace Data::Vector::Generic::Mutable
