#pragma once
// The interface of types with an identity for their combination:
// Monoid<A>::mempty() and Monoid<A>::mappend(x, y). Specialise it per type.
#include <string>
#include <vector>

#include <Data/Semigroup.hpp>
#include <Platform/Trait.hpp>

namespace Data::Monoid {

template <class A>
struct Monoid : Platform::Marker {};

template <class A>
concept IsMonoid = Platform::Specialised<Monoid<A>> && requires(const A& x, const A& y) {
  { Monoid<A>::mempty() } -> std::convertible_to<A>;
  { Monoid<A>::mappend(x, y) } -> std::convertible_to<A>;
};

// Strings and vectors: the empty one, and concatenation.
template <class C, class Tr, class Al>
struct Monoid<std::basic_string<C, Tr, Al>> {
  using S = std::basic_string<C, Tr, Al>;
  static S mempty() { return S(); }
  static S mappend(const S& x, const S& y) { return Data::Semigroup::Semigroup<S>::combine(x, y); }
};
template <class T, class Al>
struct Monoid<std::vector<T, Al>> {
  using V = std::vector<T, Al>;
  static V mempty() { return V(); }
  static V mappend(const V& x, const V& y) { return Data::Semigroup::Semigroup<V>::combine(x, y); }
};

}  // namespace Data::Monoid
