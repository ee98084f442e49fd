#pragma once
// Asking a pure bundle for its size, taking single elements from it, and
// turning it into another pure bundle: runs, maps, nesting, filters, scans.
// Every result drops the source array (only sized keeps it) and computes its
// hint when read.
#include <optional>
#include <utility>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle {

// ---------------------------------------------------------------------------
// Queries

// b's size hint, computed now.
template <PureBundle B>
Size::Size size(const B& b) {
  return Monadic::size(b);
}

// b with its hint replaced by sz; streams and source array kept.
template <PureBundle B>
auto sized(const B& b, Size::Size sz) {
  return Monadic::sized(b, std::move(sz));
}

// The number of elements: from an Exact hint without a step, otherwise the
// sum of the chunk lengths (no fill runs, no element is computed).
template <PureBundle B>
Int length(const B& b) {
  return Monadic::length(b);
}

// Whether there is no element: from an Exact hint, otherwise up to the first
// chunk that is not empty.
template <PureBundle B>
bool null(const B& b) {
  return Monadic::null(b);
}

// ---------------------------------------------------------------------------
// Element access (the failures are the error values of Core.hpp)

// The first element.
template <PureBundle B>
auto head(const B& b) {
  return Monadic::head(b);
}

// The last element.
template <PureBundle B>
auto last(const B& b) {
  return Monadic::last(b);
}

// The element at position i; a negative i raises "negative index (i)" before
// any step.
template <PureBundle B>
auto at(const B& b, Int i) {
  return Monadic::at(b, i);
}

// The element at position i, or nothing.
template <PureBundle B>
auto atMaybe(const B& b, Int i) {
  return Monadic::atMaybe(b, i);
}

// ---------------------------------------------------------------------------
// Runs

// At most n elements from position i, as one machine.
template <PureBundle B>
auto slice(Int i, Int n, const B& b) {
  return Monadic::slice(i, n, b);
}

// All but the last element, each given one source step late.
template <PureBundle B>
auto init(const B& b) {
  return Monadic::init(b);
}

// All but the first element.
template <PureBundle B>
auto tail(const B& b) {
  return Monadic::tail(b);
}

// The first n elements; the source is not stepped past them.
template <PureBundle B>
auto take(Int n, const B& b) {
  return Monadic::take(n, b);
}

// The elements after the first n.
template <PureBundle B>
auto drop(Int n, const B& b) {
  return Monadic::drop(n, b);
}

// ---------------------------------------------------------------------------
// Maps and nesting

// f applied to each element.
template <class F, PureBundle B>
auto map(F f, const B& b) {
  return Monadic::map(std::move(f), b);
}

// The contents of the Box elements, unevaluated.
template <PureBundle B>
auto unbox(const B& b) {
  return Monadic::unbox(b);
}

// The elements of the pure bundles f x, one after the other; Unknown.
template <class F, PureBundle B>
auto concatMap(F f, const B& b) {
  return Monadic::concatMap(std::move(f), b);
}

// Each element paired with its position from 0.
template <PureBundle B>
auto indexed(const B& b) {
  return Monadic::indexed(b);
}

// Each element paired with m - 1, m - 2, ...
template <PureBundle B>
auto indexedR(Int m, const B& b) {
  return Monadic::indexedR(m, b);
}

// The bundle of the stream that f makes of b's element stream (f is given a
// stream of Id), with the hint g gives for b's, computed when read.
template <class F, class G, PureBundle B>
auto inplace(F f, G g, const B& b) {
  return Monadic::inplace(std::move(f), std::move(g), b);
}

// ---------------------------------------------------------------------------
// Filters: the hint becomes a bound (toMax)

// The elements that satisfy p.
template <class P, PureBundle B>
auto filter(P p, const B& b) {
  return Monadic::filter(std::move(p), b);
}

// The longest prefix whose elements satisfy p.
template <class P, PureBundle B>
auto takeWhile(P p, const B& b) {
  return Monadic::takeWhile(std::move(p), b);
}

// The elements from the first that fails p on; p is not applied after it.
template <class P, PureBundle B>
auto dropWhile(P p, const B& b) {
  return Monadic::dropWhile(std::move(p), b);
}

// ---------------------------------------------------------------------------
// Scans (f takes the accumulator first). The hint is b's; scanl's is
// Exact 1 plus b's.

// z, then the accumulator before each further element.
template <class F, class Z, PureBundle B>
auto prescanl(F f, Z z, const B& b) {
  return Monadic::prescanl(std::move(f), std::move(z), b);
}
// prescanl, each accumulator evaluated before the next step.
template <class F, class Z, PureBundle B>
auto prescanlPrime(F f, Z z, const B& b) {
  return Monadic::prescanlPrime(std::move(f), std::move(z), b);
}
// The accumulator after each element.
template <class F, class Z, PureBundle B>
auto postscanl(F f, Z z, const B& b) {
  return Monadic::postscanl(std::move(f), std::move(z), b);
}
// postscanl with z and every emitted accumulator evaluated.
template <class F, class Z, PureBundle B>
auto postscanlPrime(F f, Z z, const B& b) {
  return Monadic::postscanlPrime(std::move(f), std::move(z), b);
}
// z, then postscanl f z b.
template <class F, class Z, PureBundle B>
auto scanl(F f, Z z, const B& b) {
  return Monadic::scanl(std::move(f), std::move(z), b);
}
// scanl with z evaluated when the bundle is built, and nothing else.
template <class F, class Z, PureBundle B>
auto scanlPrime(F f, Z z, const B& b) {
  return Monadic::scanlPrime(std::move(f), std::move(z), b);
}
// The first element, then the accumulator after each further one.
template <class F, PureBundle B>
auto scanl1(F f, const B& b) {
  return Monadic::scanl1(std::move(f), b);
}
// scanl1 with every emitted value evaluated.
template <class F, PureBundle B>
auto scanl1Prime(F f, const B& b) {
  return Monadic::scanl1Prime(std::move(f), b);
}

}  // namespace Data::Vector::Fusion::Bundle
