#pragma once
#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Data/Vector/Generic/impl/Zip.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Maps. Each builds a fresh array; the source is only read.

// Element i = f (element i of v). W defaults to v's family at f's result
// type. One allocation of n; f is applied as the target's slots want it (the
// zips' build, over one input).
template <class W = void, Vector V, class F>
auto map(F f, const V& v) {
  using E = ElemOf<V>;
  using Out = detail::ResultArray<W, V, detail::ValueOf<Platform::CallResult<const F&, const E&>>>;
  using EO = ElemOf<Out>;
  return detail::zipBuild<Out, false>(detail::holdFn<EO>(std::move(f)), v);
}

// Element i = f i (element i of v). One allocation of n.
template <class W = void, Vector V, class F>
auto imap(F f, const V& v) {
  using E = ElemOf<V>;
  using Out = detail::ResultArray<W, V, detail::ValueOf<Platform::CallResult<const F&, const Int&, const E&>>>;
  using EO = ElemOf<Out>;
  return detail::zipBuild<Out, true>(detail::holdFn<EO>(std::move(f)), v);
}

// Element i = the pair (i, element i of v), the element as read. W defaults
// to v's family at pairs of Int and the element's value type; a family whose
// slots are deferred holds each pair as a deferred value over the element.
template <class W = void, Vector V>
auto indexed(const V& v) {
  using E = ElemOf<V>;
  using T = detail::ValueOf<E>;
  using Out = detail::ResultArray<W, V, std::pair<Int, T>>;
  using EO = ElemOf<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = detail::alloc<Out>(n);
  if constexpr (std::is_constructible_v<EO, std::pair<Int, E>>) {
    for (Int i = 0; i < n; ++i) detail::put<Out>(mv, i, EO(std::pair<Int, E>(i, detail::read(v, i))));
  } else {
    auto fn = detail::holdFn<EO>([](Int i, const T& x) { return std::pair<Int, T>(i, x); });
    for (Int i = 0; i < n; ++i) detail::put<Out>(mv, i, detail::applyToSlot<EO>(fn, i, detail::read(v, i)));
  }
  return detail::finish<Out>(std::move(mv), detail::clampCount(n));  // as the zips: no negative length
}

// The elements of the arrays f gives for element 0, 1, ... of v, in order.
// Growing build; each inner array is copied as one block.
template <Vector V, class F>
auto concatMap(F f, const V& v) {
  using E = ElemOf<V>;
  using Out = detail::ValueOf<Platform::CallResult<const F&, const E&>>;
  static_assert(Vector<Out>, "concatMap's function gives arrays");
  using M = detail::MI<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = detail::alloc<Out>(0);
  Int j = 0;
  for (Int i = 0; i < n; ++i) {
    E x = detail::read(v, i);
    const Out w = Platform::forcedAs<Out>(Platform::call(f, x));
    const Int m = VectorImpl<Out>::basicLength(w);
    const Int end = detail::addLengths(j, m);
    detail::growTo<Out>(mv, end);
    VectorImpl<Out>::basicUnsafeCopy(M::basicUnsafeSlice(j, m, mv), w);
    j = end;
  }
  return detail::finish<Out>(std::move(mv), j);
}

}  // namespace Data::Vector::Generic
