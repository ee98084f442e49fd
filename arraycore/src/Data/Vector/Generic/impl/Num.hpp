#pragma once
// The number class of the element types: plus, times and fromInteger.
#include <cstdint>
#include <type_traits>

namespace Data::Vector::Generic {

namespace detail {

// An integer literal handed to a number implementation's fromInteger: an
// unbounded integer type (or any type made from a long) is made from it.
struct IntegerLiteral {
  long value;
  template <class Z>
    requires std::is_constructible_v<Z, long>
  operator Z() const {
    return Z(value);
  }
};
}  // namespace detail

// The number operations sum, product, enumFromN and enumFromStepN use:
// plus, times and fromInteger. StdNum is the machine's own arithmetic; integer
// arithmetic wraps, as fixed-width integers do.
template <class T>
struct StdNum {
  static T plus(const T& a, const T& b) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
      return static_cast<T>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
    else
      return a + b;
  }
  static T times(const T& a, const T& b) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
      return static_cast<T>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
    else
      return a * b;
  }
  static T fromInteger(detail::IntegerLiteral k) { return static_cast<T>(k.value); }
  // k of an unbounded integer type (an mpz_class: its header is the caller's):
  // k modulo 2^64, then the machine's own narrowing, for an integer type.
  template <class K>
    requires(!std::is_same_v<K, detail::IntegerLiteral> && requires(const K& x) { x.get_ui(); })
  static T fromInteger(const K& k) {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(k.get_d());
    } else if constexpr (std::is_integral_v<T>) {
      const K two32 = K(1) << 32;
      K low = k % (two32 * two32);
      if (low < 0) low += two32 * two32;
      const K high = low / two32;
      const K rest = low % two32;
      const std::uint64_t word = (static_cast<std::uint64_t>(high.get_ui()) << 32) | rest.get_ui();
      return static_cast<T>(word);
    } else {
      return T(k);
    }
  }
};

}  // namespace Data::Vector::Generic
