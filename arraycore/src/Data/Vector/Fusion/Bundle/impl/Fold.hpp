#pragma once
// Searches and folds of a pure bundle: each steps the element stream from
// its start only as far as its answer needs, and gives the answer itself.
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// Whether some element equals x (x == y, x first).
template <class X, PureBundle B>
bool elem(const X& x, const B& b) {
  return Monadic::elem(x, b);
}
// Whether no element equals x.
template <class X, PureBundle B>
bool notElem(const X& x, const B& b) {
  return Monadic::notElem(x, b);
}
// The first element that satisfies p, or nothing.
template <class P, PureBundle B>
auto find(P p, const B& b) {
  return Monadic::find(std::move(p), b);
}
// The position among the yielded elements of the first that satisfies p.
template <class P, PureBundle B>
auto findIndex(P p, const B& b) {
  return Monadic::findIndex(std::move(p), b);
}

// The left fold f acc x from z.
template <class F, class Z, PureBundle B>
auto foldl(F f, Z z, const B& b) {
  return Monadic::foldl(std::move(f), std::move(z), b);
}
// The left fold from the first element; fails with the error value of
// Foldl1M on a bundle without one.
template <class F, PureBundle B>
auto foldl1(F f, const B& b) {
  return Monadic::foldl1(std::move(f), b);
}
// foldl with z and every accumulator evaluated before the next step.
template <class F, class Z, PureBundle B>
auto foldlPrime(F f, Z z, const B& b) {
  return Monadic::foldlPrime(std::move(f), std::move(z), b);
}
// foldl1 with every accumulator evaluated; fails with the error value of
// Foldl1MPrime.
template <class F, PureBundle B>
auto foldl1Prime(F f, const B& b) {
  return Monadic::foldl1Prime(std::move(f), b);
}
// The right fold f x rest, ending in z. An f that takes its second argument
// as a Platform::Lazy steps the bundle only as far as it uses it.
template <class F, class Z, PureBundle B>
auto foldr(F f, Z z, const B& b) {
  return Monadic::foldr(std::move(f), std::move(z), b);
}
// The right fold ending in the last element; fails with the error value of
// Foldr1M on a bundle without one.
template <class F, PureBundle B>
auto foldr1(F f, const B& b) {
  return Monadic::foldr1(std::move(f), b);
}
// True unless some element is false; stops at the first false one.
template <PureBundle B>
bool and_(const B& b) {
  return Monadic::and_(b);
}
// True when some element is true; stops at the first true one.
template <PureBundle B>
bool or_(const B& b) {
  return Monadic::or_(b);
}

// The right fold c x rest of the elements, ending in n: foldr under the name
// that builds lists.
template <class Cons, class Nil, PureBundle B>
auto toListFB(Cons c, Nil n, const B& b) {
  return Monadic::foldr(std::move(c), std::move(n), b);
}
// The elements as a list whose cells are read from the stream as they are
// used.
template <PureBundle B>
auto toList(const B& b) {
  return Monadic::toList(b);
}

}  // namespace Data::Vector::Fusion::Bundle
