#pragma once
// The builders whose element type no argument fixes the family of: the
// generic ones at unboxed arrays. The element type is read off the element,
// the function's result, the list, the actions' values or the arrays an
// action builds, or given first (Unboxed::constructN<double>(n, f)). Known
// sizes allocate once; unfolds and enumerations grow 0, 1, 2, 4, ...; the
// builders through actions run every action first and build the array once.
#include <initializer_list>
#include <ranges>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Generic/impl/Deduce.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Unboxed {

namespace deduce = Data::Vector::Generic::deduce;

template <class T>
Vector<T> empty() {
  return Generic::empty<Vector<T>>();
}
template <class T = void, class X>
Vector<deduce::ElemOr<T, X>> singleton(const X& x) {
  return Generic::singleton<Vector<deduce::ElemOr<T, X>>>(x);
}
// One allocation, one bulk fill. The element is forced first, as its
// representation forces elements, whatever n is.
template <class T = void, class X>
Vector<deduce::ElemOr<T, X>> replicate(Int n, const X& x) {
  using V = Vector<deduce::ElemOr<T, X>>;
  const auto& y = Generic::Base::toSlot<deduce::ElemOr<T, X>>(x);
  static_cast<void>(Generic::Base::VectorImpl<V>::elemseq(y, 0));
  return Generic::replicate<V>(n, y);
}
template <class T = void, class F>
auto generate(Int n, F f) {
  return Generic::generate<Vector<deduce::ElemOr<T, deduce::GenerateElem<F>>>>(n, std::move(f));
}
template <class T = void, class F, class X>
Vector<deduce::ElemOr<T, X>> iterateN(Int n, F f, const X& x) {
  return Generic::iterateN<Vector<deduce::ElemOr<T, X>>>(n, std::move(f), x);
}
template <class T = void, class F, class S>
auto unfoldr(F f, S s) {
  return Generic::unfoldr<Vector<deduce::ElemOr<T, deduce::UnfoldElem<F, S>>>>(std::move(f), std::move(s));
}
template <class T = void, class F, class S>
auto unfoldrN(Int n, F f, S s) {
  return Generic::unfoldrN<Vector<deduce::ElemOr<T, deduce::UnfoldElem<F, S>>>>(n, std::move(f), std::move(s));
}
template <class T = void, class F, class S>
auto unfoldrExactN(Int n, F f, S s) {
  return Generic::unfoldrExactN<Vector<deduce::ElemOr<T, deduce::UnfoldExactElem<F, S>>>>(n, std::move(f),
                                                                                         std::move(s));
}
// "negative length n" for n < 0, with the fixed chain that ends at `new` in
// the generic module.
template <class T, class F>
Vector<T> constructN(Int n, F f) {
  return Generic::constructN<Vector<T>>(n, std::move(f));
}
template <class T, class F>
Vector<T> constructrN(Int n, F f) {
  return Generic::constructrN<Vector<T>>(n, std::move(f));
}
// Element i is x followed by i additions of the step.
template <class T = void, class N = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromN(const X& x, Int n) {
  return Generic::enumFromN<Vector<deduce::ElemOr<T, X>>, N>(x, n);
}
template <class T = void, class N = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromStepN(const X& x, const X& y, Int n) {
  return Generic::enumFromStepN<Vector<deduce::ElemOr<T, X>>, N>(x, y, n);
}
template <class T = void, class En = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromTo(const X& x, const X& y) {
  return Generic::enumFromTo<Vector<deduce::ElemOr<T, X>>, En>(x, y);
}
template <class T = void, class En = void, class X>
Vector<deduce::ElemOr<T, X>> enumFromThenTo(const X& x, const X& y, const X& z) {
  return Generic::enumFromThenTo<Vector<deduce::ElemOr<T, X>>, En>(x, y, z);
}
template <class T = void, std::ranges::input_range R>
auto fromList(R&& xs) {
  return Generic::fromList<Vector<deduce::ElemOr<T, std::ranges::range_value_t<R>>>>(std::forward<R>(xs));
}
// The element type given first, or read off the list.
template <class T>
  requires(!std::is_void_v<T>)
Vector<T> fromList(std::initializer_list<std::type_identity_t<T>> xs) {
  return Generic::fromList<Vector<T>>(xs);
}
template <class T = void, class X>
  requires std::is_void_v<T>
Vector<X> fromList(std::initializer_list<X> xs) {
  return Generic::fromList<Vector<X>>(xs);
}
// No cell after the n-th is read.
template <class T = void, std::ranges::input_range R>
auto fromListN(Int n, R&& xs) {
  return Generic::fromListN<Vector<deduce::ElemOr<T, std::ranges::range_value_t<R>>>>(n, std::forward<R>(xs));
}
template <class T>
  requires(!std::is_void_v<T>)
Vector<T> fromListN(Int n, std::initializer_list<std::type_identity_t<T>> xs) {
  return Generic::fromListN<Vector<T>>(n, xs);
}
template <class T = void, class X>
  requires std::is_void_v<T>
Vector<X> fromListN(Int n, std::initializer_list<X> xs) {
  return Generic::fromListN<Vector<X>>(n, xs);
}

// Through actions of the context C, given first (U::generateM<Maybe>(n, f)).
template <class C, class T = void, class F>
auto generateM(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::ActionElem<C, Platform::CallResult<const F&, const Int&>>>;
  return Generic::generateM<Vector<E>, C>(n, std::move(f));
}
template <class C, class T = void, class Act>
auto replicateM(Int n, Act act) {
  return Generic::replicateM<Vector<deduce::ElemOr<T, deduce::ActionElem<C, std::invoke_result_t<Act&>>>>, C>(
      n, std::move(act));
}
// f runs n - 1 times: the first element is x itself.
template <class C, class T = void, class F, class X>
auto iterateNM(Int n, F f, const X& x) {
  return Generic::iterateNM<Vector<deduce::ElemOr<T, X>>, C>(n, std::move(f), x);
}
template <class C, class T = void, class F, class S>
auto unfoldrM(F f, S s) {
  return Generic::unfoldrM<Vector<deduce::ElemOr<T, deduce::UnfoldMElem<C, F, S>>>, C>(std::move(f), std::move(s));
}
template <class C, class T = void, class F, class S>
auto unfoldrNM(Int n, F f, S s) {
  return Generic::unfoldrNM<Vector<deduce::ElemOr<T, deduce::UnfoldMElem<C, F, S>>>, C>(n, std::move(f),
                                                                                       std::move(s));
}
template <class C, class T = void, class F, class S>
auto unfoldrExactNM(Int n, F f, S s) {
  using E = deduce::ElemOr<T, deduce::FirstOf<deduce::ActionElem<C, Platform::CallResult<const F&, const S&>>>>;
  return Generic::unfoldrExactNM<Vector<E>, C>(n, std::move(f), std::move(s));
}
// The mutable array that action() builds, frozen in place; a slice stays
// that slice of its storage.
template <class Act>
auto create(Act&& action) {
  return Generic::create<Vector<deduce::MutableElem<MVector, std::invoke_result_t<Act&>>>>(std::forward<Act>(action));
}
// Each mutable array of the structure action() builds (a pair, tuple,
// std::array, optional or range of them), frozen in place, in its order.
template <class T = void, class Act>
auto createT(Act&& action) {
  using E = deduce::ElemOr<T, deduce::MutableElem<MVector, std::invoke_result_t<Act&>>>;
  return Generic::createT<Vector<E>>(std::forward<Act>(action));
}

}  // namespace Data::Vector::Unboxed
