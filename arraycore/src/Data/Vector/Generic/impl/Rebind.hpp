#pragma once
// Rebind: an array type named at another element type, by its family.
#include <type_traits>

#include <Data/Vector/Generic/Base.hpp>

namespace Data::Vector::Generic {

using Data::Vector::Generic::Base::VectorImpl;

// The array type of V's family at value type T, as V's class implementation
// names it: every VectorImpl declares `template <class U> using Rebind = ...;`
// (a family whose slots are deferred names its array of deferred U).
namespace detail {
template <class V, class T>
using RebindMember = typename VectorImpl<V>::template Rebind<T>;
}  // namespace detail
template <class V, class T>
concept Rebindable = requires { typename detail::RebindMember<V, T>; };
template <class V, class T>
  requires Rebindable<V, T>
using RebindT = detail::RebindMember<V, T>;

namespace detail {
template <class V, class T>
struct RebindOf {
  static_assert(Rebindable<V, T>,
                "this array type cannot be named at another element type: its VectorImpl declares no "
                "`template <class U> using Rebind`; pass the result type explicitly");
  using type = RebindT<V, T>;
};
// W when given, else V's family at T.
template <class W, class V, class T>
using ResultArray = typename std::conditional_t<std::is_void_v<W>, RebindOf<V, T>, std::type_identity<W>>::type;
}  // namespace detail

}  // namespace Data::Vector::Generic
