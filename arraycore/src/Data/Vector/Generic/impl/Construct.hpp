#pragma once
#include <algorithm>
#include <concepts>
#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/Enum.hpp>
#include <Data/Vector/Generic/impl/Num.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Pure construction. Negative counts behave as 0, except in constructN and
// constructrN, which raise the length error.

// The array of no elements.
template <Vector V>
V empty() {
  return detail::finish<V>(detail::alloc<V>(0), 0);
}

// The array [x]. A strict family evaluates x first.
template <Vector V, class X>
V singleton(X&& x) {
  ElemOf<V> y = toSlot<ElemOf<V>>(std::forward<X>(x));
  MutableOf<V> mv = detail::alloc<V>(1);
  detail::put<V>(mv, 0, std::move(y));
  return detail::finish<V>(std::move(mv), 1);
}

// max(n, 0) copies of x, filled by one basicSet. A strict family evaluates x
// first, even when n <= 0; a deferred one shares the one x in every slot.
template <Vector V, class X>
V replicate(Int n, X&& x) {
  const ElemOf<V> y = toSlot<ElemOf<V>>(std::forward<X>(x));
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  detail::MI<V>::basicSet(detail::MI<V>::basicUnsafeSlice(0, m, mv), y);
  return detail::finish<V>(std::move(mv), m);
}

// [f 0, f 1, ..., f (n-1)]. One allocation.
template <Vector V, class F>
V generate(Int n, F f) {
  using E = ElemOf<V>;
  const Int m = detail::clampCount(n);
  auto fn = detail::holdFn<E>(std::move(f));
  MutableOf<V> mv = detail::alloc<V>(m);
  Platform::CellBatch batch(m);
  for (Int i = 0; i < m; ++i) detail::putFresh<V>(mv, i, [&] { return detail::applyToSlot<E>(&batch, fn, i); });
  return detail::finish<V>(std::move(mv), m);
}

// [x, f x, f (f x), ...], max(n, 0) elements, each applying f to the one
// before it (shared, in a deferred family). One allocation.
template <Vector V, class F, class X>
V iterateN(Int n, F f, X&& x) {
  using E = ElemOf<V>;
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  if (m > 0) {
    auto fn = detail::holdFn<E>(std::move(f));
    E prev = toSlot<E>(std::forward<X>(x));
    detail::put<V>(mv, 0, prev);
    for (Int j = 1; j < m; ++j) {
      prev = detail::applyToSlot<E>(fn, prev);
      detail::put<V>(mv, j, prev);
    }
  }
  return detail::finish<V>(std::move(mv), m);
}

namespace detail {
// The elements of the pairs f gives (an optional pair of element and next
// state) from s, until f gives none or `more(count so far)` is false; f is
// not called once it is. Growing build.
template <class V, class F, class S, class More>
V unfoldGrowing(const F& f, S s, More more) {
  MutableOf<V> mv = alloc<V>(0);
  Int j = 0;
  while (more(j)) {
    auto r = Platform::call(f, std::as_const(s));
    if (!r) break;
    auto&& [x, next] = *std::move(r);
    growTo<V>(mv, addLengths(j, 1));
    put<V>(mv, j, std::move(x));
    ++j;
    s = std::move(next);
  }
  return finish<V>(std::move(mv), j);
}
}  // namespace detail

// The elements of the pairs f gives (an optional pair of element and next
// state), from s, until f gives none. Growing build.
template <Vector V, class F, class S>
V unfoldr(F f, S s) {
  return detail::unfoldGrowing<V>(f, std::move(s), [](Int) { return true; });
}

// As unfoldr, with at most max(n, 0) elements: f is not called once n
// elements are taken. Growing build (the bound is not allocated up front).
template <Vector V, class F, class S>
V unfoldrN(Int n, F f, S s) {
  return detail::unfoldGrowing<V>(f, std::move(s), [n](Int j) { return j < n; });
}

// Exactly max(n, 0) elements of the pairs (element, next state) that f
// gives from s; f is called that many times. One allocation.
template <Vector V, class F, class S>
V unfoldrExactN(Int n, F f, S s) {
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  for (Int j = 0; j < m; ++j) {
    auto&& [x, next] = Platform::call(f, std::as_const(s));
    detail::put<V>(mv, j, std::move(x));
    s = std::move(next);
  }
  return detail::finish<V>(std::move(mv), m);
}

