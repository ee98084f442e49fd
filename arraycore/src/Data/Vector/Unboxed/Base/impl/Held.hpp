#pragma once
// Element types stored as the arrays of another type: an array of T is an
// array of R (StoredAs<T>::Repr) under a new name, the same storage, with
// each element converted as it enters (in) and leaves (out). Truth values
// (bytes), the wrapper types (the type they hold), complex numbers and Arg
// (pairs), and the client representations UnboxViaPrim and As all take this
// one form; a new one is one specialisation of StoredAs:
//
//   template <> struct StoredAs<T> {
//     using Repr = R;                   // arrays of T are arrays of R
//     static R in(const T&);            // what a write stores
//     static T out(const R&);           // what a read gives
//     // optional: the held arrays when they are not the unboxed arrays of R
//     using MArray = ...; using VArray = ...;
//     // optional: false when T gets arrays but no Unbox implementation
//     static constexpr bool unbox = false;
//   };
#include <type_traits>
#include <utility>

#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Platform/Trait.hpp>

namespace Data::Vector::Unboxed::Base {

template <class T>
struct StoredAs : Platform::Marker {};

namespace detail {
// The held arrays: the unboxed arrays of Repr unless the trait names others.
template <class T>
struct HeldArrays {
  using M = Base::MVector<typename StoredAs<T>::Repr>;
  using V = Base::Vector<typename StoredAs<T>::Repr>;
};
template <class T>
  requires requires { typename StoredAs<T>::MArray; }
struct HeldArrays<T> {
  using M = typename StoredAs<T>::MArray;
  using V = typename StoredAs<T>::VArray;
};
template <class T>
constexpr bool unboxOf() {
  if constexpr (requires { StoredAs<T>::unbox; })
    return StoredAs<T>::unbox;
  else
    return true;
}

// StoredAs for a wrapper W that is exactly its one field of type R.
template <class W, class R, R W::*Field>
struct FieldOf {
  using Repr = R;
  static const R& in(const W& x) noexcept { return x.*Field; }
  static W out(R y) noexcept(std::is_nothrow_move_constructible_v<R>) { return W{std::move(y)}; }
};
}  // namespace detail

// Whether arrays of T are the arrays of another type.
template <class T>
concept StoredAsAnother = Platform::Specialised<StoredAs<T>>;

namespace detail {
// An array that is the array H under a new name: it holds H and nothing
// else, and is made from one at no cost.
template <class H>
class Holding {
 public:
  using Held = H;
  Holding() noexcept = default;
  explicit Holding(H h) noexcept : h_(std::move(h)) {}
  const H& held() const& noexcept { return h_; }
  // Taken out of an array that is not used again.
  H&& held() && noexcept { return std::move(h_); }

 private:
  H h_;
};
}  // namespace detail

// The mutable and immutable arrays of T: the held arrays.
template <StoredAsAnother T>
class MVector<T> : public detail::Holding<typename detail::HeldArrays<T>::M> {
  using detail::Holding<typename detail::HeldArrays<T>::M>::Holding;
};
template <StoredAsAnother T>
class Vector<T> : public detail::Holding<typename detail::HeldArrays<T>::V> {
  using detail::Holding<typename detail::HeldArrays<T>::V>::Holding;
};

template <StoredAsAnother T>
  requires(detail::unboxOf<T>() && Unboxable<typename StoredAs<T>::Repr>)
struct Unbox<T> : UnboxFrom<T> {};

}  // namespace Data::Vector::Unboxed::Base

template <Data::Vector::Unboxed::Base::StoredAsAnother T>
struct Data::Vector::Generic::Mutable::Base::MVectorImpl<Data::Vector::Unboxed::Base::MVector<T>>
    : Data::Vector::Unboxed::Base::detail::WrappedMVectorImpl<
          Data::Vector::Unboxed::Base::MVector<T>, typename Data::Vector::Unboxed::Base::detail::HeldArrays<T>::M, T,
          Data::Vector::Unboxed::Base::StoredAs<T>> {
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::MVector<U>;
};

template <Data::Vector::Unboxed::Base::StoredAsAnother T>
struct Data::Vector::Generic::Base::VectorImpl<Data::Vector::Unboxed::Base::Vector<T>>
    : Data::Vector::Unboxed::Base::detail::WrappedVectorImpl<
          Data::Vector::Unboxed::Base::Vector<T>, Data::Vector::Unboxed::Base::MVector<T>,
          typename Data::Vector::Unboxed::Base::detail::HeldArrays<T>::V, T, Data::Vector::Unboxed::Base::StoredAs<T>> {
  template <class U>
  using Rebind = Data::Vector::Unboxed::Base::Vector<U>;
};
