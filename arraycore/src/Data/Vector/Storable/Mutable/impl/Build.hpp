#pragma once
// Creation and growth of foreign-memory mutable arrays: the module's own
// versions, each one allocation by the family's allocation rule. The element
// type is deduced from an element argument or the function's result, or given
// first: Storable::Mutable::new_<double>(n).
#include <type_traits>
#include <utility>

#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Generic/impl/Deduce.hpp>
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector::Storable::Mutable {

namespace detail {
template <class T>
using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MVector<T>>;
}  // namespace detail

namespace deduce = Data::Vector::Generic::deduce;

// n elements, every byte zero; "negative length n" for n < 0, with the fixed
// chain that ends at `new` in this module, before anything is allocated.
template <class T>
MVector<T> new_(Int n) {
  return detail::Checked::new_<MVector<T>>(n);
}

// n elements, not initialised; a negative n raises the allocation rule's
// negative length.
template <class T>
MVector<T> unsafeNew(Int n) {
  return detail::MI<T>::basicUnsafeNew(n);
}

// max(n, 0) copies of x: one allocation, one fill (x is not looked at for
// none).
template <class T = void, class X>
MVector<deduce::ElemOr<T, X>> replicate(Int n, const X& x) {
  return Generic::Mutable::replicate<MVector<deduce::ElemOr<T, X>>>(n, x);
}

// The results of max(n, 0) runs of act(), each stored before the next run.
template <class T = void, class Act>
auto replicateM(Int n, Act act) {
  using E = deduce::ElemOr<T, Platform::ValueOf<std::invoke_result_t<Act&>>>;
  return Generic::Mutable::replicateM<MVector<E>>(n, std::move(act));
}

// Element i = f i for i < n, after a zero fill; empty for n <= 0 (f not
// applied).
template <class T = void, class F>
auto generate(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::GenerateElem<F>>;
  return Generic::Mutable::generate<MVector<E>>(n, std::move(f));
}

// Element i = the result of the action f i, run for i = 0, 1, ..., n-1, each
// result stored before the next run.
template <class T = void, class F>
auto generateM(Int n, F f) {
  using E = deduce::ElemOr<T, deduce::GenerateElem<F>>;
  return Generic::Mutable::generateM<MVector<E>>(n, std::move(f));
}

// length + by elements: v's (one memcpy), then zero bytes; "negative length
// by" for by < 0, with the fixed chain that ends at `grow` in this module. A
// total past the largest Int is the allocation rule's negative length of the
// wrapped total. v is unchanged.
template <class T>
MVector<T> grow(const MVector<T>& v, Int by) {
  return detail::Checked::grow(v, by);
}

// As grow without the test of by; the new elements are not set.
template <class T>
MVector<T> unsafeGrow(const MVector<T>& v, Int by) {
  return detail::MI<T>::basicUnsafeGrow(v, by);
}

}  // namespace Data::Vector::Storable::Mutable
