#pragma once
#include <Data/Vector/Generic/impl/Num.hpp>
#include <Data/Vector/Generic/impl/Sites.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Folds. None allocates an array. The deferring folds give a Platform::Lazy
// of the result and allocate one deferred value per element (left folds) or
// per element reached (right folds); the strict (Prime) folds evaluate every
// accumulator as they go and give the value.

// f (... (f (f z x0) x1) ...) x(n-1), deferred: f runs when the result is used.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> foldl(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  Lazy<A> acc = detail::lazyAs<A>(std::move(z));
  auto fn = Platform::Shared<F>(std::move(f));
  for (Int i = 0; i < n; ++i) acc = detail::applyToSlot<Lazy<A>>(fn, acc, detail::read(v, i));
  return acc;
}

// The same value, z and every accumulator evaluated in turn.
template <class F, class Z, Vector V>
detail::ValueOf<Z> foldlPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = 0; i < n; ++i) acc = Platform::forcedAs<A>(Platform::call(f, acc, detail::read(v, i)));
  return acc;
}

// f (... (f x0 x1) ...) x(n-1), deferred; the empty-array fold error
// (Foldl1M form) on an empty array.
template <class F, Vector V>
Lazy<detail::ValueOf<ElemOf<V>>> foldl1(F f, const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  // Below 1, not at 0 only: a unit array of negative length has no element 0.
  if (n <= 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1M);
  Lazy<A> acc = detail::lazyAs<A>(detail::read(v, 0));
  auto fn = Platform::Shared<F>(std::move(f));
  for (Int i = 1; i < n; ++i) acc = detail::applyToSlot<Lazy<A>>(fn, acc, detail::read(v, i));
  return acc;
}

// The same value, x0 and every accumulator evaluated; Foldl1MPrime form on
// an empty array.
template <class F, Vector V>
detail::ValueOf<ElemOf<V>> foldl1Prime(F f, const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n <= 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1MPrime);
  A acc = Platform::forcedAs<A>(detail::read(v, 0));
  for (Int i = 1; i < n; ++i) acc = Platform::forcedAs<A>(Platform::call(f, acc, detail::read(v, i)));
  return acc;
}

// f (... (f (f z 0 x0) 1 x1) ...) (n-1) x(n-1), deferred.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> ifoldl(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  Lazy<A> acc = detail::lazyAs<A>(std::move(z));
  auto fn = Platform::Shared<F>(std::move(f));
  for (Int i = 0; i < n; ++i) acc = detail::applyToSlot<Lazy<A>>(fn, acc, i, detail::read(v, i));
  return acc;
}

// The same value, z and every accumulator evaluated in turn.
template <class F, class Z, Vector V>
detail::ValueOf<Z> ifoldlPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = 0; i < n; ++i) acc = Platform::forcedAs<A>(Platform::call(f, acc, i, detail::read(v, i)));
  return acc;
}

namespace detail {

// The deferred right folds. rest(i) is z past the end, else a deferred cell
// that reads x_i and calls f with the deferred rest(i + 1); Indexed passes i
// first.
template <bool Indexed, class A, class V, class F>
struct RightRest {
  Platform::Shared<F> f;
  V v;
  Int n;
  Lazy<A> z;

