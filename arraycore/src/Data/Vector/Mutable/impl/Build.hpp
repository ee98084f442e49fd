#pragma once
// Creation and growth of boxed mutable arrays: the module's own versions;
// the rest are the generic ones.
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Generic/impl/Deduce.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector::Mutable {

namespace deduce = Data::Vector::Generic::deduce;

// n fresh slots, each the uninitialised element; "negative length n" for
// n < 0 with new's fixed chain. One allocation.
template <class T>
MVector<T> new_(Int n) {
  if (n < 0) [[unlikely]]
    Data::Vector::Mutable::detail::failNew(n);
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicUnsafeNew(n);
}

// new_ without the check; n must not be negative.
template <class T>
MVector<T> unsafeNew(Int n) {
  return Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>::basicUnsafeNew(n);
}

// max(n, 0) slots, each the one handle x (not evaluated).
template <class T = void, class X>
auto replicate(Int n, X&& x) {
  using E = deduce::ElemOr<T, Platform::ValueOf<X>>;
  return Data::Vector::Generic::Mutable::replicate<MVector<E>>(n, std::forward<X>(x));
}

// The results of running the action m max(n, 0) times, in order, each
// stored (not evaluated) before the next run.
template <class T = void, class A>
auto replicateM(Int n, A m) {
  using E = deduce::ElemOr<T, Platform::ValueOf<Platform::CallResult<A&>>>;
  return Data::Vector::Generic::Mutable::generateM<MVector<E>>(n, [&m](Int) { return Platform::call(m); });
}

// Slot i holds the deferred application f i; f runs when the element is
// first used.
template <class T = void, class F>
auto generate(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::GenerateElem<F>>;
  return Data::Vector::Generic::Mutable::generate<MVector<E>>(n, std::move(f));
}

// The results of the actions f 0, ..., f (n-1), run in order.
template <class T = void, class F>
auto generateM(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::GenerateElem<F>>;
  return Data::Vector::Generic::Mutable::generateM<MVector<E>>(n, std::move(f));
}

// length + by slots, v's elements first, the uninitialised element behind;
// "negative length by" unless by >= 0 (checked before v is looked at).
template <class T>
MVector<T> grow(const MVector<T>& v, Int by) {
  Data::Vector::Generic::Mutable::detail::checkLengthAt(
      Data::Vector::Internal::FixedSite{"grow", Data::Vector::Mutable::site::growInGrow},
      Data::Vector::Generic::Mutable::site::checkLengthInGrow, by);
  return Data::Vector::Generic::Mutable::unsafeGrow(v, by);
}

}  // namespace Data::Vector::Mutable