namespace detail {
// constructN and constructrN: element i is f of the view of the elements
// already built (the prefix, or the suffix when fromEnd), written into the
// one storage between a thaw and a freeze.
template <class V, bool FromEnd, class F>
V construct(Int n, F f, const Platform::SrcLoc& bottom) {
  using E = ElemOf<V>;
  using VI = VectorImpl<V>;
  if (n < 0) [[unlikely]]
    Data::Vector::Internal::failLengthUnder("new", bottom, site::checkLengthInNew, n);
  MutableOf<V> mv = MI<V>::basicUnsafeNew(n);
  MI<V>::basicInitialize(mv);
  V v = VI::basicUnsafeFreeze(mv);
  auto fn = holdFn<E>(std::move(f));
  for (Int i = 0; i < n; ++i) {
    const V built = FromEnd ? VI::basicUnsafeSlice(n - i, i, v) : VI::basicUnsafeSlice(0, i, v);
    E x = applyToSlot<E>(fn, built);
    MutableOf<V> w = VI::basicUnsafeThaw(v);
    MI<V>::basicUnsafeWrite(w, FromEnd ? n - 1 - i : i, std::move(x));
    v = VI::basicUnsafeFreeze(w);
  }
  return v;
}
}  // namespace detail

// Element i = f (the array of elements 0 .. i-1). "negative length n" for
// n < 0, before anything is allocated.
template <Vector V, class F>
V constructN(Int n, F f) {
  return detail::construct<V, false>(n, std::move(f), site::newInConstructN);
}

// Element j = f (the array of elements j+1 .. n-1), built from the end.
// "negative length n" for n < 0.
template <Vector V, class F>
V constructrN(Int n, F f) {
  return detail::construct<V, true>(n, std::move(f), site::newInConstructrN);
}

