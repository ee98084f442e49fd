#pragma once
// Bulk updates, permutations and maps of boxed arrays: the results own fresh
// storage and the source is never changed. The updates, accumulations,
// reverse, modify and the maps are the generic ones (elements stored as
// deferred applications, computed at most once, when used); backpermute
// reports its own fixed chain.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Construction.hpp>
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {

namespace detail {
ARRAYCORE_API const Platform::CallStack& backpermuteChain();
}  // namespace detail

// Element p = element is[p] of v, not evaluated; "index out of bounds (i,n)"
// for a position outside v, with backpermute's fixed chain.
template <class T, class I>
Vector<T> backpermute(const Vector<T>& v, const Vector<I>& is) {
  return Data::Vector::Generic::backpermute(detail::backpermuteChain(), v, is);
}

// map under its interface name: slot i is the deferred application f (v[i]).
template <class F, class T>
auto fmap(F f, const Vector<T>& v) {
  return Data::Vector::Generic::map(std::move(f), v);
}

// n slots holding x (not evaluated); v's elements are not read (operator <$).
template <class X, class T>
Vector<Platform::ValueOf<X>> replaceAll(X&& x, const Vector<T>& v) {
  return replicate(v.length, std::forward<X>(x));
}

}  // namespace Data::Vector
