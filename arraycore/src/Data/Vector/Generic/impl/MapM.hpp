#pragma once
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/Build.hpp>
#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Maps with actions. The actions f v[0], f v[1], ... run in index order in the
// caller's context C and stop at its failure; their results are stored as
// they come, not evaluated, in an array of exactly n (built at the call: the
// contexts here never resume). W defaults to v's family at the results' type.

template <class C, class W = void, Vector V, class F>
auto mapM(F f, const V& v) {
  using E = ElemOf<V>;
  using T = detail::ValueOf<detail::ActionValue<C, Platform::CallResult<const F&, const E&>>>;
  using Out = detail::ResultArray<W, V, T>;
  using R = typename C::template M<Out>;
  using Run = Platform::RunOf<C>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = detail::alloc<Out>(n);
  for (Int i = 0; i < n; ++i) {
    auto r = Platform::call(f, detail::read(v, i));
    if (!Run::ok(r)) return Run::template failAs<R>(std::move(r));
    detail::put<Out>(mv, i, Run::value(std::move(r)));
  }
  return R(C::pure(detail::finish<Out>(mv, n)));
}

// The actions that v's elements are, run in index order; their results.
template <class C, class W = void, Vector V>
auto sequence(const V& v) {
  return mapM<C, W>([](const auto& act) { return act; }, v);
}

}  // namespace Data::Vector::Generic
