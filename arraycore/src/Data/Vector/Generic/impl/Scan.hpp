#pragma once
#include <type_traits>

#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Scans: the running accumulators of a fold, in a fresh array of exactly
// the result length (one allocation, every position written once, the
// source read once). Left scans call f acc x (iscanl: f i acc x) and fill
// from index 0 up; right scans call f x acc (iscanr: f i x acc) and fill
// from the last index down. W is the result array type (v's family at z's
// type by default).
//
// An accumulator that the scan does not evaluate is handed to the target as
// a computed element: a deferred application for deferred slots (a chain
// that forces in constant stack), the value at once for strict ones. The
// Prime forms of prescan and postscan evaluate z and every accumulator as
// they go; scanlPrime, iscanlPrime, scanrPrime and iscanrPrime evaluate z
// only. The forms one element longer than the source raise the size-addition
// overflow error before allocating when that length wraps.

namespace detail {

template <class W, class Z, class V>
using ScanResult = ResultArray<W, V, ValueOf<Z>>;

// f applied to the accumulator and the element in the scan's order: the
// accumulator first from the left, last from the right; the index first.
template <bool Right, bool Indexed, class F, class Acc, class X>
decltype(auto) scanCall(const F& f, const Acc& acc, Int i, const X& x) {
  if constexpr (Right && Indexed)
    return Platform::call(f, i, x, acc);
  else if constexpr (Right)
    return Platform::call(f, x, acc);
  else if constexpr (Indexed)
    return Platform::call(f, i, acc, x);
  else
    return Platform::call(f, acc, x);
}

// The step of the scans that leave accumulators to the target: the
// application as slot type EO wants it (fn held by holdFn<EO>). From the
// right the element comes before the accumulator; an element already
// evaluated is passed as its value, so that the deferred accumulator is the
// cell the application forces first and a long chain forces in constant
// stack. An element not evaluated yet that the call forces with the
// accumulator is passed as it is, the accumulator still declared the cell's
// predecessor: the chain runs through the accumulators, and declared on the
// element it would be forced one nested call per element. Such a cell runs
// even when its accumulator failed, so the element's own error comes first,
// as in the call's order.
template <bool Right, bool Indexed, class EO>
struct SlotStep {
  template <class H, class X>
  EO operator()(const H& fn, const EO& acc, Int i, const X& x) const {
    if constexpr (Right) {
      if constexpr (Platform::IsLazy<X>) {
        if (x.hasValue()) return apply(fn, acc, i, x.get());
        if constexpr (Platform::IsLazy<EO>) {
          using G = Data::Vector::Generic::Base::HeldFn<H>;
          using U = typename EO::value_type;
          if constexpr (Indexed) {
            if constexpr (Platform::forcesArg<1, const G&, const Int&, const X&, const EO&>() &&
                          Platform::forcesArg<2, const G&, const Int&, const X&, const EO&>())
              return EO::deferThroughLaterIn(nullptr, acc, Platform::detail::ApplyTo<U, G, Int, X, EO>{fn, {i, x, acc}});
          } else {
            if constexpr (Platform::forcesArg<0, const G&, const X&, const EO&>() &&
                          Platform::forcesArg<1, const G&, const X&, const EO&>())
              return EO::deferThroughLaterIn(nullptr, acc, Platform::detail::ApplyTo<U, G, X, EO>{fn, {x, acc}});
          }
        }
      }
      return apply(fn, acc, i, x);
    } else if constexpr (Indexed) {
      return applyToSlot<EO>(fn, i, acc, x);
    } else {
      return applyToSlot<EO>(fn, acc, x);
    }
  }
  template <class H, class X>
  static EO apply(const H& fn, const EO& acc, Int i, const X& x) {
    if constexpr (Indexed)
      return applyToSlot<EO>(fn, i, x, acc);
    else
      return applyToSlot<EO>(fn, x, acc);
  }
};

// The step of the scans that evaluate every accumulator.
template <bool Right, class A>
struct ForcedStep {
  template <class F, class X>
  A operator()(const F& f, const A& acc, Int, const X& x) const {
    return Platform::forcedAs<A>(scanCall<Right, false>(f, acc, 0, x));
  }
};

// Walks the source elements lo .. hi-1, upwards from the left, downwards
// from the right. Each element x at i makes acc = step(fn, acc, i, x); the
// accumulator is written at i + shift before the step (Pre, the prescans)
// or after it. A prescan that does not keep its last accumulator skips that
// step unless StepLast.
template <bool Right, bool Pre, bool StepLast, class Out, class Acc, class V, class H, class Step>
void scanWalk(const MutableOf<Out>& mv, Acc& acc, const V& v, Int lo, Int hi, Int shift, const H& fn,
              const Step& step) {
  const auto one = [&](Int i, bool last) {
    ElemOf<V> x = read(v, i);
    if constexpr (Pre) {
      put<Out>(mv, i + shift, acc);
      if (StepLast || !last) acc = step(fn, std::as_const(acc), i, x);
    } else {
      acc = step(fn, std::as_const(acc), i, x);
      put<Out>(mv, i + shift, acc);
    }
  };
  if constexpr (Right) {
    // From max(hi, lo): a unit array's length, hi, may be the smallest Int.
    for (Int i = hi > lo ? hi : lo; i-- > lo;) one(i, i == lo);
  } else {
    for (Int i = lo; i < hi; ++i) one(i, i + 1 == hi);
  }
}

// The length a scan of a source of length n keeps. A target of the source's
// own type holds any length the source does; another family (boxed Int
// beside a unit array of negative length) ends at 0 rather than keep a
// length none of its storage has.
template <class Out, class V>
Int keptLength(Int n) {
  return std::is_same_v<Out, V> ? n : clampCount(n);
}

// prescan and postscan, deferred: z untouched on an empty source.
template <bool Right, bool Pre, class W, class F, class Z, class V>
auto lazyScanN(F f, Z z, const V& v) {
  using Out = ScanResult<W, Z, V>;
  using EO = ElemOf<Out>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<Out> mv = alloc<Out>(n);
  if (n > 0) {
    auto fn = holdFn<EO>(std::move(f));
    if constexpr (Pre || Platform::IsLazy<EO>) {
      EO acc = toSlot<EO>(std::move(z));
      scanWalk<Right, Pre, false, Out>(mv, acc, v, 0, n, 0, fn, SlotStep<Right, false, EO>{});
    } else {
      // A strict target computes every accumulator a postscan writes, but
      // never z itself: z reaches f as given, and an f that ignores it never
      // computes it.
      const Int end = Right ? n - 1 : 0;
      EO acc = toSlot<EO>(scanCall<Right, false>(fn, z, end, read(v, end)));
      put<Out>(mv, end, acc);
      scanWalk<Right, false, false, Out>(mv, acc, v, Right ? 0 : 1, Right ? n - 1 : n, 0, fn,
                                         SlotStep<Right, false, EO>{});
    }
  }
  return finish<Out>(std::move(mv), keptLength<Out, V>(n));
}

// prescan' and postscan': every accumulator evaluated. z is evaluated after
// the allocation (ZLate), else before it: the generic postscans take it
// first; a family whose postscans report a refused allocation before a
// failing z passes ZLate.
template <bool Right, bool Pre, class W, bool ZLate = Pre, class F, class Z, class V>
auto strictScanN(F f, Z z, const V& v) {
  using Out = ScanResult<W, Z, V>;
  using A = ValueOf<Z>;
  const Int n = VectorImpl<V>::basicLength(v);
  const auto run = [&](const MutableOf<Out>& mv, A acc) {
    scanWalk<Right, Pre, true, Out>(mv, acc, v, 0, n, 0, f, ForcedStep<Right, A>{});
    return finish<Out>(std::move(mv), keptLength<Out, V>(n));
  };
  if constexpr (ZLate) {
    MutableOf<Out> mv = alloc<Out>(n);
    return run(mv, Platform::forcedAs<A>(std::move(z)));
  } else {
    A acc = Platform::forcedAs<A>(std::move(z));
    return run(alloc<Out>(n), std::move(acc));
  }
}

// scan and iscan: z at the end it starts from, then the n deferred
// accumulators. z arrives as the caller evaluated it.
template <bool Right, bool Indexed, class W, class F, class Z, class V>
auto fullScan(F f, Z z, const V& v, Int n) {
  using Out = ScanResult<W, Z, V>;
  using EO = ElemOf<Out>;
  // A source of length -1 or below leaves no room for z: it fails as the
  // largest length does.
  const Int m = lengthSum(n, 1);
  MutableOf<Out> mv = alloc<Out>(m);
  auto fn = holdFn<EO>(std::move(f));
  EO acc = toSlot<EO>(std::move(z));
  put<Out>(mv, Right ? n : 0, acc);
  scanWalk<Right, false, true, Out>(mv, acc, v, 0, n, Right ? 0 : 1, fn, SlotStep<Right, Indexed, EO>{});
  return finish<Out>(std::move(mv), m);
}

// scan1 and scan1': the end element as read (evaluated when Strict), then
// the accumulators over the rest.
template <bool Right, bool Strict, class F, class V>
V scan1(F f, const V& v) {
  using E = ElemOf<V>;
  using A = ValueOf<E>;
  const Int n = VectorImpl<V>::basicLength(v);
  MutableOf<V> mv = alloc<V>(n);
  if (n > 0) {
    const Int end = Right ? n - 1 : 0;
    const Int lo = Right ? 0 : 1;
    const Int hi = Right ? n - 1 : n;
    if constexpr (Strict) {
      A acc = Platform::forcedAs<A>(read(v, end));
      put<V>(mv, end, acc);
      scanWalk<Right, false, true, V>(mv, acc, v, lo, hi, 0, f, ForcedStep<Right, A>{});
    } else {
      auto fn = holdFn<E>(std::move(f));
      E acc = read(v, end);
      put<V>(mv, end, acc);
      scanWalk<Right, false, true, V>(mv, acc, v, lo, hi, 0, fn, SlotStep<Right, false, E>{});
    }
  }
  return finish<V>(std::move(mv), n);
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Left scans. With a(0) = z and a(i+1) = f a(i) x_i:

// a(0) .. a(n-1); f is never applied to the last element.
template <class W = void, class F, class Z, Vector V>
auto prescanl(F f, Z z, const V& v) {
  return detail::lazyScanN<false, true, W>(std::move(f), std::move(z), v);
}

// a(0) .. a(n-1), z (after the allocation) and every accumulator evaluated;
// f runs n times, the last result discarded.
template <class W = void, class F, class Z, Vector V>
auto prescanlPrime(F f, Z z, const V& v) {
  return detail::strictScanN<false, true, W>(std::move(f), std::move(z), v);
}

// a(1) .. a(n).
template <class W = void, class F, class Z, Vector V>
auto postscanl(F f, Z z, const V& v) {
  return detail::lazyScanN<false, false, W>(std::move(f), std::move(z), v);
}

// a(1) .. a(n), z (before the allocation) and every accumulator evaluated.
template <class W = void, class F, class Z, Vector V>
auto postscanlPrime(F f, Z z, const V& v) {
  return detail::strictScanN<false, false, W>(std::move(f), std::move(z), v);
}

// a(0) .. a(n): n + 1 elements.
template <class W = void, class F, class Z, Vector V>
auto scanl(F f, Z z, const V& v) {
  return detail::fullScan<false, false, W>(std::move(f), std::move(z), v, VectorImpl<V>::basicLength(v));
}

// As scanl with z evaluated first of all; the later accumulators as scanl's.
template <class W = void, class F, class Z, Vector V>
auto scanlPrime(F f, Z z, const V& v) {
  auto z0 = Platform::forcedAs<detail::ValueOf<Z>>(std::move(z));
  return detail::fullScan<false, false, W>(std::move(f), std::move(z0), v, VectorImpl<V>::basicLength(v));
}

// b(0) .. b(n) with b(0) = z and b(i+1) = f i b(i) x_i.
template <class W = void, class F, class Z, Vector V>
auto iscanl(F f, Z z, const V& v) {
  return detail::fullScan<false, true, W>(std::move(f), std::move(z), v, VectorImpl<V>::basicLength(v));
}

// As iscanl with z evaluated after the length is read.
template <class W = void, class F, class Z, Vector V>
auto iscanlPrime(F f, Z z, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  auto z0 = Platform::forcedAs<detail::ValueOf<Z>>(std::move(z));
  return detail::fullScan<false, true, W>(std::move(f), std::move(z0), v, n);
}

// c(0) .. c(n-1) with c(0) = x0 and c(i) = f c(i-1) x_i.
template <class F, Vector V>
V scanl1(F f, const V& v) {
  return detail::scan1<false, false>(std::move(f), v);
}

// As scanl1, x0 and every accumulator evaluated.
template <class F, Vector V>
V scanl1Prime(F f, const V& v) {
  return detail::scan1<false, true>(std::move(f), v);
}

// ---------------------------------------------------------------------------
// Right scans. With r(n) = z and r(i) = f x_i r(i+1):

// r(1) .. r(n); f is never applied to x0.
template <class W = void, class F, class Z, Vector V>
auto prescanr(F f, Z z, const V& v) {
  return detail::lazyScanN<true, true, W>(std::move(f), std::move(z), v);
}

// r(1) .. r(n), z (after the allocation) and every accumulator evaluated; f
// runs n times, r(0) discarded.
template <class W = void, class F, class Z, Vector V>
auto prescanrPrime(F f, Z z, const V& v) {
  return detail::strictScanN<true, true, W>(std::move(f), std::move(z), v);
}

// r(0) .. r(n-1).
template <class W = void, class F, class Z, Vector V>
auto postscanr(F f, Z z, const V& v) {
  return detail::lazyScanN<true, false, W>(std::move(f), std::move(z), v);
}

// r(0) .. r(n-1), z (before the allocation) and every accumulator evaluated.
template <class W = void, class F, class Z, Vector V>
auto postscanrPrime(F f, Z z, const V& v) {
  return detail::strictScanN<true, false, W>(std::move(f), std::move(z), v);
}

namespace detail::lateStart {
// The strict postscans of a family that computes z once the result's storage
// is obtained, so that a refused allocation is reported before a failing z.
// The family's module names them with using-declarations.
template <class W = void, class F, class Z, Vector V>
auto postscanlPrime(F f, Z z, const V& v) {
  return strictScanN<false, false, W, true>(std::move(f), std::move(z), v);
}
template <class W = void, class F, class Z, Vector V>
auto postscanrPrime(F f, Z z, const V& v) {
  return strictScanN<true, false, W, true>(std::move(f), std::move(z), v);
}
}  // namespace detail::lateStart

// r(0) .. r(n): n + 1 elements, z written first at n.
template <class W = void, class F, class Z, Vector V>
auto scanr(F f, Z z, const V& v) {
  return detail::fullScan<true, false, W>(std::move(f), std::move(z), v, VectorImpl<V>::basicLength(v));
}

// As scanr with z evaluated first of all.
template <class W = void, class F, class Z, Vector V>
auto scanrPrime(F f, Z z, const V& v) {
  auto z0 = Platform::forcedAs<detail::ValueOf<Z>>(std::move(z));
  return detail::fullScan<true, false, W>(std::move(f), std::move(z0), v, VectorImpl<V>::basicLength(v));
}

// q(0) .. q(n) with q(n) = z and q(i) = f i x_i q(i+1).
template <class W = void, class F, class Z, Vector V>
auto iscanr(F f, Z z, const V& v) {
  return detail::fullScan<true, true, W>(std::move(f), std::move(z), v, VectorImpl<V>::basicLength(v));
}

// As iscanr with z evaluated after the length is read.
template <class W = void, class F, class Z, Vector V>
auto iscanrPrime(F f, Z z, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  auto z0 = Platform::forcedAs<detail::ValueOf<Z>>(std::move(z));
  return detail::fullScan<true, true, W>(std::move(f), std::move(z0), v, n);
}

// s(0) .. s(n-1) with s(n-1) = x(n-1) and s(i) = f x_i s(i+1).
template <class F, Vector V>
V scanr1(F f, const V& v) {
  return detail::scan1<true, false>(std::move(f), v);
}

// As scanr1, x(n-1) and every accumulator evaluated.
template <class F, Vector V>
V scanr1Prime(F f, const V& v) {
  return detail::scan1<true, true>(std::move(f), v);
}

}  // namespace Data::Vector::Generic
