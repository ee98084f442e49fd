#pragma once
#include <Platform/Ordering.hpp>

#include <Data/Vector/Generic/impl/Common.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Comparisons, element by element; the element of a is always the first
// argument. Nothing is allocated; the walk stops at the first deciding pair.

// Whether a and b have the same length and eq holds for every pair of
// elements at the same position. Lengths that differ answer at once, without
// calling eq.
template <class F, Vector V, Vector W>
bool eqBy(F eq, const V& a, const W& b) {
  const Int na = VectorImpl<V>::basicLength(a);
  const Int nb = VectorImpl<W>::basicLength(b);
  if (na != nb) return false;
  for (Int i = 0; i < na; ++i) {
    ElemOf<V> x = detail::read(a, i);
    ElemOf<W> y = detail::read(b, i);
    if (!static_cast<bool>(Platform::call(eq, x, y))) return false;
  }
  return true;
}

// The lexicographic ordering of a against b under f (giving a
// Platform::Ordering, or a C++ strong or weak ordering): the first pair that
// is not EQ decides; otherwise a proper prefix is LT.
template <class F, Vector V, Vector W>
Platform::Ordering cmpBy(F f, const V& a, const W& b) {
  const Int na = VectorImpl<V>::basicLength(a);
  const Int nb = VectorImpl<W>::basicLength(b);
  for (Int i = 0;; ++i) {
    if (i >= na) return i < nb ? Platform::Ordering::LT : Platform::Ordering::EQ;
    ElemOf<V> x = detail::read(a, i);
    if (i >= nb) return Platform::Ordering::GT;
    ElemOf<W> y = detail::read(b, i);
    const Platform::Ordering r = Platform::toOrdering(Platform::call(f, x, y));
    if (r != Platform::Ordering::EQ) return r;
  }
}

}  // namespace Data::Vector::Generic
