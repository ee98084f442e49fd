#pragma once
// Scans of boxed arrays: the module's own versions, the strict scans one
// element longer than their input, which evaluate every accumulator before
// storing it. The others are the generic ones, reached through the module's
// using-directive.
#include <type_traits>
#include <utility>

#include <Data/Primitive/Array.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Platform/Call.hpp>

namespace Data::Vector {

namespace detail {
// One step of a strict scan on an element that is not evaluated yet: out of
// the loop, so that the accumulator stays in a register there.
template <bool Right, bool Indexed, class F, class A, class T>
[[gnu::noinline]] A scanStepOnHandle(const F& f, const A a, Int i, const Lazy<T>& x) {
  return Platform::forcedAs<A>(
      Data::Vector::Generic::detail::scanCall<Right, Indexed>(f, a, i, Data::Vector::Mutable::detail::element(x)));
}

template <class A>
[[gnu::noinline]] A storeInCell(Lazy<A>* at, A a) {
  Data::Vector::Mutable::detail::writeFresh(at, Lazy<A>::value(a));
  return a;
}

// The scans one element longer than v whose every accumulator is evaluated
// before it is stored: z (evaluated) at the end they start from, then f's
// accumulators, f called in fill order. One allocation of n + 1 slots (the
// size-overflow error, before it, when n + 1 wraps); the values are stored
// in their handles.
template <bool Right, bool Indexed, class F, class A, class T>
Vector<A> strictFullScan(const F& f, A acc, const Vector<T>& v) {
  const Int n = v.length;
  const Int m = Data::Vector::Generic::detail::addLengths(n, 1);
  // The slots are written in fill order without being emptied first; those
  // a throw from f leaves unwritten are emptied then.
  MutableArray<A> out = Data::Vector::detail::rawSlots<A>(m);
  Lazy<A>* s = out.data();
  const Lazy<T>* x = v.array.data() + v.offset;
  // f's arguments in its order are values: the element is handed over from
  // its slot when it is evaluated.
  constexpr bool byValue = Right ? (Indexed ? std::is_invocable_v<const F&, const Int&, const T&, const A&>
                                            : std::is_invocable_v<const F&, const T&, const A&>)
                                 : (Indexed ? std::is_invocable_v<const F&, const Int&, const A&, const T&>
                                            : std::is_invocable_v<const F&, const A&, const T&>);
  const auto step = [&f, x](Int i, const A a) -> A {
    if constexpr (byValue) {
      if (const T* e = x[i].evaluated()) [[likely]]
        return Platform::forcedAs<A>(Data::Vector::Generic::detail::scanCall<Right, Indexed>(f, a, i, *e));
    }
    return Data::Vector::detail::scanStepOnHandle<Right, Indexed>(f, a, i, x[i]);
  };
  using Data::Vector::Mutable::detail::writeFresh;
  // Whether an accumulator went to a cell: only one that a handle cannot
  // hold (a 64-bit number with the bits a handle reserves, when A is small).
  // The accumulator is handed back by the out-of-line store, so that it is
  // not live across a call and stays in its register (there is no callee-saved
  // floating-point register to keep it in).
  bool celled = false;
  const auto put = [&](Lazy<A>* at, A& a) {
    if constexpr (Platform::detail::storedInline<A>) {
      if (Lazy<A>::fitsInline(a)) [[likely]] {
        writeFresh(at, Lazy<A>::value(a));
        return;
      }
      celled = true;
      a = Data::Vector::detail::storeInCell(at, std::move(a));
    } else {
      writeFresh(at, Lazy<A>::value(a));
    }
  };
  // The slots written are those past i (from the right) or up to i (from
  // the left; -1 until z is stored).
  Int i = Right ? n : -1;
  try {
    if constexpr (Right) {
      put(s + n, acc);
      while (i-- > 0) {
        acc = step(i, acc);
        put(s + i, acc);
      }
    } else {
      put(s, acc);
      for (i = 0; i < n; ++i) {
        acc = step(i, acc);
        put(s + i + 1, acc);
      }
    }
  } catch (...) {
    if constexpr (Right)
      Data::Primitive::detail::fillEmpty(s, 0, i + 1);
    else
      out.emptyFrom(i + 1);
    throw;
  }
  // Accumulators small enough to live in their handles make no cell.
  if (Platform::detail::storedInline<A> && !celled)
    return Vector<A>{0, m, Data::Primitive::freezeCellFree(std::move(out))};
  return Vector<A>{0, m, Data::Primitive::unsafeFreezeArray(std::move(out))};
}
}  // namespace detail

// z, f z v[0], ...: n + 1 accumulators, z and each one evaluated before it
// is stored (f runs left to right during the call).
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> scanlPrime(F f, Z z, const Vector<T>& v) {
  return Data::Vector::detail::strictFullScan<false, false>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// As scanlPrime with f also given the element's position.
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> iscanlPrime(F f, Z z, const Vector<T>& v) {
  return Data::Vector::detail::strictFullScan<false, true>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// ..., f v[n-1] z, z: n + 1 accumulators from the right, each evaluated
// before it is stored (f runs right to left during the call).
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> scanrPrime(F f, Z z, const Vector<T>& v) {
  return Data::Vector::detail::strictFullScan<true, false>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

// As scanrPrime with f also given the element's position.
template <class F, class Z, class T>
Vector<Platform::ValueOf<Z>> iscanrPrime(F f, Z z, const Vector<T>& v) {
  return Data::Vector::detail::strictFullScan<true, true>(f, Platform::forcedAs<Platform::ValueOf<Z>>(std::move(z)), v);
}

}  // namespace Data::Vector
