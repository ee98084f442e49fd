#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ranges>
#include <source_location>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/Build.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Bulk updates, accumulations and permutations. The source is never changed:
// the updates, accumulations, modify and force change a private copy (one
// allocation and one block copy) and freeze it in place; the permutations are
// known-size builds. The checked updates and accumulations report fixed
// chains; backpermute takes its caller's. The unchecked forms are for
// positions the caller knows are in range; one that is not raises the
// checked form's failure rather than read or write outside the storage.

namespace site {
// The fixed chain of the checked updates: `checkIndex` over `upd` (the
// mutable module's entries) over `update`.
using Data::Vector::Generic::Mutable::site::checkIndexInUpdate;
using Data::Vector::Generic::Mutable::site::updInUpdate;
inline constexpr SrcLoc updateInUpdate = here.at(863, 34, 863, 42);
// The fixed chain of the checked accumulations: `checkIndex` over `upd` (the
// mutable module's entries) over `accum`.
using Data::Vector::Generic::Mutable::site::checkIndexInAccum;
using Data::Vector::Generic::Mutable::site::updInAccum;
inline constexpr SrcLoc accumInAccum = here.at(946, 36, 946, 43);
// backpermute pushes `index`, then `checkIndex`, on its caller's chain.
inline constexpr SrcLoc indexInBackpermute = here.at(997, 31, 997, 36);
inline constexpr SrcLoc checkIndexInBackpermute = here.at(1006, 15, 1006, 25);
}  // namespace site

namespace detail {

[[noreturn]] ARRAYCORE_API void failUpdateIndex(Int i, Int n);
[[noreturn]] ARRAYCORE_API void failAccumIndex(Int i, Int n);

// A pair as its value: a deferred pair is evaluated.
template <class P>
decltype(auto) pairValue(const P& p) {
  if constexpr (Platform::IsLazy<P>)
    return p.get();
  else
    return (p);
}

// Position k of an index array, not evaluated: a plain load where the array
// keeps its Ints back to back (data()), else read through its class.
template <class I>
auto positionAt(const I& is, Int k) {
  if constexpr (requires {
                  { is.data() } -> std::same_as<const Int*>;
                })
    return is.data()[k];
  else
    return read(is, k);
}

// Position k of an index array, evaluated.
template <class I>
Int indexAt(const I& is, Int k) {
  return Platform::forcedAs<Int>(positionAt(is, k));
}

enum class Change : std::uint8_t { Update, Accumulate };

// One change of the private copy: the pair evaluated, then its index
// tested, then the value stored, or f (current, operand) for an
// accumulation. Nothing else is evaluated. The unchecked forms test too: a
// position outside the copy would be written outside its storage.
template <class V, Change K, class H, class P>
void changeOne(const MutableOf<V>& mv, Int n, const H& fn, const P& p) {
  using E = ElemOf<V>;
  const auto& pr = pairValue(p);
  const Int i = Platform::forcedAs<Int>(std::get<0>(pr));
  if (!Platform::inRangeUnsigned(i, n)) [[unlikely]] {
    if constexpr (K == Change::Update)
      failUpdateIndex(i, n);
    else
      failAccumIndex(i, n);
  }
  if constexpr (K == Change::Update) {
    MI<V>::basicUnsafeWrite(mv, i, toSlot<E>(std::get<1>(pr)));
  } else {
    const E a = MI<V>::basicUnsafeRead(mv, i);
    MI<V>::basicUnsafeWrite(mv, i, applyToSlot<E>(fn, a, std::get<1>(pr)));
  }
}

struct NoFn {};

// Copy, change, freeze: the changes come from a list of pairs.
template <Change K, class V, class H, class R>
V changeList(const V& v, const H& fn, R&& ps) {
  MutableOf<V> mv = cloneMutable(v);
  const Int n = MI<V>::basicLength(mv);
  for (auto&& p : ps) changeOne<V, K>(mv, n, fn, p);
  return VectorImpl<V>::basicUnsafeFreeze(std::move(mv));
}

// Copy, change, freeze: the changes come from an array of pairs.
template <Change K, class V, class H, class P>
V changeArray(const V& v, const H& fn, const P& ps) {
  const Int m = VectorImpl<P>::basicLength(ps);
  MutableOf<V> mv = cloneMutable(v);
  const Int n = MI<V>::basicLength(mv);
  for (Int k = 0; k < m; ++k) changeOne<V, K>(mv, n, fn, read(ps, k));
  return VectorImpl<V>::basicUnsafeFreeze(std::move(mv));
}

// Copy, change, freeze: pair k is (is[k], xs[k]) for k below both lengths,
// both read (position first) before the position is evaluated. The pairs
// are taken by reading a position and then its value, so when the values
// end first the next position is read, never evaluated.
template <Change K, class V, class H, class I, class X>
V changeArrays(const V& v, const H& fn, const I& is, const X& xs) {
  const Int mi = VectorImpl<I>::basicLength(is);
  const Int mx = VectorImpl<X>::basicLength(xs);
  MutableOf<V> mv = cloneMutable(v);
  const Int n = MI<V>::basicLength(mv);
  Int k = 0;
  for (; k < mi && k < mx; ++k) changeOne<V, K>(mv, n, fn, std::pair{positionAt(is, k), read(xs, k)});
  if (k < mi) (void)positionAt(is, k);
  return VectorImpl<V>::basicUnsafeFreeze(std::move(mv));
}

template <class V>
using PairList = std::initializer_list<std::pair<Int, ValueOf<ElemOf<V>>>>;

}  // namespace detail

