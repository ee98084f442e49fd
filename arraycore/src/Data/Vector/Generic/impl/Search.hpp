#pragma once
#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Searches. Elements are read in index order (findIndexR: from the last one
// back) and handed to the test unevaluated; a search stops at its answer, so
// nothing past it is tested. The equality forms call x == y with the sought
// value x on the left.

namespace detail {
// The value of x, read in place: a deferred x is evaluated.
template <class X>
decltype(auto) valueRef(const X& x) {
  if constexpr (Platform::IsLazy<X>)
    return x.get();
  else
    return (x);
}

// The test x == y on elements E as read, formed once before the array is
// read; a deferred x is evaluated by the first comparison, before the
// element, as x is =='s first argument.
template <class X, class E>
struct EqualsTo {
  X x;
  bool operator()(const E& y) const {
    decltype(auto) a = valueRef(x);
    return static_cast<bool>(a == valueRef(y));
  }
};
template <class E, class X>
EqualsTo<X, E> equalsTo(const X& x) {
  return {x};
}

// The first position from 0 whose element passes p, or where the walk
// ended: n, or 0 beside a unit array of negative length (so callers test
// >= n). Four tests per round, each still made in order and only until one
// passes, so the loop branches once per element and counts once per four.
template <class P, class V>
Int firstFrom0(const P& p, const V& v, Int n) {
  const auto passes = [&](Int i) { return static_cast<bool>(Platform::call(p, read(v, i))); };
  Int i = 0;
  for (; n - i >= 4; i += 4) {
    if (passes(i)) return i;
    if (passes(i + 1)) return i + 1;
    if (passes(i + 2)) return i + 2;
    if (passes(i + 3)) return i + 3;
  }
  while (i < n && !passes(i)) ++i;
  return i;
}

// The indices whose elements pass p, in increasing order: one allocation of n.
template <class W, class P, class V>
auto collectIndices(const P& p, const V& v) {
  using Out = ResultArray<W, V, Int>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = alloc<Out>(n);
  Int j = 0;
  for (Int i = 0; i < n; ++i)
    if (static_cast<bool>(Platform::call(p, read(v, i)))) put<Out>(mv, j++, i);
  return finish<Out>(std::move(mv), j);
}
}  // namespace detail

// Whether x == y for some element y; no element after the first match is
// compared.
template <class X, Vector V>
bool elem(const X& x, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  return detail::firstFrom0(detail::equalsTo<ElemOf<V>>(x), v, n) < n;
}

// The negation of elem.
template <class X, Vector V>
bool notElem(const X& x, const V& v) {
  return !elem(x, v);
}

// The first element that passes p, as stored (not evaluated by the search).
template <class P, Vector V>
std::optional<ElemOf<V>> find(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = detail::firstFrom0(p, v, n);
  if (i >= n) return std::nullopt;
  return detail::read(v, i);
}

// The lowest position whose element passes p.
template <class P, Vector V>
std::optional<Int> findIndex(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  const Int i = detail::firstFrom0(p, v, n);
  if (i >= n) return std::nullopt;
  return i;
}

// The highest position whose element passes p; elements before it are not
// tested.
template <class P, Vector V>
std::optional<Int> findIndexR(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = n > 0 ? n : 0; i-- > 0;)
    if (static_cast<bool>(Platform::call(p, detail::read(v, i)))) return i;
  return std::nullopt;
}

// The lowest position of an element y with x == y.
template <class X, Vector V>
std::optional<Int> elemIndex(const X& x, const V& v) {
  return findIndex(detail::equalsTo<ElemOf<V>>(x), v);
}

// Every position whose element passes p, in increasing order, as an array of
// Int of W (v's family by default). One allocation of length v.
template <class W = void, class P, Vector V>
auto findIndices(P p, const V& v) {
  return detail::collectIndices<W>(p, v);
}

// Every position of an element y with x == y; as findIndices.
template <class W = void, class X, Vector V>
auto elemIndices(const X& x, const V& v) {
  return detail::collectIndices<W>(detail::equalsTo<ElemOf<V>>(x), v);
}

}  // namespace Data::Vector::Generic
