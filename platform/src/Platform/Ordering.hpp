#pragma once
// The result of a three-way comparison: less, equal or greater; and the
// element type's own order and equality as function objects.
#include <compare>
#include <concepts>
#include <cstdint>
#include <ostream>
#include <type_traits>

namespace Platform {

enum class Ordering : std::int8_t { LT = -1, EQ = 0, GT = 1 };

inline std::ostream& operator<<(std::ostream& os, Ordering o) {
  return os << (o == Ordering::LT ? "LT" : o == Ordering::EQ ? "EQ" : "GT");
}

// A comparison's answer as an Ordering: an Ordering as it is, a C++ total
// ordering by its sign.
inline constexpr Ordering toOrdering(Ordering o) noexcept { return o; }
template <class O>
  requires std::is_same_v<O, std::strong_ordering> || std::is_same_v<O, std::weak_ordering>
constexpr Ordering toOrdering(O o) noexcept {
  return o < 0 ? Ordering::LT : o > 0 ? Ordering::GT : Ordering::EQ;
}

// An Ordering as the C++ ordering operator<=> gives.
constexpr std::weak_ordering toWeakOrdering(Ordering o) noexcept {
  return o == Ordering::LT ? std::weak_ordering::less
         : o == Ordering::EQ ? std::weak_ordering::equivalent
                             : std::weak_ordering::greater;
}

// The ordering of two values of one type: by <=> where that is a total
// order; otherwise LT when x < y, EQ when x == y and GT in every other case,
// so a floating-point NaN compares GT with anything, on either side.
struct Compare {
  template <class T>
  constexpr Ordering operator()(const T& x, const T& y) const {
    if constexpr (requires {
                    { x <=> y } -> std::convertible_to<std::weak_ordering>;
                  })
      return toOrdering(std::weak_ordering(x <=> y));
    else
      return x < y ? Ordering::LT : x == y ? Ordering::EQ : Ordering::GT;
  }
};
inline constexpr Compare compare{};

// The equality of two values of one type, by ==.
struct Equal {
  template <class T>
  constexpr bool operator()(const T& x, const T& y) const {
    return static_cast<bool>(x == y);
  }
};
inline constexpr Equal equal{};

}  // namespace Platform