namespace detail {
// The length a sized range asks for: a size past any Int asks for more than
// memory holds, so the allocation refuses it.
template <class R>
Int sizeAsLength(R& xs) {
  const auto m = std::ranges::size(xs);
  return std::cmp_greater(m, Platform::maxInt) ? Platform::maxInt : static_cast<Int>(m);
}

// Slots 0 .. k-1 of mv from p[0 .. k-1]. The source is the caller's memory,
// which the fresh slots never overlap: said so (restrict), a plain family's
// writes become one block copy.
template <class V, class X>
void putFrom(const MutableOf<V>& mv, const X* __restrict p, Int k) {
  for (Int j = 0; j < k; ++j) put<V>(mv, j, p[j]);
}

// Writes the first k elements of a sized random-access range (k at most its
// size) to slots 0 .. k-1; a contiguous range is read through its pointer.
template <class V, class R>
void putPrefix(const MutableOf<V>& mv, R& xs, Int k) {
  if constexpr (std::ranges::contiguous_range<R>) {
    putFrom<V>(mv, std::ranges::data(xs), k);
  } else {
    const auto it = std::ranges::begin(xs);
    for (Int j = 0; j < k; ++j) put<V>(mv, j, it[j]);
  }
}

// A list whose values can be counted and computed by position without
// walking it (an integer enumeration): countFrom(j, most) values exist at
// positions j .. j + most - 1, at(k) is the value at position k, and next(x)
// the value after x.
template <class R>
concept PositionalList = requires(const R& r, Int j) {
  { r.countFrom(j, j) } -> std::same_as<Int>;
  r.next(r.at(j));
};

// The capacity a growing build ends on after n elements written one at a
// time: 0, 1, 2, 4, ... by the growth rule.
inline Int grownCapacity(Int n) {
  Int c = 0;
  while (c < n) c += Data::Vector::Internal::growthBy(c, c + 1);
  return c;
}

// Below this many elements a positional list takes the storage the growing
// build would end on at once; the growth between leaves nothing to see. A
// longer one (or an endless one) grows step by step, so what fails and with
// which length is what the growing build meets.
inline constexpr Int directCapacityLimit = Int{1} << 40;

// A list that shows its cells (Platform::List): each element's handle can be
// read from its cell without forcing the element.
template <class R>
concept CellList = requires(const std::remove_cvref_t<R>& xs) {
  xs.restOf(xs.cell());
  xs.cell()->headRef().lazy();
};

// Whether a build of V from the list R stores each element's handle as the
// list holds it, unevaluated: a deferred slot type and a list with cells. A
// strict family reads the list's values instead, evaluating each element as
// it stores it.
template <class V, class R>
inline constexpr bool movesHandles = Platform::IsLazy<ElemOf<V>> && CellList<R>;

// Walks the list xs cell by cell while more(count so far) holds (asked
// before each cell is read), calling each(count so far, element handle) on
// every element, unevaluated; only the cells are forced. Gives the count.
// The handle is borrowed from its cell: valid during the call.
template <class L, class More, class Each>
Int forEachHandle(const L& xs, const More& more, const Each& each) {
  Int j = 0;
  for (const L* at = &xs; more(j); ++j) {
    const auto* c = at->cell();
    if (!c) break;
    each(j, c->headRef().lazy());
    at = at->restOf(c);
  }
  return j;
}

// An element handle of a list, as a deferred slot of type E takes it: the
// handle itself, or its conversion deferred.
template <class E, class X>
E handleAs(const Lazy<X>& h) {
  return lazyAs<ValueOf<E>>(h);
}

// A growing build of the elements of xs, for lists and ranges whose length
// is not known: capacities 0, 1, 2, 4, ... A positional list ends on the same
// capacity, filled in one loop per allocation; a list with cells stores its
// elements' handles unevaluated in a deferred family.
template <class V, class R>
V fromListGrowing(R& xs) {
  if constexpr (movesHandles<V, R>) {
    MutableOf<V> mv = alloc<V>(0);
    const Int n = forEachHandle(
        xs, [](Int) { return true; },
        [&mv](Int j, const auto& h) {
          growTo<V>(mv, addLengths(j, 1));
          put<V>(mv, j, handleAs<ElemOf<V>>(h));
        });
    return finish<V>(std::move(mv), n);
  } else if constexpr (PositionalList<R>) {
    // A copy of its own, which the writes cannot reach: kept in registers.
    const R list = xs;
    const auto fill = [&list](const MutableOf<V>& mv, Int from, Int to) {
      auto x = list.at(from);
      for (Int t = from; t < to; ++t, x = list.next(x)) put<V>(mv, t, x);
    };
    if (const Int n = list.countFrom(0, directCapacityLimit); n < directCapacityLimit) {
      // One allocation: growing from no storage to the same capacity fails
      // (or not) as this does.
      MutableOf<V> mv = alloc<V>(grownCapacity(n));
      fill(mv, 0, n);
      return finish<V>(std::move(mv), n);
    }
    MutableOf<V> mv = alloc<V>(0);
    Int j = 0;
    while (list.countFrom(j, 1) > 0) {
      growTo<V>(mv, addLengths(j, 1));
      const Int k = list.countFrom(j, MI<V>::basicLength(mv) - j);
      fill(mv, j, j + k);
      j += k;
    }
    return finish<V>(std::move(mv), j);
  } else {
    MutableOf<V> mv = alloc<V>(0);
    Int j = 0;
    for (auto it = std::ranges::begin(xs); it != std::ranges::end(xs); ++it) {
      growTo<V>(mv, addLengths(j, 1));
      put<V>(mv, j, *it);
      ++j;
    }
    return finish<V>(std::move(mv), j);
  }
}
}  // namespace detail

// The elements of the list xs (any input range) in order. A range that knows
// its size fills one allocation of that size (a random-access one by index, a
// contiguous one as one copy loop); any other grows as a list is read.
template <Vector V, std::ranges::input_range R>
V fromList(R&& xs) {
  if constexpr (std::ranges::sized_range<R>) {
    const Int m = detail::sizeAsLength(xs);
    MutableOf<V> mv = detail::alloc<V>(m);
    if constexpr (std::ranges::random_access_range<R>) {
      detail::putPrefix<V>(mv, xs, m);
      return detail::finish<V>(std::move(mv), m);
    } else {
      // The size is trusted no further than the range's own end.
      Int j = 0;
      for (auto it = std::ranges::begin(xs); j < m && it != std::ranges::end(xs); ++it, ++j)
        detail::put<V>(mv, j, *it);
      return detail::finish<V>(std::move(mv), j);
    }
  } else {
    return detail::fromListGrowing<V>(xs);
  }
}
// A list written out: read as a list, so its storage grows as a list's does.
template <Vector V, class X>
V fromList(std::initializer_list<X> xs) {
  return detail::fromListGrowing<V>(xs);
}

