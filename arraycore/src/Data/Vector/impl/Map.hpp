#pragma once
// Maps and traversals of boxed arrays. map, imap and the rest are the generic
// ones: slot i holds a deferred application, computed at most once, when
// used. The names below are the module's interface names for them.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Build.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector {

// map under its interface name: slot i is the deferred application f (v[i]).
template <class F, class T>
auto fmap(F f, const Vector<T>& v) {
  return Data::Vector::Generic::map(std::move(f), v);
}

// n slots holding x (not evaluated); v's elements are not read (operator <$).
template <class X, class T>
Vector<Platform::ValueOf<X>> replaceAll(X&& x, const Vector<T>& v) {
  return Data::Vector::replicate(v.length, std::forward<X>(x));
}

// The actions f v[0], f v[1], ... of context C, in index order; the array of
// their results (mapM under its applicative name).
template <class C, class F, class T>
auto traverse(F f, const Vector<T>& v) {
  return Data::Vector::Generic::mapM<C>(std::move(f), v);
}

// The actions that v's elements are, in index order; their results.
template <class C, class T>
auto sequenceA(const Vector<T>& v) {
  return Data::Vector::Generic::sequence<C>(v);
}

}  // namespace Data::Vector
