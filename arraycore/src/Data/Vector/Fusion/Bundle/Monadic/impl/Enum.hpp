#pragma once
// Runs of values: n values from a start and a step, the typed runs from x to
// y (each with its own stop rule and length rule), and the runs an element
// type's own enumeration lists.
//
// The typed runs give an Exact hint (the floating-point run a Max hint); the
// checked ones raise "vector too large" when the hint is read and the run is
// longer than the largest Int. Stepping never raises it. No run computes a
// value past its last one, so a run that ends at a type's largest value does
// not overflow.
#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

#include <gmpxx.h>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Errors.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Unfold.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// The machine's addition: fixed-width integers wrap.
template <class T>
T plus(const T& a, const T& b) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<std::make_unsigned_t<T>>(a) +
                                                                static_cast<std::make_unsigned_t<T>>(b)));
  else
    return a + b;
}

// The integer types the checked runs serve: fixed-width ones and unbounded ones.
template <class T>
concept FixedInt = std::integral<T> && !std::is_same_v<T, bool>;
template <class T>
concept BigInt = std::is_same_v<T, mpz_class>;

// y - x + 1 for the Exact hint of a run, as an Int; the caller has checked that
// it fits.
template <class T>
Int asInt(const T& n) {
  if constexpr (BigInt<T>)
    return static_cast<Int>(n.get_si());
  else
    return static_cast<Int>(n);
}

// The step of the runs that stop at y itself: present v yields v, and v + 1
// follows only while v < y.
template <class C, class T>
auto untilEqual(T y) {
  return [y = std::move(y)](const std::optional<T>& st) {
    using Out = Step<T, std::optional<T>>;
    if (!st) return C::pure(Out::done());
    const T& v = *st;
    if (v == y) return C::pure(Out::yield(v, std::nullopt));
    if (v < y) return C::pure(Out::yield(v, std::optional<T>(T(v + 1))));
    return C::pure(Out::done());
  };
}

template <class C, class V, class T, class SF>
auto untilEqualRun(T x, T y, SF hint) {
  auto elems = makeStream<C>(untilEqual<C, T>(std::move(y)), std::optional<T>(std::move(x)));
  return fromStream<V>(std::move(elems), std::move(hint));
}

}  // namespace detail

// x, x + y, (x + y) + y, ...: max(n, 0) values by the element type's
// addition (N::plus when given; fixed-width integers wrap), n - 1 sums.
// Exact max(n, 0).
template <class C, class V, class N = void, class X>
auto enumFromStepN(X x, X y, Int n) {
  using T = std::decay_t<X>;
  using St = std::pair<T, Int>;
  auto elems = makeStream<C>(
      [y = T(std::move(y))](const St& st) {
        using Out = Step<T, St>;
        if (st.second <= 0) return C::pure(Out::done());
        // No sum past the last value: it is never given, and the type's
        // addition may fail (or overflow) there.
        if (st.second == 1) return C::pure(Out::yield(st.first, St(st.first, 0)));
        T next = [&] {
          if constexpr (std::is_void_v<N>)
            return detail::plus(st.first, y);
          else
            return T(N::plus(st.first, y));
        }();
        return C::pure(Out::yield(st.first, St(std::move(next), st.second - 1)));
      },
      St(T(std::move(x)), n));
  return fromStream<V>(std::move(elems), SizeHint::Exact(detail::clampCount(n)));
}

// x to y over an integer type narrower than 64 bits, where y - x + 1 always
// fits an Int. Exact max(y - x + 1, 0); nothing to check.
template <class C, class V, detail::FixedInt T>
  requires(sizeof(T) < sizeof(Int))
auto enumFromTo_small(T x, T y) {
  const Int n = static_cast<Int>(y) - static_cast<Int>(x) + 1;
  return detail::untilEqualRun<C, V>(x, y, ConstSize{SizeHint::Exact(n > 0 ? n : 0)});
}

