#pragma once
// Folds of boxed arrays: the module's own versions; the rest are the generic
// ones. Nothing here evaluates an element unless the operation needs its
// value.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector {

// v[0] `mappend` (v[1] `mappend` (... `mempty`)), right-nested and deferred;
// Mon supplies mempty() and mappend(a, b).
template <class Mon, class T>
Lazy<T> fold(const Vector<T>& v) {
  return Data::Vector::Generic::foldMap<Mon>([](const Lazy<T>& x) { return x; }, v);
}

namespace detail {
// A strict fold's step on an element that is not evaluated yet: out of the
// loop, so the accumulator stays in a register there. When f takes the
// element as a value, the element is evaluated in its slot (an unwritten slot
// is the uninitialised element, whose use raises); else f gets its handle.
template <bool ByValue, class A, class F, class T>
[[gnu::noinline]] A foldStep(const F& f, A acc, const Lazy<T>& x, const Lazy<T>* ahead) {
  // Elements not evaluated yet tend to come in runs: fetch the cell a few
  // slots on while this one runs.
  if (ahead) __builtin_prefetch(ahead->cellAddress(), 1);
  if constexpr (ByValue) {
    if (x.empty()) [[unlikely]]
      Data::Vector::Mutable::uninitialised<T>().force();
    x.force();
    return Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), x.get()));
  } else {
    return Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), Data::Vector::Mutable::detail::element(x)));
  }
}
}  // namespace detail

// f (... (f (f z v[0]) v[1]) ...) v[n-1], z and every accumulator evaluated
// in turn. Its own loop over the window: an element is handed to f straight
// from its slot, without a copy of its handle.
template <class F, class Z, class T>
Platform::ValueOf<Z> foldlPrime(F f, Z z, const Vector<T>& v) {
  using A = Platform::ValueOf<Z>;
  // Whether f takes the element as a value (so the call forces it); a
  // function that takes neither is reported by the call.
  constexpr bool byValue = [] {
    if constexpr (Platform::callable<const F&, const A&, const Lazy<T>&>)
      return (Platform::lazyPositions<const F&, const A&, const Lazy<T>&> & 1u) == 0;
    else
      return false;
  }();
  A acc = Platform::forcedAs<A>(std::move(z));
  const Lazy<T>* s = v.array.data();
  constexpr Int ahead = 8;
  for (Int i = v.offset, end = v.offset + v.length; i < end; ++i) {
    if (s[i].hasValue()) [[likely]]
      acc = Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), s[i].get()));
    else
      acc = detail::foldStep<byValue, A>(f, acc, s[i], end - i > ahead ? s + i + ahead : nullptr);
  }
  return acc;
}

}  // namespace Data::Vector
