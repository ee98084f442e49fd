#pragma once
#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Folds with actions of the caller's context C: f acc x (f acc i x for the
// indexed forms) is run for each element in index order, each action's
// result becoming the next accumulator; a context that stops (an absent
// value, a Left) stops the fold there, before the next element is read. The
// unprimed forms never evaluate an accumulator (it stays deferred when z,
// the elements or the actions' results are); the Prime forms evaluate z and
// every result before the next element is read. The fold1M forms start from
// element 0 and raise the empty-array fold error on an empty array. The
// effect-only forms (suffix _) run the fold and give the unit value. Nothing
// is allocated, but by a context that may resume a continuation (one
// accumulator a run).

namespace detail {

// The accumulator of an unprimed fold from a start of type S under f: a
// deferred value when the start or f's results are deferred (always, in a
// context that may resume a continuation: it hands its values deferred).
template <class F, class S, class E, bool Indexed>
struct FoldMAction {
  using type = Platform::CallResult<const F&, const S&, const E&>;
};
template <class F, class S, class E>
struct FoldMAction<F, S, E, true> {
  using type = Platform::CallResult<const F&, const S&, const Int&, const E&>;
};
template <class C, class F, class S, class E, bool Indexed>
struct FoldMAcc {
  using R = std::remove_cvref_t<ActionValue<C, std::remove_cvref_t<typename FoldMAction<F, S, E, Indexed>::type>>>;
  using type = Platform::KeptAccumulator<C, S, R>;
};

using Platform::asAccumulator;

// f on the accumulator and element i (after i in the indexed forms). By
// value: f may give back a reference to the element, which lives only as
// long as this call.
template <bool Indexed, class F, class A, class V>
auto foldStep(const F& f, const A& acc, const V& v, Int i) {
  if constexpr (Indexed)
    return Platform::call(f, acc, i, read(v, i));
  else
    return Platform::call(f, acc, read(v, i));
}

// In a context that may resume a continuation more than once the binds nest
// to the left, one per element, each run carrying its own accumulator (kept
// deferred by the unprimed forms, as the loop below keeps it).
template <class C, bool Indexed, class Acc, class F, class V>
auto foldMResuming(const F& f, Acc acc, const V& v, Int from, Int n) {
  auto runs = C::pure(std::move(acc));
  for (Int i = from; i < n; ++i)
    runs = C::bind(runs, [&f, &v, i](const Lazy<ValueOf<Acc>>& a) {
      return C::bind(foldStep<Indexed>(f, a, v, i),
                     []<class Y>(const Lazy<Y>& y) { return C::pure(asAccumulator<Acc>(y)); });
    });
  return runs;
}

// The fold from acc at position `from`; Acc is a plain value type for the
// Prime forms, so each result is evaluated as it is stored.
template <class C, bool Indexed, class Acc, class F, class V>
auto foldMFrom(const F& f, Acc acc, const V& v, Int from, Int n) {
  if constexpr (Platform::Resuming<C>) {
    return foldMResuming<C, Indexed>(f, std::move(acc), v, from, n);
  } else {
    using Run = Platform::RunOf<C>;
    using Result = typename C::template M<Acc>;
    for (Int i = from; i < n; ++i) {
      auto m = foldStep<Indexed>(f, std::as_const(acc), v, i);
      if (!Run::ok(m)) return Run::template failAs<Result>(std::move(m));
      acc = asAccumulator<Acc>(Run::value(std::move(m)));
    }
    return Result(C::pure(std::move(acc)));
  }
}

template <class C, bool Indexed, bool Primed, class F, class Z, class V>
auto foldMWith(const F& f, Z z, const V& v) {
  using Acc = std::conditional_t<Primed, ValueOf<Z>, typename FoldMAcc<C, F, Z, ElemOf<V>, Indexed>::type>;
  const Int n = VectorImpl<V>::basicLength(v);
  return foldMFrom<C, Indexed>(f, asAccumulator<Acc>(std::move(z)), v, 0, n);
}

template <class C, bool Primed, class F, class V>
auto fold1MWith(const F& f, const V& v) {
  using E = ElemOf<V>;
  using Acc = std::conditional_t<Primed, ValueOf<E>, typename FoldMAcc<C, F, E, E, false>::type>;
  const Int n = VectorImpl<V>::basicLength(v);
  // Below 1, not at 0 only: a unit array of negative length has no element 0.
  if (n <= 0) [[unlikely]]
    emptyFoldError(Primed ? EmptyFold::Foldl1MPrime : EmptyFold::Foldl1M);
  return foldMFrom<C, false>(f, asAccumulator<Acc>(read(v, 0)), v, 1, n);
}

// The fold's action followed by the unit value; its accumulator is dropped
// unevaluated.
template <class C, class MA>
auto thenUnit(MA&& m) -> typename C::template M<Platform::Unit> {
  if constexpr (Platform::Resuming<C>) {
    return C::bind(m, []<class Y>(const Lazy<Y>&) { return C::pure(Platform::Unit{}); });
  } else {
    using Run = Platform::RunOf<C>;
    using Result = typename C::template M<Platform::Unit>;
    if (!Run::ok(m)) return Run::template failAs<Result>(std::forward<MA>(m));
    return Result(C::pure(Platform::Unit{}));
  }
}

}  // namespace detail

