#pragma once
// Decimal digits and the compact texts of numbers whose coefficient fits an
// Int, written into a caller's buffer without allocating: two digits at a
// time from a table, in 32-bit pieces of eight digits (the pieces are
// independent, so their work overlaps).
#include <charconv>
#include <cstdint>
#include <cstring>

#include <Platform/Int.hpp>

namespace Data::Json::Layout::detail {

using Platform::Int;

inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline char* putPair(char* p, std::uint32_t x) noexcept {
  std::memcpy(p, digitPairs + 2 * x, 2);
  return p + 2;
}
// Exactly eight digits of x < 10^8.
inline char* putEight(char* p, std::uint32_t x) noexcept {
  const std::uint32_t hi = x / 10000;
  const std::uint32_t lo = x % 10000;
  p = putPair(p, hi / 100);
  p = putPair(p, hi % 100);
  p = putPair(p, lo / 100);
  return putPair(p, lo % 100);
}
// The digits of x < 10^8, without leading zeros, written at p (room for 8
// bytes): all eight are made and the significant ones copied as one block,
// with no branch on the length, which varies at random in real data.
inline char* putUpToEight(char* p, std::uint32_t x) noexcept {
  static constexpr std::uint32_t powers[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const int bits = 32 - __builtin_clz(x | 1);
  const int t = (bits * 1233) >> 12;
  const int n = t + static_cast<int>(x >= powers[t]) + static_cast<int>(x == 0);
  char all[16];
  putEight(all, x);
  std::memcpy(p, all + 8 - n, 8);
  return p + n;
}
// The decimal digits of v (at most 20), without leading zeros, written at p
// (room for 24 bytes); returns the end.
inline char* putDecimal(char* p, std::uint64_t v) noexcept {
  constexpr std::uint64_t e8 = 100000000;
  if (v < e8) return putUpToEight(p, static_cast<std::uint32_t>(v));
  const std::uint64_t hi = v / e8;
  const auto lo = static_cast<std::uint32_t>(v - hi * e8);
  if (hi < e8) {
    p = putUpToEight(p, static_cast<std::uint32_t>(hi));
  } else {
    p = putUpToEight(p, static_cast<std::uint32_t>(hi / e8));
    p = putEight(p, static_cast<std::uint32_t>(hi % e8));
  }
  return putEight(p, lo);
}

// Generic notation of -mag or mag times 10^e, e < 0, mag > 0, written into
// p (room for 64 bytes): the common decimals, without allocating.
inline char* writeGenericSmall(char* p, bool negative, std::uint64_t mag, Int e) noexcept {
  // The digits are copied in fixed blocks of 24 (the room allows it), so no
  // copy depends on a length.
  char digits[48];
  char* end = putDecimal(digits, mag);
  const Int n = end - digits;
  while (end - digits > 1 && end[-1] == '0') --end;
  const Int k = end - digits;
  const Int point = n + e;  // no overflow: e < 0 and n <= 20
  *p = '-';
  p += negative;
  if (point < 0 || point > 7) {
    *p++ = digits[0];
    *p++ = '.';
    if (k == 1) {
      *p++ = '0';
    } else {
      std::memcpy(p, digits + 1, 24);
      p += k - 1;
    }
    *p++ = 'e';
    return std::to_chars(p, p + 24, point - 1).ptr;
  }
  if (point == 0) {
    *p++ = '0';
    *p++ = '.';
    std::memcpy(p, digits, 24);
    return p + k;
  }
  std::memcpy(p, digits, 24);
  if (point >= k) {
    p += k;
    std::memset(p, '0', 8);  // point - k < 8
    p += point - k;
    *p++ = '.';
    *p++ = '0';
    return p;
  }
  p += point;
  *p++ = '.';
  std::memcpy(p, digits + point, 24);
  return p + (k - point);
}

// |c|, without a branch on the sign.
inline std::uint64_t magnitude(Int c) noexcept {
  const auto m = static_cast<std::uint64_t>(c >> 63);
  return (static_cast<std::uint64_t>(c) ^ m) - m;
}

// The compact form of c times 10^e, e <= 64, written at p (room for 96
// bytes); returns the end.
inline char* writeSmallNumber(char* p, Int c, Int e) noexcept {
  const std::uint64_t mag = magnitude(c);
  if (mag == 0) {
    std::memcpy(p, "0.0", 4);
    return p + (e >= 0 ? 1 : 3);
  }
  if (e < 0) return writeGenericSmall(p, c < 0, mag, e);
  *p = '-';
  p += c < 0;
  p = putDecimal(p, mag);
  if (e > 0) std::memset(p, '0', 64);
  return p + e;
}

}  // namespace Data::Json::Layout::detail