  Lazy<A> at(Int i) const {
    if (i >= n) return z;
    return Lazy<A>::defer([self = *this, i]() -> A { return self.step(i); });
  }
  A step(Int i) const {
    if constexpr (Indexed)
      return Platform::forcedAs<A>(Platform::call(f.get(), i, read(v, i), at(i + 1)));
    else
      return Platform::forcedAs<A>(Platform::call(f.get(), read(v, i), at(i + 1)));
  }
};

// Whether a right fold's function takes its element (K = 0) or its rest
// (K = 1) deferred; the indexed forms take the index first.
template <bool Indexed, class F, class E, class A, std::size_t K>
constexpr bool rightLazyAt() {
  if constexpr (Indexed)
    return lazyAt<F, K + 1, Int, E, Lazy<A>>;
  else
    return lazyAt<F, K, E, Lazy<A>>;
}

// A right fold whose function takes the rest as a value forces, nested, each
// element it takes as a value and then the rest, and calls f only on the way
// back: the same order, run as two loops.
template <bool Indexed, class A, class V, class F, class Z>
Lazy<A> rightFoldByValue(F f, Z z, const V& v, Int n) {
  using E = ElemOf<V>;
  constexpr bool elemForced = !rightLazyAt<Indexed, F, E, A, 0>();
  return Lazy<A>::defer([f = std::move(f), z = std::move(z), v, n]() -> A {
    if constexpr (Platform::IsLazy<E> && elemForced)
      for (Int i = 0; i < n; ++i) read(v, i).force();
    A acc = Platform::forcedAs<A>(z);
    // Clamped: a unit array's length may be the smallest Int, which i-- passes.
    for (Int i = n > 0 ? n : 0; i-- > 0;) {
      if constexpr (Indexed)
        acc = Platform::forcedAs<A>(Platform::call(f, i, read(v, i), acc));
      else
        acc = Platform::forcedAs<A>(Platform::call(f, read(v, i), acc));
    }
    return acc;
  });
}

template <bool Indexed, class F, class Z, class V>
Lazy<ValueOf<Z>> foldrWith(F f, Z z, const V& v) {
  using A = ValueOf<Z>;
  using E = ElemOf<V>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n == 0) return lazyAs<A>(std::move(z));
  constexpr bool restDeferred = rightLazyAt<Indexed, F, E, A, 1>();
  if constexpr (restDeferred)
    return RightRest<Indexed, A, V, F>{Platform::Shared<F>(std::move(f)), v, n, lazyAs<A>(std::move(z))}.at(0);
  else
    return rightFoldByValue<Indexed, A>(std::move(f), std::move(z), v, n);
}

// foldr1's cells: go(i, y) is y past the end, else reads x_i and calls
// f y (deferred go(i + 1, x_i)).
template <class A, class V, class F>
struct Right1Rest {
  Platform::Shared<F> f;
  V v;
  Int n;

  Lazy<A> go(Int i, ElemOf<V> y) const {
    if (i >= n) return lazyAs<A>(std::move(y));
    return Lazy<A>::defer([self = *this, i, y = std::move(y)]() -> A {
      ElemOf<V> x = read(self.v, i);
      return Platform::forcedAs<A>(Platform::call(self.f.get(), y, self.go(i + 1, std::move(x))));
    });
  }
};

}  // namespace detail

// f x0 (f x1 (... (f x(n-1) z))), each rest deferred: an f that takes its
// rest as Platform::Lazy and ignores it reads no element past the one it is
// given.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> foldr(F f, Z z, const V& v) {
  return detail::foldrWith<false>(std::move(f), std::move(z), v);
}

// The same value computed from the right end, z and every accumulator
// evaluated.
template <class F, class Z, Vector V>
detail::ValueOf<Z> foldrPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = n > 0 ? n : 0; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, detail::read(v, i), acc));
  return acc;
}

// f x0 (f x1 (... (f x(n-2) x(n-1)))), each rest deferred; Foldr1M form on
// an empty array.
template <class F, Vector V>
Lazy<detail::ValueOf<ElemOf<V>>> foldr1(F f, const V& v) {
  using E = ElemOf<V>;
  using A = detail::ValueOf<E>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n <= 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldr1M);
  if constexpr (detail::lazyAt<F, 1, E, Lazy<A>>) {
    return detail::Right1Rest<A, V, F>{Platform::Shared<F>(std::move(f)), v, n}.go(1, detail::read(v, 0));
  } else {
    // The nested calls force x0 .. x(n-2) as they take them, then x(n-1) as
    // the innermost rest; f runs on the way back.
    return Lazy<A>::defer([f = std::move(f), v, n]() -> A {
      if constexpr (Platform::IsLazy<E> && !detail::lazyAt<F, 0, E, Lazy<A>>)
        for (Int i = 0; i + 1 < n; ++i) detail::read(v, i).force();
      A acc = Platform::forcedAs<A>(detail::read(v, Platform::wrapSub(n, 1)));
      for (Int i = n > 1 ? n - 1 : 0; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, detail::read(v, i), acc));
      return acc;
    });
  }
}

