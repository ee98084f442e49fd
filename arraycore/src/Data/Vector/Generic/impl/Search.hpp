#pragma once
#include <Data/Vector/Generic/impl/Build.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Searches. Elements are read in index order and handed over unevaluated;
// the search stops at its answer.

// Whether x == y for some element y (x on the left); no element after the
// first match is compared.
template <class X, Vector V>
bool elem(const X& x, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  using T = detail::ValueOf<ElemOf<V>>;
  const detail::ValueOf<X> key = Platform::forcedAs<detail::ValueOf<X>>(x);
  for (Int i = 0; i < n; ++i)
    if (static_cast<bool>(key == Platform::forcedAs<T>(detail::read(v, i)))) return true;
  return false;
}

// The negation of elem.
template <class X, Vector V>
bool notElem(const X& x, const V& v) {
  return !elem(x, v);
}

}  // namespace Data::Vector::Generic
