#pragma once
// The names every generic operation is written with (the two array classes,
// Int, deferred values) and the build steps: read an element, allocate, write
// one element, grow to fit, cut and freeze.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/Growth.hpp>
#include <Platform/Call.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Generic {

using Data::Vector::Generic::Base::ElemOf;
using Data::Vector::Generic::Base::MutableOf;
using Data::Vector::Generic::Base::toSlot;
using Data::Vector::Generic::Base::Vector;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;

namespace detail {

using Platform::lazyAs;
using Platform::ValueOf;

template <class V>
using MI = MVectorImpl<MutableOf<V>>;

// Element i of v, out of its box, unevaluated.
template <class V>
ElemOf<V> read(const V& v, Int i) {
  return VectorImpl<V>::basicUnsafeIndexM(v, i).unBox;
}

// Element i of v, unevaluated: by reference where the family keeps it as it
// is (basicUnsafeIndexRef), so a caller that only looks at it or copies it
// once makes no temporary handle; else as read gives it.
template <class V>
decltype(auto) readRef(const V& v, Int i) {
  if constexpr (requires { VectorImpl<V>::basicUnsafeIndexRef(v, i); })
    return VectorImpl<V>::basicUnsafeIndexRef(v, i);
  else
    return read(v, i);
}

// acc, then step(acc, x) for each element x of v from position `from` on,
// every element forced, as a plain A. A family whose slots are deferred
// handles may expose its window's slots (basicUnsafeSlots): an evaluated
// element is then read where it lies, with no handle copied and no count
// changed; any other goes through an out-of-line step, so the loop keeps acc
// in a register.
template <class A, class V, class Step>
[[gnu::noinline]] A stepOnForced(const Step& step, A acc, const V& v, Int i) {
  return step(std::move(acc), Platform::forcedAs<A>(read(v, i)));
}
template <class A, class V, class Step>
A foldValues(const V& v, Int from, A acc, const Step& step) {
  const Int n = VectorImpl<V>::basicLength(v);
  if constexpr (requires { VectorImpl<V>::basicUnsafeSlots(v)->evaluated(); }) {
    const auto* s = VectorImpl<V>::basicUnsafeSlots(v);
    using Slot = std::remove_cvref_t<decltype(*s)>;
    Int i = from;
    if constexpr (requires { Slot::forInlineRuns(s, s, [](auto) {}); })
      i = Slot::forInlineRuns(s + from, s + n, [&](auto x) { acc = step(std::move(acc), x); }) - s;
    for (; i < n; ++i) {
      if (const auto* x = s[i].evaluated()) [[likely]]
        acc = step(std::move(acc), *x);
      else
        acc = stepOnForced<A>(step, std::move(acc), v, i);
    }
  } else {
    for (Int i = from; i < n; ++i) acc = step(std::move(acc), Platform::forcedAs<A>(read(v, i)));
  }
  return acc;
}
// Element i of v forced, as a plain A: out of line, for loops that read
// evaluated elements in place.
template <class A, class V>
[[gnu::noinline]] A forcedValueAt(const V& v, Int i) {
  return Platform::forcedAs<A>(read(v, i));
}
// Element i of v forced, as a plain A (read as foldValues reads).
template <class A, class V>
A valueAt(const V& v, Int i) {
  if constexpr (requires { VectorImpl<V>::basicUnsafeSlots(v)->evaluated(); }) {
    if (const auto* x = VectorImpl<V>::basicUnsafeSlots(v)[i].evaluated()) [[likely]]
      return static_cast<A>(*x);
  }
  return Platform::forcedAs<A>(read(v, i));
}

// The build steps: allocate, write one element, grow to fit, cut and freeze.
template <class V>
MutableOf<V> alloc(Int n) {
  return MI<V>::basicUnsafeNew(n);
}
template <class V, class X>
void put(const MutableOf<V>& mv, Int j, X&& x) {
  MI<V>::basicUnsafeWrite(mv, j, toSlot<ElemOf<V>>(std::forward<X>(x)));
}
// put for a slot of a fresh array that nothing has written yet, the element
// made by make(). A family whose fresh slots hold nothing to release
// (basicUnsafeFreshSlot gives the slot's address) has it made in its slot,
// with no temporary element moved in.
template <class V, class Make>
void putFresh(const MutableOf<V>& mv, Int j, Make&& make) {
  if constexpr (requires { MI<V>::basicUnsafeFreshSlot(mv, j); })
    ::new (static_cast<void*>(MI<V>::basicUnsafeFreshSlot(mv, j))) ElemOf<V>(make());
  else
    put<V>(mv, j, make());
}
// The first j slots, frozen in place (all of them without a slice). A
// builder that is done with mv passes it as an rvalue, so a family whose
// freeze and slice take a dying array hand its storage on untouched.
template <class V, class MV>
  requires std::is_same_v<std::remove_cvref_t<MV>, MutableOf<V>>
V finish(MV&& mv, Int j) {
  if (j == MI<V>::basicLength(mv)) return VectorImpl<V>::basicUnsafeFreeze(std::forward<MV>(mv));
  return VectorImpl<V>::basicUnsafeFreeze(MI<V>::basicUnsafeSlice(0, j, std::forward<MV>(mv)));
}
using Data::Vector::Internal::addLengths;
// a + b for the lengths of ++, cons, snoc and the scans one element longer
// than their source. A unit array takes any length, negative included, so a
// sum can fall below an operand without wrapping: the wrapped sum is tested
// against both, and one below either raises the size-addition overflow with
// it (for lengths of 0 and up, exactly the sums that wrap).
inline Int lengthSum(Int a, Int b) {
  const Int s = Platform::wrapAdd(a, b);
  if (s < a || s < b) [[unlikely]]
    Data::Vector::Fusion::Bundle::Size::overflowError(s);
  return s;
}
// The growing build's step: room for the elements up to `end`.
template <class V>
void growTo(MutableOf<V>& mv, Int end) {
  Data::Vector::Internal::growToFit(mv, end);
}

inline constexpr Int clampCount(Int n) noexcept { return n > 0 ? n : 0; }

// Whether the call adapter passes the K-th of arguments X... to F deferred.
template <class F, std::size_t K, class... X>
inline constexpr bool lazyAt =
    ((Platform::lazyPositions<const F&, const X&...> >> (sizeof...(X) - 1 - K)) & 1u) != 0;

using Data::Vector::Generic::Base::applyToSlot;
using Data::Vector::Generic::Base::holdFn;

}  // namespace detail

}  // namespace Data::Vector::Generic