// x to y over Int. The hint fails when the run is longer than the largest Int.
template <class C, class V>
auto enumFromTo_int(const Platform::CallStack& chain, Int x, Int y) {
  auto elems = makeStream<C>(
      [y](const std::optional<Int>& st) {
        using Out = Step<Int, std::optional<Int>>;
        if (!st) return C::pure(Out::done());
        const Int v = *st;
        if (v == y) return C::pure(Out::yield(v, std::nullopt));
        if (v < y) return C::pure(Out::yield(v, std::optional<Int>(v + 1)));
        return C::pure(Out::done());
      },
      std::optional<Int>(x));
  auto hint = [chain, x, y] {
    if (x > y) return SizeHint::exactZero();
    const Int n = Platform::wrapAdd(Platform::wrapSub(y, x), 1);
    if (n > 0) return SizeHint::Exact(n);
    vectorTooLarge(CheckedEnum::Int64, chain);
  };
  return fromStream<V>(std::move(elems), std::move(hint));
}

// x to y over a signed integer type of exactly 64 bits.
template <class C, class V, detail::FixedInt T>
  requires(std::is_signed_v<T> && sizeof(T) == sizeof(Int))
auto enumFromTo_intlike(const Platform::CallStack& chain, T x, T y) {
  auto hint = [chain, x, y] {
    if (x > y) return SizeHint::exactZero();
    const Int n = Platform::wrapAdd(Platform::wrapSub(static_cast<Int>(y), static_cast<Int>(x)), 1);
    if (n > 0) return SizeHint::Exact(n);
    vectorTooLarge(CheckedEnum::Intlike, chain);
  };
  return detail::untilEqualRun<C, V>(x, y, std::move(hint));
}

// x to y over an unsigned integer type of 64 bits or more. The difference is
// tested before one is added.
template <class C, class V, class T>
  requires(detail::FixedInt<T> && std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int))
auto enumFromTo_big_word(const Platform::CallStack& chain, T x, T y) {
  auto hint = [chain, x, y] {
    if (x > y) return SizeHint::exactZero();
    const T d = static_cast<T>(y - x);
    if (d < static_cast<T>(Platform::maxInt)) return SizeHint::Exact(static_cast<Int>(d) + 1);
    vectorTooLarge(CheckedEnum::BigWord, chain);
  };
  return detail::untilEqualRun<C, V>(x, y, std::move(hint));
}

// x to y over a signed integer type of 64 bits or more, fixed-width or
// unbounded (mpz_class).
template <class C, class V, class T>
  requires((detail::FixedInt<T> && std::is_signed_v<T> && sizeof(T) >= sizeof(Int)) || detail::BigInt<T>)
auto enumFromTo_big_int(const Platform::CallStack& chain, T x, T y) {
  auto hint = [chain, x, y] {
    if (x > y) return SizeHint::exactZero();
    if constexpr (detail::BigInt<T>) {
      const mpz_class n = (y - x) + 1;
      if (n > 0 && n <= mpz_class(static_cast<long>(Platform::maxInt))) return SizeHint::Exact(detail::asInt(n));
    } else {
      // (y - x) + 1 as the type computes it, wrapping.
      const Int n = Platform::wrapAdd(Platform::wrapSub(static_cast<Int>(y), static_cast<Int>(x)), 1);
      if (n > 0) return SizeHint::Exact(n);
    }
    vectorTooLarge(CheckedEnum::BigInt, chain);
  };
  return detail::untilEqualRun<C, V>(std::move(x), std::move(y), std::move(hint));
}

// The characters from x to y by code point; a run that ends at the last code
// point makes no character past it. Exact max(code(y) - code(x) + 1, 0).
template <class C, class V>
auto enumFromTo_char(char32_t x, char32_t y) {
  const Int cx = static_cast<Int>(x);
  const Int cy = static_cast<Int>(y);
  auto elems = makeStream<C>(
      [cy](Int v) {
        using Out = Step<char32_t, Int>;
        if (v > cy) return C::pure(Out::done());
        return C::pure(Out::yield(static_cast<char32_t>(v), v + 1));
      },
      cx);
  const Int n = cy - cx + 1;
  return fromStream<V>(std::move(elems), SizeHint::Exact(n >= 0 ? n : 0));
}