// v with each (i, x) of the list written in order (operator //); the last
// pair naming a position wins. "index out of bounds (i,n)" with the update
// chain for a position outside v.
template <Vector V, std::ranges::input_range R>
V upd(const V& v, R&& ps) {
  return detail::changeList<detail::Change::Update>(v, detail::NoFn{}, std::forward<R>(ps));
}
template <Vector V>
V upd(const V& v, detail::PairList<V> ps) {
  return detail::changeList<detail::Change::Update>(v, detail::NoFn{}, ps);
}

// As upd, the pairs from an array of pairs.
template <Vector V, Vector P>
V update(const V& v, const P& ps) {
  return detail::changeArray<detail::Change::Update>(v, detail::NoFn{}, ps);
}

// As upd with pair k = (is[k], xs[k]) for k below the shorter length.
template <Vector V, Vector I, Vector X>
V update_(const V& v, const I& is, const X& xs) {
  return detail::changeArrays<detail::Change::Update>(v, detail::NoFn{}, is, xs);
}

// The three for positions known to be in range: one that is not raises as
// in upd.
template <Vector V, std::ranges::input_range R>
V unsafeUpd(const V& v, R&& ps) {
  return detail::changeList<detail::Change::Update>(v, detail::NoFn{}, std::forward<R>(ps));
}
template <Vector V>
V unsafeUpd(const V& v, detail::PairList<V> ps) {
  return detail::changeList<detail::Change::Update>(v, detail::NoFn{}, ps);
}
template <Vector V, Vector P>
V unsafeUpdate(const V& v, const P& ps) {
  return detail::changeArray<detail::Change::Update>(v, detail::NoFn{}, ps);
}
template <Vector V, Vector I, Vector X>
V unsafeUpdate_(const V& v, const I& is, const X& xs) {
  return detail::changeArrays<detail::Change::Update>(v, detail::NoFn{}, is, xs);
}

// v with each (i, b) of the list folded in, in order: element i becomes
// f (element i) b (deferred in a deferred family, so repeated positions
// chain). "index out of bounds (i,n)" with the accumulate chain.
template <Vector V, class F, std::ranges::input_range R>
V accum(F f, const V& v, R&& ps) {
  return detail::changeList<detail::Change::Accumulate>(v, detail::holdFn<ElemOf<V>>(std::move(f)),
                                                        std::forward<R>(ps));
}

// As accum, the pairs from an array of pairs.
template <Vector V, class F, Vector P>
V accumulate(F f, const V& v, const P& ps) {
  return detail::changeArray<detail::Change::Accumulate>(v, detail::holdFn<ElemOf<V>>(std::move(f)), ps);
}

// As accum with pair k = (is[k], bs[k]) for k below the shorter length.
template <Vector V, class F, Vector I, Vector B>
V accumulate_(F f, const V& v, const I& is, const B& bs) {
  return detail::changeArrays<detail::Change::Accumulate>(v, detail::holdFn<ElemOf<V>>(std::move(f)), is, bs);
}

// The three for positions known to be in range: one that is not raises as
// in accum.
template <Vector V, class F, std::ranges::input_range R>
V unsafeAccum(F f, const V& v, R&& ps) {
  return detail::changeList<detail::Change::Accumulate>(v, detail::holdFn<ElemOf<V>>(std::move(f)),
                                                        std::forward<R>(ps));
}
template <Vector V, class F, Vector P>
V unsafeAccumulate(F f, const V& v, const P& ps) {
  return detail::changeArray<detail::Change::Accumulate>(v, detail::holdFn<ElemOf<V>>(std::move(f)), ps);
}
template <Vector V, class F, Vector I, Vector B>
V unsafeAccumulate_(F f, const V& v, const I& is, const B& bs) {
  return detail::changeArrays<detail::Change::Accumulate>(v, detail::holdFn<ElemOf<V>>(std::move(f)), is, bs);
}

// A private copy of v after act (given the copy as a mutable array) has run
// on it; act's result is ignored.
template <Vector V, class Act>
V modify(Act act, const V& v) {
  MutableOf<V> mv = detail::cloneMutable(v);
  std::invoke(act, std::as_const(mv));
  return VectorImpl<V>::basicUnsafeFreeze(std::move(mv));
}

// v's elements in storage of exactly their number. One allocation.
template <Vector V>
V force(const V& v) {
  return VectorImpl<V>::basicUnsafeFreeze(detail::cloneMutable(v));
}

