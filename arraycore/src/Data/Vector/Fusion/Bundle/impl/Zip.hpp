#pragma once
// The lockstep zips of two to six pure bundles with a plain function. They
// are the lockstep machine of the bundle layer at Id (one input stepped per
// step, in argument order; the first Done ends the zip); the zips into
// tuples are the bundle layer's own.
//
// An element of a plain-function zip is the deferred application of f to
// the inputs' elements: the zip never calls f, so stepping or counting the
// result raises nothing of f's, and f runs when, and only if, an element is
// used (once per element and per stream stepped: the chunk stream holds its
// own applications).
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>
#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Fusion::Bundle {

namespace detail {

// The combining of the plain-function zips: f applied to one element of each
// input, deferred, sharing the one copy of f.
template <class F>
struct Deferred {
  Platform::Shared<F> f;
  template <class... X>
  auto operator()(const X&... x) const {
    return Platform::deferCall<Platform::ValueOf<Platform::CallValue<F, const X&...>>>(f, x...);
  }
};

template <class Read, class F, PureBundle... B>
auto zipDeferred(Read order, F f, const B&... b) {
  return Monadic::detail::zipBundles<Id>(order, Deferred<F>{Platform::Shared<F>(std::move(f))}, b...);
}

}  // namespace detail

// f x y for each pair of positions, deferred; the smaller hint of the two.
template <class F, PureBundle A, PureBundle B>
auto zipWith(F f, const A& a, const B& b) {
  return detail::zipDeferred(Monadic::detail::Read2{}, std::move(f), a, b);
}
// f over three bundles, deferred.
template <class F, PureBundle A, PureBundle B, PureBundle C>
auto zipWith3(F f, const A& a, const B& b, const C& c) {
  return detail::zipDeferred(Monadic::detail::Read3{}, std::move(f), a, b, c);
}
// f over four bundles, deferred.
template <class F, PureBundle A, PureBundle B, PureBundle C, PureBundle D>
auto zipWith4(F f, const A& a, const B& b, const C& c, const D& d) {
  return detail::zipDeferred(Monadic::detail::Read4{}, std::move(f), a, b, c, d);
}
// f over five bundles, deferred.
template <class F, PureBundle A, PureBundle B, PureBundle C, PureBundle D, PureBundle E>
auto zipWith5(F f, const A& a, const B& b, const C& c, const D& d, const E& e) {
  return detail::zipDeferred(Monadic::detail::Read5{}, std::move(f), a, b, c, d, e);
}
// f over six bundles, deferred.
template <class F, PureBundle A, PureBundle B, PureBundle C, PureBundle D, PureBundle E, PureBundle G>
auto zipWith6(F f, const A& a, const B& b, const C& c, const D& d, const E& e, const G& g) {
  return detail::zipDeferred(Monadic::detail::Read6{}, std::move(f), a, b, c, d, e, g);
}

}  // namespace Data::Vector::Fusion::Bundle
