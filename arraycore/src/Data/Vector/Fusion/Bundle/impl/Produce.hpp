#pragma once
// Pure bundles from nothing, from one element, from a count, a seed, a run
// of values or a list: the producers with the context fixed to Id. V is the
// array type the bundle is for.
#include <initializer_list>
#include <ranges>
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// No elements; Exact 0.
template <class V, class E = Generic::Base::ElemOf<V>>
auto empty() {
  return Monadic::empty<Id, V, E>();
}

// The one element x; Exact 1.
template <class V, class X>
auto singleton(X x) {
  return Monadic::singleton<Id, V>(std::move(x));
}

// x, max(n, 0) times, x unexamined; one chunk filled by the target's basicSet.
template <class V, class X>
auto replicate(Int n, X x) {
  return Monadic::replicate<Id, V>(n, std::move(x));
}

// f 0, ..., f (n - 1); Exact max(n, 0).
template <class V, class F>
auto generate(Int n, F f) {
  return Monadic::generate<Id, V>(n, std::move(f));
}

// The elements f gives from seed s while it gives a pair (element, next
// seed); Unknown.
template <class V, class F, class S>
auto unfoldr(F f, S s) {
  return Monadic::unfoldr<Id, V>(std::move(f), std::move(s));
}

// At most max(n, 0) elements of unfoldr; f is not called once n are given.
// Unknown.
template <class V, class F, class S>
auto unfoldrN(Int n, F f, S s) {
  return Monadic::unfoldrN<Id, V>(n, std::move(f), std::move(s));
}

// Exactly max(n, 0) elements; f gives a pair every time. Max max(n, 0).
template <class V, class F, class S>
auto unfoldrExactN(Int n, F f, S s) {
  return Monadic::unfoldrExactN<Id, V>(n, std::move(f), std::move(s));
}

// x, f x, f (f x), ...: max(n, 0) elements; Exact max(n, 0).
template <class V, class F, class X>
auto iterateN(Int n, F f, X x) {
  return Monadic::iterateN<Id, V>(n, std::move(f), std::move(x));
}

// x, x + y, x + y + y, ...: max(n, 0) values by N::plus (or the type's own
// addition); Exact max(n, 0).
template <class V, class N = void, class X>
auto enumFromStepN(X x, X y, Int n) {
  return Monadic::enumFromStepN<Id, V, N>(std::move(x), std::move(y), n);
}

// The run that En::enumFromTo(x, y) lists, read as it is stepped; Unknown.
template <class V, class En, class X>
auto enumFromTo(X x, X y) {
  return Monadic::enumFromTo<Id, V, En>(std::move(x), std::move(y));
}

// The run that En::enumFromThenTo(x, x2, y) lists; Unknown.
template <class V, class En, class X>
auto enumFromThenTo(X x, X x2, X y) {
  return Monadic::enumFromThenTo<Id, V, En>(std::move(x), std::move(x2), std::move(y));
}

// Every element of a list, read cell by cell; Unknown.
template <class V, std::ranges::input_range R>
auto fromList(R&& xs) {
  return Monadic::fromList<Id, V>(std::forward<R>(xs));
}
template <class V, class X>
auto fromList(std::initializer_list<X> xs) {
  return Monadic::fromList<Id, V>(xs);
}

// The first max(n, 0) elements of a list; the cell after them is not read.
// Max max(n, 0).
template <class V, std::ranges::input_range R>
auto fromListN(Int n, R&& xs) {
  return Monadic::fromListN<Id, V>(n, std::forward<R>(xs));
}
template <class V, class X>
auto fromListN(Int n, std::initializer_list<X> xs) {
  return Monadic::fromListN<Id, V>(n, xs);
}

// Every element of a list, with the caller's hint sz taken on trust.
template <class V, std::ranges::input_range R>
auto unsafeFromList(Size::Size sz, R&& xs) {
  return Monadic::unsafeFromList<Id, V>(std::move(sz), std::forward<R>(xs));
}
template <class V, class X>
auto unsafeFromList(Size::Size sz, std::initializer_list<X> xs) {
  return Monadic::unsafeFromList<Id, V>(std::move(sz), xs);
}

}  // namespace Data::Vector::Fusion::Bundle
