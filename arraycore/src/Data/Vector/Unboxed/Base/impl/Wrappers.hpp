#pragma once
// The single-value wrappers of the standard library: an array of Sum<A> (and
// of Identity, Down, Dual, Product, Min, Max, First, Last, WrappedMonoid,
// Const<A, B>) is the array of A; Alt<F, A> is the array of F A, Compose<F, G,
// A> the array of F (G A). Elements pass unconverted (the wrapper's field).
// Complex numbers and Arg values are the pair arrays of their two fields.
#include <utility>

#include <Data/Complex.hpp>
#include <Data/Functor.hpp>
#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Const.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Ord.hpp>
#include <Data/Semigroup/Internal.hpp>
#include <Data/Semigroup/Wrappers.hpp>
#include <Data/Vector/Unboxed/Base/impl/Columns.hpp>
#include <Data/Vector/Unboxed/Base/impl/Held.hpp>

namespace Data::Vector::Unboxed::Base {

// Identity holds its value as a deferred handle; the array holds it
// evaluated.
template <class A>
struct StoredAs<Data::Functor::Identity::Identity<A>> {
  using Repr = A;
  static A in(const Data::Functor::Identity::Identity<A>& x) { return x.runIdentity.get(); }
  static Data::Functor::Identity::Identity<A> out(A y) { return Data::Functor::Identity::Identity<A>(std::move(y)); }
};
template <class A>
struct StoredAs<Data::Ord::Down<A>> : detail::FieldOf<Data::Ord::Down<A>, A, &Data::Ord::Down<A>::getDown> {};
template <class A>
struct StoredAs<Data::Semigroup::Internal::Dual<A>>
    : detail::FieldOf<Data::Semigroup::Internal::Dual<A>, A, &Data::Semigroup::Internal::Dual<A>::getDual> {};
template <class A>
struct StoredAs<Data::Semigroup::Internal::Sum<A>>
    : detail::FieldOf<Data::Semigroup::Internal::Sum<A>, A, &Data::Semigroup::Internal::Sum<A>::getSum> {};
template <class A>
struct StoredAs<Data::Semigroup::Internal::Product<A>>
    : detail::FieldOf<Data::Semigroup::Internal::Product<A>, A, &Data::Semigroup::Internal::Product<A>::getProduct> {};
template <class A>
struct StoredAs<Data::Semigroup::Min<A>> : detail::FieldOf<Data::Semigroup::Min<A>, A, &Data::Semigroup::Min<A>::getMin> {};
template <class A>
struct StoredAs<Data::Semigroup::Max<A>> : detail::FieldOf<Data::Semigroup::Max<A>, A, &Data::Semigroup::Max<A>::getMax> {};
template <class A>
struct StoredAs<Data::Semigroup::First<A>>
    : detail::FieldOf<Data::Semigroup::First<A>, A, &Data::Semigroup::First<A>::getFirst> {};
template <class A>
struct StoredAs<Data::Semigroup::Last<A>>
    : detail::FieldOf<Data::Semigroup::Last<A>, A, &Data::Semigroup::Last<A>::getLast> {};
template <class A>
struct StoredAs<Data::Semigroup::WrappedMonoid<A>>
    : detail::FieldOf<Data::Semigroup::WrappedMonoid<A>, A, &Data::Semigroup::WrappedMonoid<A>::unwrapMonoid> {};
// B is a tag only: nothing of it is stored.
template <class A, class B>
struct StoredAs<Data::Functor::Const::Const<A, B>>
    : detail::FieldOf<Data::Functor::Const::Const<A, B>, A, &Data::Functor::Const::Const<A, B>::getConst> {};
template <class F, class A>
struct StoredAs<Data::Semigroup::Internal::Alt<F, A>>
    : detail::FieldOf<Data::Semigroup::Internal::Alt<F, A>, Data::Functor::App<F, A>,
                      &Data::Semigroup::Internal::Alt<F, A>::getAlt> {};
template <class F, class G, class A>
struct StoredAs<Data::Functor::Compose::Compose<F, G, A>>
    : detail::FieldOf<Data::Functor::Compose::Compose<F, G, A>, Data::Functor::App<F, Data::Functor::App<G, A>>,
                      &Data::Functor::Compose::Compose<F, G, A>::getCompose> {};

// Real parts in the first column, imaginary parts in the second.
template <class A>
struct StoredAs<Data::Complex::Complex<A>> {
  using Repr = std::pair<A, A>;
  static Repr in(const Data::Complex::Complex<A>& z) { return {z.realPart, z.imagPart}; }
  static Data::Complex::Complex<A> out(Repr p) { return {std::move(p.first), std::move(p.second)}; }
};
// Values in the first column, payloads in the second.
template <class A, class B>
struct StoredAs<Data::Semigroup::Arg<A, B>> {
  using Repr = std::pair<A, B>;
  static Repr in(const Data::Semigroup::Arg<A, B>& x) { return {x.value, x.payload}; }
  static Data::Semigroup::Arg<A, B> out(Repr p) { return {std::move(p.first), std::move(p.second)}; }
};

}  // namespace Data::Vector::Unboxed::Base