// The same value from the right end, x(n-1) and every accumulator evaluated;
// the Foldl1MPrime form on an empty array.
template <class F, Vector V>
detail::ValueOf<ElemOf<V>> foldr1Prime(F f, const V& v) {
  using A = detail::ValueOf<ElemOf<V>>;
  const Int n = VectorImpl<V>::basicLength(v);
  if (n <= 0) [[unlikely]]
    emptyFoldError(EmptyFold::Foldl1MPrime);
  A acc = Platform::forcedAs<A>(detail::read(v, Platform::wrapSub(n, 1)));
  for (Int i = n > 1 ? n - 1 : 0; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, detail::read(v, i), acc));
  return acc;
}

// f 0 x0 (f 1 x1 (... (f (n-1) x(n-1) z))), each rest deferred.
template <class F, class Z, Vector V>
Lazy<detail::ValueOf<Z>> ifoldr(F f, Z z, const V& v) {
  return detail::foldrWith<true>(std::move(f), std::move(z), v);
}

// The same value from the right end (indices n-1 down to 0), z and every
// accumulator evaluated.
template <class F, class Z, Vector V>
detail::ValueOf<Z> ifoldrPrime(F f, Z z, const V& v) {
  using A = detail::ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  A acc = Platform::forcedAs<A>(std::move(z));
  for (Int i = n > 0 ? n : 0; i-- > 0;) acc = Platform::forcedAs<A>(Platform::call(f, i, detail::read(v, i), acc));
  return acc;
}

namespace detail {
// Mon's mappend as a function object the call adapter can probe.
template <class Mon>
struct Mappend {
  template <class X, class Y>
  auto operator()(const X& x, const Y& y) const -> decltype(Mon::mappend(x, y)) {
    return Mon::mappend(x, y);
  }
};

template <class Mon, class M, class V, class F>
struct MonoidRest {
  Platform::Shared<F> f;
  V v;
  Int n;

  Lazy<M> at(Int i) const {
    if (i >= n) return Lazy<M>::defer([]() -> M { return Platform::forcedAs<M>(Mon::mempty()); });
    return Lazy<M>::defer([self = *this, i]() -> M {
      Lazy<M> fx = applyToSlot<Lazy<M>>(self.f, read(self.v, i));
      return Platform::forcedAs<M>(Platform::call(Mappend<Mon>{}, fx, self.at(i + 1)));
    });
  }
};
}  // namespace detail

// mappend (f x0) (mappend (f x1) (... (mappend (f x(n-1)) mempty))),
// right-nested and deferred. Mon supplies mempty() and mappend(a, b); a
// mappend that takes Platform::Lazy arguments can stop early.
template <class Mon, class F, Vector V>
auto foldMap(F f, const V& v) {
  using E = ElemOf<V>;
  using M = detail::ValueOf<Platform::CallResult<const F&, const E&>>;
  using MA = detail::Mappend<Mon>;
  const Int n = VectorImpl<V>::basicLength(v);
  if constexpr (detail::lazyAt<MA, 1, Lazy<M>, Lazy<M>>) {
    return detail::MonoidRest<Mon, M, V, F>{Platform::Shared<F>(std::move(f)), v, n}.at(0);
  } else {
    // A mappend that takes the rest as a value: the nested calls compute
    // f x0, f x1, ... (where mappend takes them as values), then mempty, and
    // combine on the way back.
    return Lazy<M>::defer([f = Platform::Shared<F>(std::move(f)), v, n]() -> M {
      std::vector<Lazy<M>> fx;
      fx.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
      for (Int i = 0; i < n; ++i) {
        if constexpr (detail::lazyAt<MA, 0, Lazy<M>, Lazy<M>>)
          fx.push_back(detail::applyToSlot<Lazy<M>>(f, detail::read(v, i)));
        else
          fx.push_back(Lazy<M>::value(Platform::forcedAs<M>(Platform::call(f.get(), detail::read(v, i)))));
      }
      M acc = Platform::forcedAs<M>(Mon::mempty());
      for (auto i = fx.size(); i-- > 0;) acc = Platform::forcedAs<M>(Platform::call(MA{}, fx[i], acc));
      return acc;
    });
  }
}

