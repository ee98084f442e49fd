#pragma once
// Construction of primitive arrays: the generic builders at this family. Every result starts at
// offset 0 of storage of its own, obtained by the allocation rule; the known
// sizes allocate once, the unfolds and enumerations grow 0, 1, 2, 4, ...
//
// The element type is deduced from an element argument, the function's result
// or the list's elements, or given first: Primitive::constructN<double>(n, f).
#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/impl/Deduce.hpp>
#include <Data/Vector/Primitive/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Primitive {

namespace deduce = Data::Vector::Generic::deduce;

// The array of no elements.
template <class T>
Vector<T> empty() {
  return Generic::empty<Vector<T>>();
}

// [x].
template <class T = void, class X>
Vector<deduce::ElemOr<T, X>> singleton(const X& x) {
  return Generic::singleton<Vector<deduce::ElemOr<T, X>>>(x);
}

// max(n, 0) copies of x: one allocation, one fill.
template <class T = void, class X>
Vector<deduce::ElemOr<T, X>> replicate(Int n, const X& x) {
  return Generic::replicate<Vector<deduce::ElemOr<T, X>>>(n, x);
}

// [f 0, ..., f (n-1)]. One allocation.
template <class T = void, class F>
auto generate(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::GenerateElem<F>>;
  return Generic::generate<Vector<E>>(n, std::move(f));
}

// [x, f x, f (f x), ...], max(n, 0) elements. One allocation.
template <class T = void, class F, class X>
Vector<deduce::ElemOr<T, X>> iterateN(Int n, F f, const X& x) {
  return Generic::iterateN<Vector<deduce::ElemOr<T, X>>>(n, std::move(f), x);
}

// The elements of the steps f s, f s', ... until a step gives none. Growing.
template <class T = void, class F, class S>
auto unfoldr(F f, S s) {
  using E = deduce::ElemOr<T, deduce::UnfoldElem<F, S>>;
  return Generic::unfoldr<Vector<E>>(std::move(f), std::move(s));
}

// As unfoldr, at most max(n, 0) elements. Growing (n is not allocated).
template <class T = void, class F, class S>
auto unfoldrN(Int n, F f, S s) {
  using E = deduce::ElemOr<T, deduce::UnfoldElem<F, S>>;
  return Generic::unfoldrN<Vector<E>>(n, std::move(f), std::move(s));
}

// Exactly max(n, 0) elements of the pairs (element, next seed) of f. One
// allocation.
template <class T = void, class F, class S>
auto unfoldrExactN(Int n, F f, S s) {
  using E = deduce::ElemOr<T, deduce::UnfoldExactElem<F, S>>;
  return Generic::unfoldrExactN<Vector<E>>(n, std::move(f), std::move(s));
}

// Element i = f (the first i elements); "negative length n" for n < 0.
template <class T, class F>
Vector<T> constructN(Int n, F f) {
  return Generic::constructN<Vector<T>>(n, std::move(f));
}

// Element n-1-i = f (the last i elements); "negative length n" for n < 0.
template <class T, class F>
Vector<T> constructrN(Int n, F f) {
  return Generic::constructrN<Vector<T>>(n, std::move(f));
}

// [x, x+1, (x+1)+1, ...], max(n, 0) elements. One allocation.
template <class T = void, class N = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromN(const X& x, Int n) {
  return Generic::enumFromN<Vector<deduce::ElemOr<T, X>>, N>(x, n);
}

// [x, x+y, (x+y)+y, ...], max(n, 0) elements, by repeated addition.
template <class T = void, class N = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromStepN(const X& x, const X& y, Int n) {
  return Generic::enumFromStepN<Vector<deduce::ElemOr<T, X>>, N>(x, y, n);
}

// The element type's enumeration from x to y. Growing.
template <class T = void, class En = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromTo(const X& x, const X& y) {
  return Generic::enumFromTo<Vector<deduce::ElemOr<T, X>>, En>(x, y);
}

// The element type's enumeration from x, then y, to z. Growing.
template <class T = void, class En = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromThenTo(const X& x, const X& y, const X& z) {
  return Generic::enumFromThenTo<Vector<deduce::ElemOr<T, X>>, En>(x, y, z);
}

// The elements of the list xs (any input range) in order. Growing.
template <class T = void, std::ranges::input_range R>
auto fromList(R&& xs) {
  using E = deduce::ElemOr<T, std::remove_cvref_t<std::ranges::range_value_t<R>>>;
  return Generic::fromList<Vector<E>>(std::forward<R>(xs));
}
template <class T = void, class X>
Vector<deduce::ElemOr<T, X>> fromList(std::initializer_list<X> xs) {
  return Generic::fromList<Vector<deduce::ElemOr<T, X>>>(xs);
}