namespace detail {

// The number of values of the floating-point run from x while k + x <= lim,
// k counting 0, 1, 2, ... in T; nothing when the run never ends (k + 1 == k
// before the limit is passed) or is longer than the largest Int. k + x only
// grows with k, so the first k past the limit is found by halving.
template <class T>
std::optional<Int> floatingRunLength(T x, T lim) {
  constexpr int digits = std::numeric_limits<T>::digits;
  // Beyond 2^digits, k + 1 == k in T. A type that counts exactly past the
  // largest Int (the 64-bit mantissa of long double) stops there instead.
  constexpr Int top = [] {
    if constexpr (digits < 63)
      return Int{1} << digits;
    else
      return Platform::maxInt;
  }();
  auto past = [&](Int k) { return !(static_cast<T>(k) + x <= lim); };
  if (!past(top)) return std::nullopt;
  Int lo = 0, hi = top;  // past(hi); the answer lies in [lo, hi]
  while (lo < hi) {
    const Int mid = lo + (hi - lo) / 2;
    if (past(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace detail

// x, x + 1, x + 2, ... while the value is at most y + 1/2, each value the count
// plus x. Max (truncate(y + 1/2 - x) + 2), one above the count in exact
// arithmetic. Where T cannot add one or one half exactly (bounds that are
// infinite, or values so large that k + 1 == k), the hint is raised to the
// number of values really given, and a run that never ends fails like an
// overlong one; a NaN bound gives no values and Max 0.
template <class C, class V, class T>
  requires std::floating_point<T>
auto enumFromTo_double(const Platform::CallStack& chain, T x, T y) {
  const T lim = y + T(1) / T(2);
  auto elems = makeStream<C>(
      [x, lim](const T& k) {
        using Out = Step<T, T>;
        const T e = k + x;
        if (e <= lim) return C::pure(Out::yield(e, k + T(1)));
        return C::pure(Out::done());
      },
      T(0));
  auto hint = [chain, x, lim] {
    if (x > lim || std::isnan(x) || std::isnan(lim)) return SizeHint::Max(Int{0});
    const T d = lim - x;
    // truncate(d) + 2 within the largest Int: d below largest - 1, which
    // long double holds exactly (double and float round it up to 2^63).
    if (std::isfinite(d) && d < static_cast<T>(Platform::maxInt - 1)) {
      const Int l = static_cast<Int>(std::trunc(d)) + 2;
      if (const auto given = detail::floatingRunLength(x, lim)) return SizeHint::Max(l > *given ? l : *given);
    }
    vectorTooLarge(CheckedEnum::Double, chain);
  };
  return fromStream<V>(std::move(elems), std::move(hint));
}

namespace detail {

// The run of an element type's own enumeration, listed on the first step and
// shared by both streams of the bundle.
template <class C, class V, class MakeList>
auto enumerationRun(MakeList make) {
  using R = std::remove_cvref_t<std::invoke_result_t<MakeList&>>;
  using It = std::ranges::iterator_t<const R>;
  using E = std::remove_cvref_t<std::ranges::range_reference_t<const R>>;
  auto list = Platform::Lazy<R>::defer(std::move(make));
  auto elems = makeStream<C>(
      [list](const ListPosition<It>& st) {
        using Out = Step<E, ListPosition<It>>;
        const R& xs = list.get();
        It it = positionAfter(st, [&] { return std::ranges::begin(xs); });
        if (it == std::ranges::end(xs)) return C::pure(Out::done());
        E x(*it);
        return C::pure(Out::yield(std::move(x), ListPosition<It>(std::move(it))));
      },
      ListPosition<It>());
  return fromStream<V>(std::move(elems), SizeHint::Unknown());
}

}  // namespace detail

// The run that En::enumFromTo(x, y) lists, read on demand. Unknown.
template <class C, class V, class En, class X>
auto enumFromTo(X x, X y) {
  return detail::enumerationRun<C, V>([x = std::move(x), y = std::move(y)] { return En::enumFromTo(x, y); });
}

// The run that En::enumFromThenTo(x, x2, y) lists, read on demand. Unknown.
template <class C, class V, class En, class X>
auto enumFromThenTo(X x, X x2, X y) {
  return detail::enumerationRun<C, V>(
      [x = std::move(x), x2 = std::move(x2), y = std::move(y)] { return En::enumFromThenTo(x, x2, y); });
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
