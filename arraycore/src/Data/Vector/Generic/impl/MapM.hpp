#pragma once
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Data/Vector/Generic/impl/Zip.hpp>
#include <Platform/Context.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Maps with actions of the caller's context C (Platform::Id, Direct, Maybe,
// EitherC, ...): one action per element, in index order, each run before the
// next element is read; a context that stops (an absent value, a Left) stops
// the traversal there. The gathering forms keep every result, as it comes
// and not evaluated, until the last action has run, then build the array
// with one allocation of n, so a stopped traversal allocates no array (in a
// context that may resume a continuation, each run that reaches the end
// builds its own). The effect-only forms keep nothing and give the unit
// value. W defaults to v's family at the results' type.

namespace detail {

// act(0), ..., act(n-1) in C for their effects, stopping at the context's
// failure; the results are dropped, never evaluated. Then atEnd().
template <class C, class Act, class End = NoEnd>
auto runN(Int n, const Act& act, const End& atEnd = {}) -> typename C::template M<Platform::Unit> {
  using Platform::Unit;
  if constexpr (Platform::Resuming<C>) {
    // The binds nest to the left, one per action; each run ends at atEnd().
    auto runs = C::pure(Unit{});
    for (Int i = 0; i < n; ++i)
      runs = C::bind(runs, [&act, i](const Unit&) {
        return C::bind(act(i), []<class Y>(const Lazy<Y>&) { return C::pure(Unit{}); });
      });
    return C::bind(runs, [&atEnd](const Unit&) {
      atEnd();
      return C::pure(Unit{});
    });
  } else {
    using Run = Platform::RunOf<C>;
    using Result = typename C::template M<Unit>;
    for (Int i = 0; i < n; ++i) {
      auto m = act(i);
      if (!Run::ok(m)) return Run::template failAs<Result>(std::move(m));
    }
    atEnd();
    return C::pure(Unit{});
  }
}

// The results' array type: W when given, else v's family at the value type
// the actions give.
template <class C, class W, class V, class Act>
using GatheredArray = ResultArray<W, V, ValueOf<std::remove_cvref_t<ActionValue<C, std::invoke_result_t<const Act&, Int>>>>>;

template <class C, class W, bool Indexed, class F, class V>
auto gatherM(const F& f, const V& v) {
  const auto act = [&](Int i) {
    if constexpr (Indexed)
      return Platform::call(f, i, read(v, i));
    else
      return Platform::call(f, read(v, i));
  };
  return gatherOver<C, GatheredArray<C, W, V, decltype(act)>>(VectorImpl<V>::basicLength(v), act);
}

template <class C, bool Indexed, class F, class V>
auto traverseM_(const F& f, const V& v) -> typename C::template M<Platform::Unit> {
  return runN<C>(VectorImpl<V>::basicLength(v), [&](Int i) {
    if constexpr (Indexed)
      return Platform::call(f, i, read(v, i));
    else
      return Platform::call(f, read(v, i));
  });
}

}  // namespace detail

// The array of the results of f (element i), in C.
template <class C, class W = void, Vector V, class F>
auto mapM(F f, const V& v) {
  return detail::gatherM<C, W, false>(f, v);
}

// The array of the results of f i (element i), in C.
template <class C, class W = void, Vector V, class F>
auto imapM(F f, const V& v) {
  return detail::gatherM<C, W, true>(f, v);
}

// mapM with the array first.
template <class C, class W = void, Vector V, class F>
auto forM(const V& v, F f) {
  return detail::gatherM<C, W, false>(f, v);
}

// imapM with the array first.
template <class C, class W = void, Vector V, class F>
auto iforM(const V& v, F f) {
  return detail::gatherM<C, W, true>(f, v);
}

namespace detail {
// The action that element i of v is, for C to run. In the identity context
// an action is its result and running it evaluates nothing, so the element
// goes on as stored; any other context evaluates the action to run it or to
// see whether it stopped.
template <class C, class V>
auto storedAction(const V& v, Int i) {
  if constexpr (std::is_same_v<C, Platform::Id>)
    return read(v, i);
  else
    return Platform::forcedAs<ValueOf<ElemOf<V>>>(read(v, i));
}
}  // namespace detail

// The actions that v's elements are, run in index order; their results.
template <class C, class W = void, Vector V>
auto sequence(const V& v) {
  const auto act = [&v](Int i) { return detail::storedAction<C>(v, i); };
  return detail::gatherOver<C, detail::GatheredArray<C, W, V, decltype(act)>>(VectorImpl<V>::basicLength(v), act);
}

