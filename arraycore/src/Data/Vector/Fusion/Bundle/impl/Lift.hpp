#pragma once
// A pure bundle combined with a function whose results are actions of the
// caller's context C (Platform::Maybe, Platform::EitherC<E>, Platform::Direct,
// ...): the bundle is lifted into C (each pure step wrapped by C's pure) and
// the bundle operation of the same name runs there. The bundle-producing
// forms step nothing until their result is consumed; the others run their
// steps at once, in C.
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// A bundle of C whose elements are the results of the actions f x; b's hint.
template <class C, class F, PureBundle B>
auto mapM(F f, const B& b) {
  return Monadic::mapM(std::move(f), Monadic::lift<C>(b));
}

// Runs f x for every element, in order, for its effects; gives unit.
template <class C, class F, PureBundle B>
auto mapM_(F f, const B& b) {
  return Monadic::mapM_(std::move(f), Monadic::lift<C>(b));
}

// A bundle of C of the results of f x y in lockstep (a's element pulled
// first); the smaller hint of the two.
template <class C, class F, PureBundle A, PureBundle B>
auto zipWithM(F f, const A& a, const B& b) {
  return Monadic::zipWithM(std::move(f), Monadic::lift<C>(a), Monadic::lift<C>(b));
}

// Runs f x y for each pair in lockstep, for its effects; gives unit.
template <class C, class F, PureBundle A, PureBundle B>
auto zipWithM_(F f, const A& a, const B& b) {
  return Monadic::zipWithM_(std::move(f), Monadic::lift<C>(a), Monadic::lift<C>(b));
}

// A bundle of C of the elements for which the action p x gives true; the
// hint becomes a bound.
template <class C, class P, PureBundle B>
auto filterM(P p, const B& b) {
  return Monadic::filterM(std::move(p), Monadic::lift<C>(b));
}

// A bundle of C of the present values of the actions f x; the hint becomes a
// bound.
template <class C, class F, PureBundle B>
auto mapMaybeM(F f, const B& b) {
  return Monadic::mapMaybeM(std::move(f), Monadic::lift<C>(b));
}

// The left fold whose action f acc x gives each new accumulator, from z.
template <class C, class F, class Z, PureBundle B>
auto foldM(F f, Z z, const B& b) {
  return Monadic::foldM(std::move(f), std::move(z), Monadic::lift<C>(b));
}

// The left fold from the first element; a bundle without one fails with the
// error value of Foldl1M.
template <class C, class F, PureBundle B>
auto fold1M(F f, const B& b) {
  return Monadic::fold1M(std::move(f), Monadic::lift<C>(b));
}

// foldM with z and every accumulator evaluated before the next step.
template <class C, class F, class Z, PureBundle B>
auto foldMPrime(F f, Z z, const B& b) {
  return Monadic::foldMPrime(std::move(f), std::move(z), Monadic::lift<C>(b));
}

// fold1M with every accumulator evaluated; fails with the error value of
// Foldl1MPrime.
template <class C, class F, PureBundle B>
auto fold1MPrime(F f, const B& b) {
  return Monadic::fold1MPrime(std::move(f), Monadic::lift<C>(b));
}

}  // namespace Data::Vector::Fusion::Bundle
