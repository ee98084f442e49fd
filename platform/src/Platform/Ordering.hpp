#pragma once
// The result of a three-way comparison: less, equal or greater.
#include <compare>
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

}  // namespace Platform