// In C: f z x0, then f a1 x1 with its result a1, ...; gives the last result
// (z when v is empty), unevaluated.
template <class C, class F, class Z, Vector V>
auto foldM(F f, Z z, const V& v) {
  return detail::foldMWith<C, false, false>(f, std::move(z), v);
}

// As foldM, f also given the position: f acc i x.
template <class C, class F, class Z, Vector V>
auto ifoldM(F f, Z z, const V& v) {
  return detail::foldMWith<C, true, false>(f, std::move(z), v);
}

// As foldM, z and every result evaluated before the next element is read.
template <class C, class F, class Z, Vector V>
auto foldMPrime(F f, Z z, const V& v) {
  return detail::foldMWith<C, false, true>(f, std::move(z), v);
}

// As ifoldM, z and every result evaluated.
template <class C, class F, class Z, Vector V>
auto ifoldMPrime(F f, Z z, const V& v) {
  return detail::foldMWith<C, true, true>(f, std::move(z), v);
}

// foldM f (element 0) over the rest; the foldl1M form of the empty-array
// fold error on an empty array.
template <class C, class F, Vector V>
auto fold1M(F f, const V& v) {
  return detail::fold1MWith<C, false>(f, v);
}

// As fold1M, element 0 and every result evaluated; the foldl1M' form on an
// empty array.
template <class C, class F, Vector V>
auto fold1MPrime(F f, const V& v) {
  return detail::fold1MWith<C, true>(f, v);
}

// foldM for its effects: the unit value.
template <class C, class F, class Z, Vector V>
auto foldM_(F f, Z z, const V& v) {
  return detail::thenUnit<C>(foldM<C>(std::move(f), std::move(z), v));
}

// ifoldM for its effects.
template <class C, class F, class Z, Vector V>
auto ifoldM_(F f, Z z, const V& v) {
  return detail::thenUnit<C>(ifoldM<C>(std::move(f), std::move(z), v));
}

// foldMPrime for its effects.
template <class C, class F, class Z, Vector V>
auto foldMPrime_(F f, Z z, const V& v) {
  return detail::thenUnit<C>(foldMPrime<C>(std::move(f), std::move(z), v));
}

// ifoldMPrime for its effects.
template <class C, class F, class Z, Vector V>
auto ifoldMPrime_(F f, Z z, const V& v) {
  return detail::thenUnit<C>(ifoldMPrime<C>(std::move(f), std::move(z), v));
}

// fold1M for its effects.
template <class C, class F, Vector V>
auto fold1M_(F f, const V& v) {
  return detail::thenUnit<C>(fold1M<C>(std::move(f), v));
}

// fold1MPrime for its effects.
template <class C, class F, Vector V>
auto fold1MPrime_(F f, const V& v) {
  return detail::thenUnit<C>(fold1MPrime<C>(std::move(f), v));
}

}  // namespace Data::Vector::Generic