// The actions that v's elements are, run in index order for their effects;
// the unit value.
template <class C, Vector V>
auto sequence_(const V& v) {
  return detail::runN<C>(VectorImpl<V>::basicLength(v), [&v](Int i) { return detail::storedAction<C>(v, i); });
}

// Runs f (element i) for each i in C, for its effects; gives the unit value.
template <class C, Vector V, class F>
auto mapM_(F f, const V& v) {
  return detail::traverseM_<C, false>(f, v);
}

// Runs f i (element i) for each i in C; gives the unit value.
template <class C, Vector V, class F>
auto imapM_(F f, const V& v) {
  return detail::traverseM_<C, true>(f, v);
}

// mapM_ with the array first.
template <class C, Vector V, class F>
auto forM_(const V& v, F f) {
  return detail::traverseM_<C, false>(f, v);
}

// imapM_ with the array first.
template <class C, Vector V, class F>
auto iforM_(const V& v, F f) {
  return detail::traverseM_<C, true>(f, v);
}

// imapM given the source's operations instead of its class implementation:
// basicLength(v) and basicUnsafeIndexM(v, i) (giving a Box), and the result
// type W. The families' own imapM and iforM come through here.
template <class C, Vector W, class Len, class Index, class F, class V>
auto imapM(Len basicLength, Index basicUnsafeIndexM, F f, const V& v) {
  const auto act = [&](Int i) { return Platform::call(f, i, std::invoke(basicUnsafeIndexM, v, i).unBox); };
  return detail::gatherOver<C, W>(std::invoke(basicLength, v), act);
}

// ===========================================================================
// Zips with actions: f on the pairs (element k of v, element k of w) for k
// below the shorter length, in index order, stopping at the context's
// failure; no element beyond the shorter length is passed or evaluated.

namespace detail {
// The pairs are taken by stepping v, then w: after the last pair, a v longer
// than w has its element at the shorter length m (at 0 when w's length is
// negative) read and dropped before the end is found.
template <class V1>
auto readPastShorter(const V1& v, Int m) {
  return [&v, end = clampCount(m)] {
    if (VectorImpl<V1>::basicLength(v) > end) (void)read(v, end);
  };
}

// f on element k of v and element k of w (after k itself in the indexed
// forms), v's read first: the two reads as arguments of one call would be
// in the compiler's order. By value: f may give back a reference to an
// element, which lives only as long as this call.
template <bool Indexed, class F, class V1, class V2>
auto onPair(const F& f, const V1& v, const V2& w, Int k) {
  auto x = read(v, k);
  if constexpr (Indexed)
    return Platform::call(f, k, std::move(x), read(w, k));
  else
    return Platform::call(f, std::move(x), read(w, k));
}
}  // namespace detail

// The array of the results of f (element k of v) (element k of w), in C.
template <class C, class W = void, Vector V1, Vector V2, class F>
auto zipWithM(F f, const V1& v, const V2& w) {
  const auto act = [&](Int k) { return detail::onPair<false>(f, v, w, k); };
  const Int m = detail::shortestLength(v, w);
  return detail::gatherOver<C, detail::GatheredArray<C, W, V1, decltype(act)>>(m, act, detail::AsIs{},
                                                                             detail::readPastShorter(v, m));
}

// The array of the results of f k (element k of v) (element k of w), in C.
template <class C, class W = void, Vector V1, Vector V2, class F>
auto izipWithM(F f, const V1& v, const V2& w) {
  const auto act = [&](Int k) { return detail::onPair<true>(f, v, w, k); };
  const Int m = detail::shortestLength(v, w);
  return detail::gatherOver<C, detail::GatheredArray<C, W, V1, decltype(act)>>(m, act, detail::AsIs{},
                                                                             detail::readPastShorter(v, m));
}

// Runs f (element k of v) (element k of w) for each k in C; the unit value.
template <class C, Vector V1, Vector V2, class F>
auto zipWithM_(F f, const V1& v, const V2& w) {
  const Int m = detail::shortestLength(v, w);
  return detail::runN<C>(m, [&](Int k) { return detail::onPair<false>(f, v, w, k); },
                         detail::readPastShorter(v, m));
}

// Runs f k (element k of v) (element k of w) for each k in C; the unit value.
template <class C, Vector V1, Vector V2, class F>
auto izipWithM_(F f, const V1& v, const V2& w) {
  const Int m = detail::shortestLength(v, w);
  return detail::runN<C>(m, [&](Int k) { return detail::onPair<true>(f, v, w, k); },
                         detail::readPastShorter(v, m));
}

}  // namespace Data::Vector::Generic