// The first min(max(n, 0), length) elements of xs; no list cell after the
// n-th is read. One allocation of max(n, 0).
template <Vector V, std::ranges::input_range R>
V fromListN(Int n, R&& xs) {
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  if constexpr (std::ranges::sized_range<R> && std::ranges::random_access_range<R>) {
    Int k = 0;
    if (m > 0) {  // nothing wanted: the list is not looked at
      k = std::min(m, detail::sizeAsLength(xs));
      detail::putPrefix<V>(mv, xs, k);
    }
    return detail::finish<V>(std::move(mv), k);
  } else if constexpr (detail::movesHandles<V, R>) {
    // Nothing wanted: the list is not looked at; no cell past the m-th is read.
    const Int k = detail::forEachHandle(
        xs, [m](Int j) { return j < m; },
        [&mv](Int j, const auto& h) { detail::put<V>(mv, j, detail::handleAs<ElemOf<V>>(h)); });
    return detail::finish<V>(std::move(mv), k);
  } else {
    Int j = 0;
    if (m > 0) {
      auto it = std::ranges::begin(xs);
      const auto end = std::ranges::end(xs);
      for (; j < m; ++j) {
        // Move on only when another element is wanted.
        if (j > 0) ++it;
        if (it == end) break;
        detail::put<V>(mv, j, *it);
      }
    }
    return detail::finish<V>(std::move(mv), j);
  }
}
template <Vector V, class X>
V fromListN(Int n, std::initializer_list<X> xs) {
  return fromListN<V>(n, std::views::all(xs));
}

// [x, x+y, (x+y)+y, ...], max(n, 0) elements, the element so far on the left
// of N::plus. x and y are evaluated first, in this order, whatever n is.
template <Vector V, class N = void, class X, class Y>
V enumFromStepN(X&& x, Y&& y, Int n) {
  using E = ElemOf<V>;
  using T = detail::ValueOf<E>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<T>, N>;
  if constexpr (Platform::IsLazy<X>) x.force();
  const T step = Platform::forcedAs<T>(std::forward<Y>(y));
  const Int m = detail::clampCount(n);
  MutableOf<V> mv = detail::alloc<V>(m);
  if (m > 0) {
    E prev = toSlot<E>(std::forward<X>(x));
    detail::put<V>(mv, 0, prev);
    for (Int j = 1; j < m; ++j) {
      if constexpr (Platform::IsLazy<E>)
        prev = E::deferAfter(prev, [prev, step]() -> T { return Num::plus(prev.get(), step); });
      else
        prev = Num::plus(prev, step);
      detail::put<V>(mv, j, prev);
    }
  }
  return detail::finish<V>(std::move(mv), m);
}

// [x, x+1, (x+1)+1, ...], max(n, 0) elements; the step is N::fromInteger(1),
// made after x is evaluated (x, the step, n, as enumFromStepN takes them).
template <Vector V, class N = void, class X>
V enumFromN(X&& x, Int n) {
  using T = detail::ValueOf<ElemOf<V>>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<T>, N>;
  if constexpr (Platform::IsLazy<X>) x.force();
  auto one = Num::fromInteger(detail::IntegerLiteral{1});
  return enumFromStepN<V, Num>(std::forward<X>(x), std::move(one), n);
}

// The element type's enumeration from x to y (En::enumFromTo), x evaluated
// before y (the call adapter forces in order). Growing build.
template <Vector V, class En = void, class X>
V enumFromTo(const X& x, const X& y) {
  using T = detail::ValueOf<ElemOf<V>>;
  using Enum = std::conditional_t<std::is_void_v<En>, StdEnum<T>, En>;
  auto xs = Platform::call([](const T& a, const T& b) { return Enum::enumFromTo(a, b); }, x, y);
  return detail::fromListGrowing<V>(xs);
}

// The element type's enumeration from x, then y, to z (En::enumFromThenTo),
// x, y and z evaluated in this order. Growing build.
template <Vector V, class En = void, class X>
V enumFromThenTo(const X& x, const X& y, const X& z) {
  using T = detail::ValueOf<ElemOf<V>>;
  using Enum = std::conditional_t<std::is_void_v<En>, StdEnum<T>, En>;
  auto xs = Platform::call([](const T& a, const T& b, const T& c) { return Enum::enumFromThenTo(a, b, c); }, x, y, z);
  return detail::fromListGrowing<V>(xs);
}

}  // namespace Data::Vector::Generic
