#pragma once
// The element types a family's builders deduce from their arguments, written
// once for the families whose builders fix the array type
// (Family::unfoldr(f, s) is Generic::unfoldr<Family::Vector<E>>(f, s)).
#include <optional>
#include <ranges>
#include <tuple>
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Generic::deduce {

// T when given, else D.
template <class T, class D>
using ElemOr = std::conditional_t<std::is_void_v<T>, D, T>;
// The first component of a pair (or tuple) P, as a value.
template <class P>
using FirstOf = Platform::ValueOf<std::tuple_element_t<0, std::remove_cvref_t<P>>>;
// What f gives for an index.
template <class F>
using GenerateElem = Platform::ValueOf<Platform::CallResult<const F&, const Platform::Int&>>;
// The element of the optional pair (element, next seed) that an unfold's step gives.
template <class F, class S>
using UnfoldElem = FirstOf<typename std::remove_cvref_t<Platform::CallResult<const F&, const S&>>::value_type>;
// The element of the pair that an exact unfold's step gives.
template <class F, class S>
using UnfoldExactElem = FirstOf<Platform::CallResult<const F&, const S&>>;
// The value an action of the context C yields.
template <class C, class MA>
using ActionElem = Platform::ValueOf<Data::Vector::Generic::detail::ActionValue<C, MA>>;
// The element of the optional pairs that the actions of an unfold in C yield.
template <class C, class F, class S>
using UnfoldMElem = FirstOf<typename ActionElem<C, Platform::CallResult<const F&, const S&>>::value_type>;

// The element type of the mutable arrays (of the family template MV) in S: an
// MV<T>, or a pair, tuple, optional or range whose first part holds one.
template <template <class> class MV, class S>
struct MutableElement {
  using type = typename MutableElement<MV, std::ranges::range_value_t<S>>::type;
};
template <template <class> class MV, class T>
struct MutableElement<MV, MV<T>> {
  using type = T;
};
template <template <class> class MV, class A, class B>
struct MutableElement<MV, std::pair<A, B>> : MutableElement<MV, A> {};
template <template <class> class MV, class A, class... B>
struct MutableElement<MV, std::tuple<A, B...>> : MutableElement<MV, A> {};
template <template <class> class MV, class A>
struct MutableElement<MV, std::optional<A>> : MutableElement<MV, A> {};
template <template <class> class MV, class S>
using MutableElem = typename MutableElement<MV, std::remove_cvref_t<S>>::type;

}  // namespace Data::Vector::Generic::deduce
