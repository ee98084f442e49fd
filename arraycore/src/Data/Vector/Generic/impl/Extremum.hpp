#pragma once
#include <Data/Vector/Generic/impl/Build.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Extremum folds. They need an element: on an empty array they raise the
// empty-array fold error in its foldl1M' form. Every accumulator is
// evaluated as the fold goes.

namespace detail {
// acc starts at v[0]; x replaces it when Takes(acc, x).
template <class Takes, class V>
ValueOf<ElemOf<V>> extremum(const V& v) {
  using A = ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1MPrime);
  A acc = Platform::forcedAs<A>(read(v, 0));
  for (Int i = 1; i < n; ++i) {
    A x = Platform::forcedAs<A>(read(v, i));
    if (Takes{}(acc, x)) acc = std::move(x);
  }
  return acc;
}
struct MaxTakes {
  template <class A>
  bool operator()(const A& acc, const A& x) const {
    return acc <= x;
  }
};
struct MinTakes {
  template <class A>
  bool operator()(const A& acc, const A& x) const {
    return !(acc <= x);
  }
};
}  // namespace detail

// The element type's max folded from the left: acc becomes x when acc <= x,
// so of equal elements the last one wins (and a NaN accumulator stays).
template <Vector V>
detail::ValueOf<ElemOf<V>> maximum(const V& v) {
  return detail::extremum<detail::MaxTakes>(v);
}

// The element type's min folded from the left: acc stays when acc <= x, so
// of equal elements the first one wins.
template <Vector V>
detail::ValueOf<ElemOf<V>> minimum(const V& v) {
  return detail::extremum<detail::MinTakes>(v);
}

}  // namespace Data::Vector::Generic
