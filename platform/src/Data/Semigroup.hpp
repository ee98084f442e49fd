#pragma once
// The combining interface: Semigroup<A>::combine(x, y) is x <> y, an
// associative operation. Specialise it per element type.
#include <arraycore_export.h>

#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include <Platform/Trait.hpp>

namespace Data::Semigroup {

template <class A>
struct Semigroup {
  static_assert(Platform::dependentFalse<A>,
                "no Semigroup implementation for this type: specialise Data::Semigroup::Semigroup<A> with combine");
};

template <class A>
concept IsSemigroup = requires(const A& x, const A& y) {
  { Semigroup<A>::combine(x, y) } -> std::convertible_to<A>;
};

// x <> y.
template <class A>
A combine(const A& x, const A& y) {
  return Semigroup<A>::combine(x, y);
}

namespace detail {
[[noreturn]] ARRAYCORE_API void failStimes();
}  // namespace detail

// x <> x <> ... <> x, n times (n >= 1), by repeated doubling: O(log n)
// combinations. A count below 1 raises.
template <IsSemigroup A, std::integral N>
A stimes(N n, const A& x) {
  if (n < 1) detail::failStimes();
  A square = x;
  std::optional<A> acc;
  for (;;) {
    if (n % 2 == 1) acc = acc ? combine(*acc, square) : square;
    n /= 2;
    if (n == 0) return *std::move(acc);
    square = combine(square, square);
  }
}

// Strings and vectors combine by concatenation.
template <class C, class Tr, class Al>
struct Semigroup<std::basic_string<C, Tr, Al>> {
  static std::basic_string<C, Tr, Al> combine(const std::basic_string<C, Tr, Al>& x,
                                              const std::basic_string<C, Tr, Al>& y) {
    return x + y;
  }
};

template <class T, class Al>
struct Semigroup<std::vector<T, Al>> {
  static std::vector<T, Al> combine(const std::vector<T, Al>& x, const std::vector<T, Al>& y) {
    std::vector<T, Al> r;
    r.reserve(x.size() + y.size());
    r.insert(r.end(), x.begin(), x.end());
    r.insert(r.end(), y.begin(), y.end());
    return r;
  }
};

}  // namespace Data::Semigroup
