#pragma once
// The integer types of the system and the arithmetic that must never overflow
// in C++: wrapping arithmetic goes through unsigned values, checked arithmetic
// through the compiler's overflow builtins.
#include <cstdint>
#include <optional>

namespace Platform {

using Int = std::int64_t;
using Word = std::uint64_t;

inline constexpr Int maxInt = INT64_MAX;
inline constexpr Int minInt = INT64_MIN;

// Two's-complement wrapping arithmetic, as a 64-bit machine does it.
constexpr Int wrapAdd(Int a, Int b) noexcept { return static_cast<Int>(static_cast<Word>(a) + static_cast<Word>(b)); }
constexpr Int wrapSub(Int a, Int b) noexcept { return static_cast<Int>(static_cast<Word>(a) - static_cast<Word>(b)); }
constexpr Int wrapMul(Int a, Int b) noexcept { return static_cast<Int>(static_cast<Word>(a) * static_cast<Word>(b)); }

// Checked arithmetic: no value when the exact result does not fit.
constexpr std::optional<Int> checkedAdd(Int a, Int b) noexcept {
  Int r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// i < n compared as unsigned: a negative index is never in range.
constexpr bool inRangeUnsigned(Int i, Int n) noexcept { return static_cast<Word>(i) < static_cast<Word>(n); }

}  // namespace Platform
