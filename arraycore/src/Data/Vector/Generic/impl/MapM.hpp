#pragma once
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Vector/Generic/impl/Build.hpp>
#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Platform/Context.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Maps with actions of the caller's context C (Platform::Id, Direct, Maybe,
// EitherC, ...): one action per element, in index order, each run before the
// next element is read; a context that stops (an absent value, a Left) stops
// the traversal there. The gathering forms keep every result, as it comes
// and not evaluated, until the last action has run, then build the array
// with one allocation of n (at the call: the contexts here never resume), so
// a stopped traversal allocates no array. The effect-only forms keep nothing
// and give the unit value. W defaults to v's family at the results' type.

namespace detail {

// f applied to element i (to i first, for the indexed forms).
template <bool Indexed, class F, class V>
decltype(auto) actionAt(const F& f, const V& v, Int i) {
  if constexpr (Indexed)
    return Platform::call(f, i, read(v, i));
  else
    return Platform::call(f, read(v, i));
}

template <class C, class W, bool Indexed, class F, class V>
auto gatherM(const F& f, const V& v) {
  using Run = Platform::RunOf<C>;
  using B = std::remove_cvref_t<ActionValue<C, decltype(actionAt<Indexed>(f, v, Int{0}))>>;
  using Out = ResultArray<W, V, ValueOf<B>>;
  using Result = typename C::template M<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  std::vector<B> results;
  for (Int i = 0; i < n; ++i) {
    auto m = actionAt<Indexed>(f, v, i);
    if (!Run::ok(m)) return Run::template failAs<Result>(std::move(m));
    results.push_back(Run::value(std::move(m)));
  }
  MutableOf<Out> mv = alloc<Out>(n);
  for (Int j = 0; j < n; ++j) put<Out>(mv, j, std::move(results[static_cast<std::size_t>(j)]));
  return Result(C::pure(finish<Out>(mv, n)));
}

template <class C, bool Indexed, class F, class V>
auto traverseM_(const F& f, const V& v) -> typename C::template M<Platform::Unit> {
  using Run = Platform::RunOf<C>;
  using Result = typename C::template M<Platform::Unit>;
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i) {
    auto m = actionAt<Indexed>(f, v, i);
    if (!Run::ok(m)) return Run::template failAs<Result>(std::move(m));
  }
  return C::pure(Platform::Unit{});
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

// The actions that v's elements are, run in index order; their results.
template <class C, class W = void, Vector V>
auto sequence(const V& v) {
  return mapM<C, W>([](const auto& act) { return act; }, v);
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

}  // namespace Data::Vector::Generic
