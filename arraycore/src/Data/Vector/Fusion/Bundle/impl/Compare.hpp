#pragma once
// Equality and ordering of pure bundles, element by element, stepping the two
// element streams in lockstep and stopping at the first pair that decides.
// Equality first asks the two size hints and answers false without a step
// when they prove different lengths. Only the element type's == (equality)
// and its three-way compare (ordering) are called.
#include <compare>
#include <concepts>
#include <type_traits>

#include <Data/Vector/Fusion/Bundle/impl/Core.hpp>
#include <Platform/Call.hpp>
#include <Platform/Ordering.hpp>

namespace Data::Vector::Fusion::Bundle {

namespace detail {
template <class B>
using ValueIn = Platform::ValueOf<typename std::remove_cvref_t<B>::Elem>;

// Two pure bundles of one element type.
template <class A, class B>
concept Alike = PureBundle<A> && PureBundle<B> && std::is_same_v<ValueIn<A>, ValueIn<B>>;
}  // namespace detail

// (Calls inside this module are qualified: the bundle layer's operations of
// the same names are found by argument-dependent lookup too.)

// The bundle layer's eqBy with the element type's == (Platform::equal).
template <PureBundle A, PureBundle B>
  requires detail::Alike<A, B>
bool eq(const A& x, const B& y) {
  return Monadic::eqBy(Platform::equal, x, y);
}

// The bundle layer's cmpBy with the element type's compare
// (Platform::compare: a NaN is GT).
template <PureBundle A, PureBundle B>
  requires detail::Alike<A, B>
Platform::Ordering cmp(const A& x, const B& y) {
  return Monadic::cmpBy(Platform::compare, x, y);
}

// The lifted equality and ordering: the element comparison is the argument.
template <class E, PureBundle A, PureBundle B>
bool liftEq(E e, const A& x, const B& y) {
  return Monadic::eqBy(std::move(e), x, y);
}
template <class C, PureBundle A, PureBundle B>
Platform::Ordering liftCompare(C c, const A& x, const B& y) {
  return Monadic::cmpBy(std::move(c), x, y);
}

// The greater of x and y by cmp: x when it orders GT, y otherwise (so y of
// two equal bundles); the argument itself, not a copy.
template <PureBundle B>
const B& max(const B& x, const B& y) {
  return Bundle::cmp(x, y) == Platform::Ordering::GT ? x : y;
}
// The lesser: y when x orders GT, x otherwise (so x of two equal bundles).
template <PureBundle B>
const B& min(const B& x, const B& y) {
  return Bundle::cmp(x, y) == Platform::Ordering::GT ? y : x;
}

}  // namespace Data::Vector::Fusion::Bundle

// The operators live beside the bundle record, where lookup by argument finds
// them: == and != run eq (hint check included), <, <=, > and >= the walk of
// cmp once.
namespace Data::Vector::Fusion::Bundle::Monadic {

template <class A, class B>
  requires ::Data::Vector::Fusion::Bundle::detail::Alike<A, B>
bool operator==(const A& x, const B& y) {
  return ::Data::Vector::Fusion::Bundle::eq(x, y);
}

template <class A, class B>
  requires ::Data::Vector::Fusion::Bundle::detail::Alike<A, B>
std::weak_ordering operator<=>(const A& x, const B& y) {
  return Platform::toWeakOrdering(::Data::Vector::Fusion::Bundle::cmp(x, y));
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
