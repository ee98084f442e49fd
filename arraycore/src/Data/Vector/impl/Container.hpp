#pragma once
// Boxed arrays as containers: lists in and out (fromList and fromListN are
// with the constructors, toList is the generic lazy view), the folds, the
// traversals and full evaluation. Nothing here evaluates an element unless
// the operation needs its value.
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/NFData.hpp>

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

// The actions f v[0], f v[1], ... of context C, in index order; the array of
// their results (mapM under its applicative name).
template <class C, class F, class T>
auto traverse(F f, const Vector<T>& v) {
  return Data::Vector::Generic::mapM<C>(std::move(f), v);
}

// The actions that v's elements are, in index order; their results.
template <class C, class T>
auto sequenceA(const Vector<T>& v) {
  return Data::Vector::Generic::sequence<C>(v);
}

// r applied to every element in index order, each finishing before the next.
template <class R, class T>
Platform::Unit liftRnf(R r, const Vector<T>& v) {
  for (Int i = 0; i < v.length; ++i) (void)Platform::call(r, Data::Vector::Generic::unsafeIndex(v, i));
  return {};
}

// Every element of v fully evaluated, in index order; the first that fails
// raises. Slots outside v are not looked at.
template <Platform::NFDataOf T>
Platform::Unit rnf(const Vector<T>& v) {
  return liftRnf([](const T& x) { return Platform::rnf(x); }, v);
}

}  // namespace Data::Vector

template <Platform::NFDataOf T>
struct Platform::NFData<Data::Vector::Vector<T>> {
  static Platform::Unit rnf(const Data::Vector::Vector<T>& v) { return Data::Vector::rnf(v); }
};
