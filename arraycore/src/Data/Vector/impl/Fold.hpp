#pragma once
// Folds of boxed arrays: the module's own versions; the rest are the generic
// ones. Nothing here evaluates an element unless the operation needs its
// value.
#include <cstddef>
#include <type_traits>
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

// Whether f takes Args and then an element of T all as values, so that a
// call forces the element anyway (the call adapter prefers values).
template <class F, class T, class... Args>
inline constexpr bool takesValues = std::is_invocable_v<const F&, const Args&..., const T&>;

// f(args..., element in slot x) through its handle (an unwritten slot is
// the uninitialised element): out of the loops, which call f straight on the
// value of an evaluated element and keep their state in registers.
template <class F, class T, class... Args>
[[gnu::noinline]] auto callOnHandle(const F& f, const Lazy<T>& x, const Args... args) {
  return Platform::call(f, args..., Data::Vector::Mutable::detail::element(x));
}

// f(args..., element in slot x): straight from the slot when the element is
// evaluated and f takes its value.
template <bool ByValue, class F, class T, class... Args>
auto callOnSlot(const F& f, const Lazy<T>& x, const Args&... args) {
  if constexpr (ByValue) {
    if (const T* e = x.evaluated()) [[likely]]
      return Platform::call(f, args..., *e);
  }
  return Data::Vector::detail::callOnHandle(f, x, args...);
}

// The rest of a strict left fold, from slot x on, once an element not
// evaluated yet has turned up: out of the loop over evaluated elements, which
// keeps its accumulator in a register, and in a loop of its own, as such
// elements tend to come in runs. When f takes the element as a value, an
// element not evaluated yet is evaluated in its slot (an unwritten slot is
// the uninitialised element, whose use raises); else f gets its handle.
template <bool ByValue, class A, class F, class T>
[[gnu::noinline]] A foldFrom(const F& f, A acc, const Lazy<T>* x, const Lazy<T>* const end) {
  constexpr std::ptrdiff_t ahead = 8;
  [[maybe_unused]] Platform::detail::RunClaims claims;
  for (; x != end; ++x) {
    if (const T* e = x->evaluated()) {
      acc = Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), *e));
      continue;
    }
    // Fetch the cell a few slots on while this one runs.
    if (end - x > ahead) __builtin_prefetch(x[ahead].cellAddress(), 1);
    if constexpr (ByValue) {
      if (x->empty()) [[unlikely]]
        Data::Vector::Mutable::uninitialised<T>().force();
      // Neither a placeholder nor evaluated: a cell, forced and read with one
      // test of its state.
      acc = Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), x->forcedCellValue(claims)));
    } else {
      acc = Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), Data::Vector::Mutable::detail::element(*x)));
    }
  }
  return acc;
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
  const Lazy<T>* const end = v.array.data() + v.offset + v.length;
  const Lazy<T>* x = end - v.length;
  if constexpr (byValue && Platform::detail::storedInline<T>)
    x = Lazy<T>::forInlineRuns(x, end, [&](T e) { acc = Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), e)); });
  for (; x != end; ++x) {
    if (const T* e = x->evaluated()) [[likely]]
      acc = Platform::forcedAs<A>(Platform::call(f, std::as_const(acc), *e));
    else
      return detail::foldFrom<byValue, A>(f, std::move(acc), x, end);
  }
  return acc;
}

namespace detail {
template <class T>
[[gnu::noinline]] T forcedSlot(const Lazy<T>& x) {
  return Data::Vector::Mutable::detail::elementRef(x).get();
}
// The value of the element in slot x, evaluated: read in place when it is
// already (the loops that call this keep their state in registers).
template <class T>
T valueOfSlot(const Lazy<T>& x) {
  if (const T* e = x.evaluated()) [[likely]]
    return *e;
  return Data::Vector::detail::forcedSlot(x);
}

// One step of selectBy through the element's handle: the new best. Out of
// the loop, which keeps the best in a register.
template <class Better, class Cmp, class T>
[[gnu::noinline]] T selectStep(const Cmp& cmp, T best, const Lazy<T>& x) {
  if (Better{}(Platform::toOrdering(Data::Vector::detail::callOnHandle(cmp, x, best))))
    return Data::Vector::detail::valueOfSlot(x);
  return best;
}

// The element that cmp best x selects, scanning from element 0 (evaluated)
// and evaluating every new best; cmp gets the best as a value.
template <class Better, class Cmp, class T>
T selectBy(const Cmp& cmp, const Vector<T>& v) {
  const Int n = Data::Vector::Generic::detail::nonEmptyLength(v);
  constexpr bool byValue = Data::Vector::detail::takesValues<Cmp, T, T>;
  const Lazy<T>* x = v.array.data() + v.offset;
  T best = Data::Vector::detail::valueOfSlot(x[0]);
  for (Int i = 1; i < n; ++i) {
    if constexpr (byValue) {
      if (const T* e = x[i].evaluated()) [[likely]] {
        if (Better{}(Platform::toOrdering(Platform::call(cmp, std::as_const(best), *e)))) best = *e;
        continue;
      }
    }
    best = Data::Vector::detail::selectStep<Better>(cmp, std::move(best), x[i]);
  }
  return best;
}
struct IsLT {
  bool operator()(Platform::Ordering o) const noexcept { return o == Platform::Ordering::LT; }
};
struct IsGT {
  bool operator()(Platform::Ordering o) const noexcept { return o == Platform::Ordering::GT; }
};
}  // namespace detail

// The first greatest element under cmp (cmp best x, the best so far first;
// a later element wins only when the best compares LT with it). The element
// type's empty-array failure on an empty v.
template <class Cmp, class T>
T maximumBy(Cmp cmp, const Vector<T>& v) {
  return Data::Vector::detail::selectBy<Data::Vector::detail::IsLT>(cmp, v);
}

// The first least element under cmp (a later element wins only when the best
// compares GT with it).
template <class Cmp, class T>
T minimumBy(Cmp cmp, const Vector<T>& v) {
  return Data::Vector::detail::selectBy<Data::Vector::detail::IsGT>(cmp, v);
}

}  // namespace Data::Vector