// mappend (... (mappend (mappend mempty (f x0)) (f x1)) ...) (f x(n-1)),
// left-nested, every accumulator evaluated; f x is computed only if mappend
// uses it.
template <class Mon, class F, Vector V>
auto foldMapPrime(F f, const V& v) {
  using E = ElemOf<V>;
  using M = detail::ValueOf<Platform::CallResult<const F&, const E&>>;
  using MA = detail::Mappend<Mon>;
  const Int n = VectorImpl<V>::basicLength(v);
  M acc = Platform::forcedAs<M>(Mon::mempty());
  if constexpr (detail::lazyAt<MA, 1, M, Lazy<M>>) {
    auto fn = Platform::Shared<F>(std::move(f));
    for (Int i = 0; i < n; ++i)
      acc = Platform::forcedAs<M>(Platform::call(MA{}, acc, detail::applyToSlot<Lazy<M>>(fn, detail::read(v, i))));
  } else {
    for (Int i = 0; i < n; ++i)
      acc = Platform::forcedAs<M>(Platform::call(MA{}, acc, Platform::forcedAs<M>(Platform::call(f, detail::read(v, i)))));
  }
  return acc;
}

// Whether p holds for every element; stops at the first that fails it.
template <class P, Vector V>
bool all(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (!static_cast<bool>(Platform::call(p, detail::read(v, i)))) return false;
  return true;
}

// Whether p holds for some element; stops at the first that satisfies it.
template <class P, Vector V>
bool any(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (static_cast<bool>(Platform::call(p, detail::read(v, i)))) return true;
  return false;
}

// Whether every element is true; stops at the first false one.
template <Vector V>
bool and_(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (!Platform::forcedAs<bool>(detail::read(v, i))) return false;
  return true;
}

// Whether some element is true; stops at the first true one.
template <Vector V>
bool or_(const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  for (Int i = 0; i < n; ++i)
    if (Platform::forcedAs<bool>(detail::read(v, i))) return true;
  return false;
}

namespace detail {
// fromInteger k `op` x0 `op` x1 ... `op` x(n-1), the accumulator on the left
// and evaluated at each step, in N's arithmetic (by default StdNum of the
// element's value type).
template <class N, long K, bool Times, class V>
auto numberFold(const V& v) {
  using A = ValueOf<ElemOf<V>>;
  using Num = std::conditional_t<std::is_void_v<N>, StdNum<A>, N>;
  return foldValues<A>(v, 0, A(Num::fromInteger(IntegerLiteral{K})), [](const A& acc, const A& x) -> A {
    if constexpr (Times)
      return Num::times(acc, x);
    else
      return Num::plus(acc, x);
  });
}
}  // namespace detail

// ((fromInteger 0 + x0) + x1) + ... + x(n-1), the accumulator on the left and
// evaluated at each step. N defaults to StdNum of the element's value type.
template <class N = void, Vector V>
auto sum(const V& v) {
  return detail::numberFold<N, 0, false>(v);
}

// ((fromInteger 1 * x0) * x1) * ... * x(n-1), as sum.
template <class N = void, Vector V>
auto product(const V& v) {
  return detail::numberFold<N, 1, true>(v);
}

}  // namespace Data::Vector::Generic
