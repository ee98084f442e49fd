#pragma once
// The lockstep zips of two to six pure bundles with a plain function. They
// are the lockstep machine of the bundle layer at Id (one input stepped per
// step, in argument order; the first Done ends the zip); the zips into
// tuples are the bundle layer's own.
//
// An element of a plain-function zip is f applied to the inputs' elements,
// computed as the zip steps when they are plain values and a deferred
// application of f, which the zip never calls, when any is deferred. The
// chunk stream, which materialisers write from, carries f and the elements
// unapplied, so the target's slots decide: a family with deferred slots
// stores a deferred application and f is not called.
#include <tuple>
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>
#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Fusion::Bundle {

namespace detail {

// f applied to one position's elements, taken as one tuple: the argument a
// one-element chunk carries to the slot it is written to. A Spread of a
// stateless f is stateless too, so its shared copy costs no cell.
template <class F>
struct Spread {
  [[no_unique_address]] F f;
  template <class... X>
  auto operator()(const std::tuple<X...>& xs) const {
    return std::apply([this](const X&... x) { return Platform::call(f, x...); }, xs);
  }
};

// The chunk of one position: f and the elements, unapplied. Points at the
// one copy of f that the chunk stream holds.
template <class F>
struct ApplyLater {
  Platform::Shared<Spread<F>> f;
  template <class... X>
  auto operator()(const X&... x) const {
    return Monadic::chunk::Apply<Spread<F>, std::tuple<X...>>{&f, std::tuple<X...>(x...)};
  }
};

// The chunks of a zip, made from its elements when read: the same lockstep
// over copies of the same inputs, each position's f and elements unapplied.
template <class F>
struct ZipMadeChunks {
  ApplyLater<F> later;
  template <class Comb, class Ins>
  struct Over;
  template <class Comb, class... St>
  struct Over<Comb, std::tuple<St...>> {
    using type = Monadic::detail::ZipStep<Id, Comb, St...>;
  };
  template <class ES>
  auto operator()(const ES& elems) const {
    using Step = typename Over<ApplyLater<F>, std::remove_cvref_t<decltype(elems.stepFn.ins)>>::type;
    return Monadic::makeStream<Id>(Step{elems.stepFn.ins, later}, elems.start);
  }
};

template <class Read, class F, PureBundle... B>
auto zipApplying(Read order, F f, B&&... b) {
  namespace MD = Monadic::detail;
  using First = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<B...>>>;
  using Comb = MD::CombinePlain<Id, F>;
  using Make = ZipMadeChunks<F>;
  using ES = decltype(MD::zipStream<Id>(std::declval<Comb>(), std::forward<B>(b)...));
  using SF = decltype(MD::zipHint(order, b...));
  // Built in place, with no source array (as map's result is). The hint
  // first: the elements take over the streams of temporary inputs. The
  // chunks are made from the elements when read, so the zip holds its
  // inputs once.
  SF hint = MD::zipHint(order, b...);
  Make chunks{ApplyLater<F>{Platform::Shared<Spread<F>>(Spread<F>{f})}};
  return Monadic::Bundle<Id, typename First::Vec, ES, Monadic::DerivedChunks<Make, ES>, SF>{
      MD::zipStream<Id>(Comb{Platform::Shared<F>(std::move(f))}, std::forward<B>(b)...),
      Monadic::made<Monadic::DerivedChunks<Make, ES>>(std::move(chunks)), Monadic::made<Platform::Optional<typename First::Vec>>(),
      std::move(hint)};
}

}  // namespace detail

// f x y for each pair of positions; the smaller hint of the two.
template <class F, PureBundle A, PureBundle B>
auto zipWith(F f, A&& a, B&& b) {
  return detail::zipApplying(Monadic::detail::Read2{}, std::move(f), std::forward<A>(a), std::forward<B>(b));
}
// f over three bundles.
template <class F, PureBundle A, PureBundle B, PureBundle C>
auto zipWith3(F f, A&& a, B&& b, C&& c) {
  return detail::zipApplying(Monadic::detail::Read3{}, std::move(f), std::forward<A>(a), std::forward<B>(b),
                             std::forward<C>(c));
}
// f over four bundles.
template <class F, PureBundle A, PureBundle B, PureBundle C, PureBundle D>
auto zipWith4(F f, const A& a, const B& b, const C& c, const D& d) {
  return detail::zipApplying(Monadic::detail::Read4{}, std::move(f), a, b, c, d);
}
// f over five bundles.
template <class F, PureBundle A, PureBundle B, PureBundle C, PureBundle D, PureBundle E>
auto zipWith5(F f, const A& a, const B& b, const C& c, const D& d, const E& e) {
  return detail::zipApplying(Monadic::detail::Read5{}, std::move(f), a, b, c, d, e);
}
// f over six bundles.
template <class F, PureBundle A, PureBundle B, PureBundle C, PureBundle D, PureBundle E, PureBundle G>
auto zipWith6(F f, const A& a, const B& b, const C& c, const D& d, const E& e, const G& g) {
  return detail::zipApplying(Monadic::detail::Read6{}, std::move(f), a, b, c, d, e, g);
}

}  // namespace Data::Vector::Fusion::Bundle
