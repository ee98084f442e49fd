#pragma once
// The combining instances of every family: a <> b is a ++ b, the monoid's
// concatenation is concat. A family reaches them through its using-directive
// and adds only its empty array (mempty<T>(), whose type no argument gives)
// and its Data::Semigroup::Semigroup and Data::Monoid::Monoid
// specialisations, which stimes and the generic monoid folds need.
#include <ranges>
#include <utility>

#include <Data/List/NonEmpty.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Vector/Generic/impl/Append.hpp>

namespace Data::Vector::Generic {

// a ++ b: one allocation, two block copies.
template <Vector V>
V combine(const V& a, const V& b) {
  return append(a, b);
}

// combine under the neutral-element interface's name.
template <Vector V>
V mappend(const V& a, const V& b) {
  return append(a, b);
}

// The arrays of the list, in order, in one allocation; one array gives a
// fresh copy of it.
template <Vector V>
V sconcat(const Data::List::NonEmpty::NonEmpty<V>& vs) {
  return concatNE(vs);
}
template <std::ranges::input_range R>
  requires Vector<std::ranges::range_value_t<R>>
auto sconcat(R&& vs) {
  return concat(std::forward<R>(vs));
}

// v <> v <> ... <> v, n times, by the platform's repetition; "stimes:
// positive multiplier expected" for n < 1.
template <Vector V>
V stimes(Int n, const V& v) {
  return Data::Semigroup::stimes(n, v);
}

// The arrays of the list (any input range), in order, in one allocation.
template <std::ranges::input_range R>
  requires Vector<std::ranges::range_value_t<R>>
auto mconcat(R&& vs) {
  return concat(std::forward<R>(vs));
}

}  // namespace Data::Vector::Generic