// The first max(n, 0) elements of xs at most; no cell after the n-th is
// read. One allocation of max(n, 0).
template <class T = void, std::ranges::input_range R>
auto fromListN(Int n, R&& xs) {
  using E = deduce::ElemOr<T, std::remove_cvref_t<std::ranges::range_value_t<R>>>;
  return Generic::fromListN<Vector<E>>(n, std::forward<R>(xs));
}
template <class T = void, class X>
Vector<deduce::ElemOr<T, X>> fromListN(Int n, std::initializer_list<X> xs) {
  return Generic::fromListN<Vector<deduce::ElemOr<T, X>>>(n, xs);
}

template <class T>
Vector<T>::Vector(std::initializer_list<T> xs)
    : Vector(Generic::fromListN<Vector<T>>(static_cast<Int>(xs.size()), xs)) {}

// v's elements in storage of its own, exactly length v long: one allocation,
// one block copy.
template <class T>
Vector<T> force(const Vector<T>& v) {
  return Generic::freeze<Vector<T>>(Generic::unsafeThaw(v));
}

// ---------------------------------------------------------------------------
// Construction through actions: the caller's actions run in the context C,
// given first (P::generateM<Platform::Maybe>(n, f)), in order, stopping at
// the context's failure; the element type is the actions' value type unless
// given after C. The array is built after the last action, once: max(n, 0)
// elements for the counted builders, growing 0, 1, 2, 4, ... for the unfolds.

// The results of the actions f 0, f 1, ..., f (n-1), run in this order.
template <class C, class T = void, class F>
auto generateM(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::ActionElem<C, Platform::CallResult<const F&, const Int&>>>;
  return Generic::generateM<Vector<E>, C>(n, std::move(f));
}

// The results of max(n, 0) runs of act().
template <class C, class T = void, class Act>
auto replicateM(Int n, Act act) {
  using E = deduce::ElemOr<T, deduce::ActionElem<C, std::invoke_result_t<Act&>>>;
  return Generic::replicateM<Vector<E>, C>(n, std::move(act));
}

// x, then the results of f x, f (that), ...: max(n, 0) elements, n - 1
// actions.
template <class C, class T = void, class F, class X>
auto iterateNM(Int n, F f, const X& x) {
  return Generic::iterateNM<Vector<deduce::ElemOr<T, X>>, C>(n, std::move(f), x);
}

// The elements of the optional pairs (element, next seed) that the actions
// f s, f s1, ... yield, until one yields none. Growing.
template <class C, class T = void, class F, class S>
auto unfoldrM(F f, S s) {
  using E = deduce::ElemOr<T, deduce::UnfoldMElem<C, F, S>>;
  return Generic::unfoldrM<Vector<E>, C>(std::move(f), std::move(s));
}

// As unfoldrM, at most max(n, 0) actions. Growing.
template <class C, class T = void, class F, class S>
auto unfoldrNM(Int n, F f, S s) {
  using E = deduce::ElemOr<T, deduce::UnfoldMElem<C, F, S>>;
  return Generic::unfoldrNM<Vector<E>, C>(n, std::move(f), std::move(s));
}

// The elements of the pairs that exactly max(n, 0) actions f s, f s1, ...
// yield. One allocation.
template <class C, class T = void, class F, class S>
auto unfoldrExactNM(Int n, F f, S s) {
  using E = deduce::ElemOr<T, deduce::FirstOf<deduce::ActionElem<C, Platform::CallResult<const F&, const S&>>>>;
  return Generic::unfoldrExactNM<Vector<E>, C>(n, std::move(f), std::move(s));
}

// The mutable array that action() builds, frozen in place (no copy).
template <class Act>
auto create(Act&& action) {
  using E = deduce::MutableElem<MVector, std::invoke_result_t<Act&>>;
  return Generic::create<Vector<E>>(std::forward<Act>(action));
}

// The structure of mutable arrays that action() builds (a pair, tuple,
// std::array, optional or range of them), each frozen in place, in the
// structure's order. The element type is deduced, or given first.
template <class T = void, class Act>
auto createT(Act&& action) {
  using E = deduce::ElemOr<T, deduce::MutableElem<MVector, std::invoke_result_t<Act&>>>;
  return Generic::createT<Vector<E>>(std::forward<Act>(action));
}

}  // namespace Data::Vector::Primitive
