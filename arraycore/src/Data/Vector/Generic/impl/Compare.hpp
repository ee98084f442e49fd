#pragma once
#include <functional>

#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Platform/Ordering.hpp>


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
// is not EQ decides; otherwise a proper prefix is LT. This form takes each
// array's basicLength and basicUnsafeIndexM (giving a Box) instead of its
// class implementation; the families' own comparisons come through here.
// Where a ends first, b's element there is read (and dropped) before LT.
template <class LenA, class IndexA, class LenB, class IndexB, class F, class A, class B>
Platform::Ordering cmpBy(LenA lengthA, IndexA indexA, LenB lengthB, IndexB indexB, F f, const A& a, const B& b) {
  const Int na = std::invoke(lengthA, a);
  const Int nb = std::invoke(lengthB, b);
  for (Int i = 0;; ++i) {
    if (i >= na) {
      if (i >= nb) return Platform::Ordering::EQ;
      (void)std::invoke(indexB, b, i);
      return Platform::Ordering::LT;
    }
    const auto x = std::invoke(indexA, a, i).unBox;
    if (i >= nb) return Platform::Ordering::GT;
    const auto y = std::invoke(indexB, b, i).unBox;
    const Platform::Ordering r = Platform::toOrdering(Platform::call(f, x, y));
    if (r != Platform::Ordering::EQ) return r;
  }
}

template <class F, Vector V, Vector W>
Platform::Ordering cmpBy(F f, const V& a, const W& b) {
  return cmpBy(&VectorImpl<V>::basicLength, &VectorImpl<V>::basicUnsafeIndexM, &VectorImpl<W>::basicLength,
               &VectorImpl<W>::basicUnsafeIndexM, std::move(f), a, b);
}

// Whether a and b have the same elements, by the element type's ==.
template <Vector V>
bool eq(const V& a, const V& b) {
  return eqBy(Platform::equal, a, b);
}

// The lexicographic ordering of a against b by the element type's order
// (Platform::compare: a partial order answers LT, then EQ, then GT, so an
// unordered pair, a NaN, is GT).
template <Vector V>
Platform::Ordering cmp(const V& a, const V& b) {
  return cmpBy(Platform::compare, a, b);
}

}  // namespace Data::Vector::Generic
