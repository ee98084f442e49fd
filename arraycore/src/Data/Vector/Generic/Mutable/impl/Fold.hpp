#pragma once
// Traversals and folds of a mutable array, from either end, with or without
// the index. One loop serves all of them: the length is read once, each
// element is read just before its own step (so a write a step makes further
// on is seen when that position is reached), and nothing is written.
//
// The three kinds of accumulation:
//   - strict (Prime): z and every new accumulator evaluated before the next
//     element is read;
//   - action steps (foldM, foldrM, ...): f runs at each element and its result
//     is passed on as it is: deferred when f gives it deferred, whatever the
//     start, as the immutable action folds keep it;
//   - function steps (foldl, foldr, ...): f is not called during the walk; the
//     result is a deferred value of the nested applications over the elements
//     read, one deferred application per element.
#include <Data/Vector/Generic/Mutable/impl/Access.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {

enum class Accumulate : std::uint8_t { Strict, AsGiven, Deferred };

// g with the step's arguments in their order: (acc, [i], x) from the left,
// ([i], x, acc) from the right.
template <bool Right, bool Indexed, class G, class Acc, class X>
decltype(auto) withStepArgs(G&& g, const Acc& acc, Int i, const X& x) {
  if constexpr (Right && Indexed)
    return g(i, x, acc);
  else if constexpr (Right)
    return g(x, acc);
  else if constexpr (Indexed)
    return g(acc, i, x);
  else
    return g(acc, x);
}

// What f gives for one step. By value: f may give back a reference to the
// element, which lives only as long as the step.
template <bool Right, bool Indexed, class F, class Acc, class X>
auto stepOf(F& f, const Acc& acc, Int i, const X& x) {
  return withStepArgs<Right, Indexed>([&f](const auto&... a) { return Platform::call(f, a...); }, acc, i, x);
}

// The accumulator of an action fold from z: as the immutable action folds
// keep it, deferred when z or f's first result is, else a plain value.
template <bool Right, bool Indexed, class F, class Z, class X>
using KeptAccOf = Platform::KeptAccumulator<
    Platform::Direct, Z,
    decltype(stepOf<Right, Indexed>(std::declval<F&>(), std::declval<const Z&>(), Int{}, std::declval<const X&>()))>;

template <Accumulate K, bool Right, bool Indexed, class F, class Z, class MV>
auto foldWith(F f, Z z, const MV& v) {
  using MI = MVectorImpl<MV>;
  const Int n = MI::basicLength(v);
  auto each = [n](auto&& body) {
    if constexpr (Right) {
      // A unit array may have any length, and the smallest has no n - 1.
      for (Int i = (n > 0 ? n : 0) - 1; i >= 0; --i) body(i);
    } else {
      for (Int i = 0; i < n; ++i) body(i);
    }
  };
  if constexpr (K == Accumulate::Strict) {
    using A = Platform::ValueOf<Z>;
    A acc = Platform::forcedAs<A>(std::move(z));
    each([&](Int i) {
      const Elem<MV> x = MI::basicUnsafeRead(v, i);
      acc = Platform::forcedAs<A>(stepOf<Right, Indexed>(f, acc, i, x));
    });
    return acc;
  } else if constexpr (K == Accumulate::AsGiven) {
    using Acc = KeptAccOf<Right, Indexed, F, Z, Elem<MV>>;
    Acc acc = Platform::asAccumulator<Acc>(std::move(z));
    each([&](Int i) {
      const Elem<MV> x = MI::basicUnsafeRead(v, i);
      acc = Platform::asAccumulator<Acc>(stepOf<Right, Indexed>(f, acc, i, x));
    });
    return acc;
  } else {
    using A = Platform::ValueOf<Z>;
    Platform::Lazy<A> acc = Platform::lazyAs<A>(std::move(z));
    const auto fn = Platform::Shared<F>(std::move(f));
    each([&](Int i) {
      const Elem<MV> x = MI::basicUnsafeRead(v, i);
      acc = withStepArgs<Right, Indexed>(
          [&](const auto&... a) { return applyToSlot<Platform::Lazy<A>>(fn, a...); }, acc, i, x);
    });
    return acc;
  }
}

template <bool Indexed, class F, class MV>
void traverse(const F& f, const MV& v) {
  using MI = MVectorImpl<MV>;
  const Int n = MI::basicLength(v);
  for (Int i = 0; i < n; ++i) {
    const Elem<MV> x = MI::basicUnsafeRead(v, i);
    if constexpr (Indexed)
      (void)Platform::call(f, i, x);
    else
      (void)Platform::call(f, x);
  }
}

}  // namespace detail

using detail::Accumulate;

// The action f x for every element, from the first; its results are dropped.
template <class F, MVector MV>
void mapM_(F f, const MV& v) {
  detail::traverse<false>(f, v);
}
// mapM_ with its arguments exchanged.
template <MVector MV, class F>
void forM_(const MV& v, F f) {
  detail::traverse<false>(f, v);
}
// The action f i x for every element, from the first.
template <class F, MVector MV>
void imapM_(F f, const MV& v) {
  detail::traverse<true>(f, v);
}
// imapM_ with its arguments exchanged.
template <MVector MV, class F>
void iforM_(const MV& v, F f) {
  detail::traverse<true>(f, v);
}

// Left folds: f acc x (or f acc i x), from the first element.

// Action steps: each result passed on as f gives it.
template <class F, class Z, MVector MV>
auto foldM(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::AsGiven, false, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldM(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::AsGiven, false, true>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto foldMPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, false, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldMPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, false, true>(std::move(f), std::move(z), v);
}

// Function steps: a deferred result (foldl, ifoldl) or an evaluated one.
template <class F, class Z, MVector MV>
auto foldl(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Deferred, false, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldl(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Deferred, false, true>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto foldlPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, false, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldlPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, false, true>(std::move(f), std::move(z), v);
}

// Right folds: f x acc (or f i x acc), from the last element.

template <class F, class Z, MVector MV>
auto foldrM(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::AsGiven, true, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldrM(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::AsGiven, true, true>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto foldrMPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, true, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldrMPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, true, true>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto foldr(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Deferred, true, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldr(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Deferred, true, true>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto foldrPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, true, false>(std::move(f), std::move(z), v);
}
template <class F, class Z, MVector MV>
auto ifoldrPrime(F f, Z z, const MV& v) {
  return detail::foldWith<Accumulate::Strict, true, true>(std::move(f), std::move(z), v);
}

}  // namespace Data::Vector::Generic::Mutable