// v's elements from the last to the first, as they were (not evaluated).
template <Vector V>
V reverse(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<V> mv = detail::alloc<V>(n);
  for (Int j = 0; j < n; ++j) detail::put<V>(mv, j, detail::read(v, n - 1 - j));
  return detail::finish<V>(std::move(mv), n);
}

namespace detail {
// Whether every column of an array stored column by column (Impl's
// basicColumns) keeps its elements back to back (data()).
template <class C>
concept BackToBack = requires(const C& c) { c.data(); };
template <class Cols>
struct ColumnsWithData : std::false_type {};
template <class... C>
struct ColumnsWithData<std::tuple<C...>> : std::bool_constant<(BackToBack<C> && ...)> {};
template <class Impl, class A>
concept ColumnsBackToBack =
    requires(const A& a) { Impl::basicColumns(a); } &&
    ColumnsWithData<std::remove_cvref_t<decltype(Impl::basicColumns(std::declval<const A&>()))>>::value;

// An index array that keeps its indices back to back. (Asked here, not in
// the loop's lambda: clang 16 crashes on a requires-expression there.)
template <class I>
concept IndicesBackToBack = requires(const I& is) {
  { is.data() } -> std::same_as<const Int*>;
};

// The address of element 0 of each column.
template <class Cols>
auto columnData(const Cols& cols) {
  return std::apply([](const auto&... c) { return std::tuple(c.data()...); }, cols);
}
// Element i of every source column to position p of its target column.
template <class To, class From, std::size_t... K>
void copyAcross(const To& to, Int p, const From& from, Int i, std::index_sequence<K...>) {
  ((std::get<K>(to)[p] = std::get<K>(from)[i]), ...);
}

template <class O, class V, class I>
V backpermuteFrom(const O& origin, const V& v, const I& is) {
  using MV = MutableOf<V>;
  const Int n = VectorImpl<V>::basicLength(v);
  const Int m = VectorImpl<I>::basicLength(is);
  MV mv = alloc<V>(m);
  // move(p, i) stores element i of v at position p of the result.
  const auto permute = [&](const auto& move) {
    // The bound and the indices' address as locals of the loop: read through
    // the captures, they were reloaded after every store, which the compiler
    // could not keep apart from them.
    const Int bound = n;
    const auto indexOf = [&] {
      if constexpr (IndicesBackToBack<I>)
        return [ks = is.data()](Int p) { return ks[p]; };
      else
        return [&is](Int p) { return indexAt(is, p); };
    }();
    for (Int p = 0; p < m; ++p) {
      const Int i = indexOf(p);
      if (!Platform::inRangeUnsigned(i, bound)) [[unlikely]]
        Data::Vector::Internal::failIndex(origin.get().push("index", site::indexInBackpermute),
                                          site::checkIndexInBackpermute, i, bound);
      move(p, i);
    }
  };
  // Where v keeps its elements back to back, their address is read once: the
  // read sits behind the test, so the compiler would not hoist it.
  if constexpr (requires {
                  { v.data() } -> std::same_as<const ElemOf<V>*>;
                }) {
    const ElemOf<V>* const xs = v.data();
    permute([&mv, xs](Int p, Int i) { put<V>(mv, p, xs[i]); });
  } else if constexpr (ColumnsBackToBack<VectorImpl<V>, V> && ColumnsBackToBack<MVectorImpl<MV>, MV>) {
    // Stored column by column, each column back to back: every column's
    // address is read once, and each component moves on its own. Read and
    // written as whole elements, the loop reloaded every column's address
    // after each store (15 instructions an element over a pair, against 10).
    const auto xs = columnData(VectorImpl<V>::basicColumns(v));
    const auto ys = columnData(MVectorImpl<MV>::basicColumns(mv));
    permute([xs, ys](Int p, Int i) {
      copyAcross(ys, p, xs, i, std::make_index_sequence<std::tuple_size_v<decltype(xs)>>{});
    });
  } else {
    permute([&mv, &v](Int p, Int i) { put<V>(mv, p, read(v, i)); });
  }
  return finish<V>(std::move(mv), m);
}
}  // namespace detail

// Element p = element is[p] of v; positions may repeat. "index out of bounds
// (i,n)" for a position outside v, with `index` and `checkIndex` pushed on
// the caller's chain.
template <Vector V, Vector I>
V backpermute(const CallStack& chain, const V& v, const I& is) {
  return detail::backpermuteFrom(detail::GivenChain{chain}, v, is);
}
template <Vector V, Vector I>
V backpermute(const V& v, const I& is, std::source_location where = std::source_location::current()) {
  return detail::backpermuteFrom(detail::CallerLocation{"backpermute", where}, v, is);
}

// As backpermute, for positions known to be in v: one that is not raises
// its failure with `index` and `checkIndex` alone as the chain.
template <Vector V, Vector I>
V unsafeBackpermute(const V& v, const I& is) {
  return detail::backpermuteFrom(detail::GivenChain{CallStack()}, v, is);
}

}  // namespace Data::Vector::Generic
