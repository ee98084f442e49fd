#pragma once
// The identity context and two small helpers.
//
// A bundle in Id is a bundle whose steps are plain values: running an action
// and continuing with its result is plain application, and an Id value is
// represented exactly as the value it holds.
#include <algorithm>
#include <type_traits>
#include <utility>

#include <Platform/Context.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Fusion::Util {

// The identity context: M<A> is A, pure is the identity, bind(x, k) is k(x).
using Id = Platform::Id;

// The value an Id action holds: the action itself. An rvalue comes back as a
// value, never as a reference to a temporary.
template <class A>
constexpr std::conditional_t<std::is_lvalue_reference_v<A>, A, std::remove_cvref_t<A>> unId(A&& x) {
  return std::forward<A>(x);
}

// The identity on functions.
template <class F>
constexpr std::conditional_t<std::is_lvalue_reference_v<F>, F, std::remove_cvref_t<F>> delay_inline(F&& f) {
  return std::forward<F>(f);
}

// The smaller of two integers.
constexpr Platform::Int delayed_min(Platform::Int m, Platform::Int n) noexcept { return std::min(m, n); }

}  // namespace Data::Vector::Fusion::Util
