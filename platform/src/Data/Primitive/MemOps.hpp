#pragma once
// The word fills of the primitive layer: n copies of one 8-, 16-, 32- or
// 64-bit word written from a byte address plus an offset counted in words.
// The address need not be aligned for the word; a count of 0 or less writes
// nothing. A word whose bytes are all the same is one memset; any other is
// one loop of word stores (which the compiler turns into vector stores).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <Platform/Int.hpp>

namespace Data::Primitive {

// The unsigned word of N bytes.
template <std::size_t N>
struct WordOf;
template <>
struct WordOf<1> {
  using type = std::uint8_t;
};
template <>
struct WordOf<2> {
  using type = std::uint16_t;
};
template <>
struct WordOf<4> {
  using type = std::uint32_t;
};
template <>
struct WordOf<8> {
  using type = std::uint64_t;
};

// The fill of the word type W.
template <class W>
inline void memsetWord(void* p, Platform::Int off, Platform::Int n, W w) noexcept {
  if (n <= 0) return;
  constexpr auto width = static_cast<Platform::Int>(sizeof(W));
  std::byte* q = static_cast<std::byte*>(p) + off * width;
  const auto low = static_cast<std::uint8_t>(w);
  W spread = 0;
  for (std::size_t k = 0; k < sizeof(W); ++k) spread = static_cast<W>((spread << 8) | low);
  if (spread == w) {
    std::memset(q, low, static_cast<std::size_t>(n * width));
  } else {
    for (Platform::Int i = 0; i < n; ++i) std::memcpy(q + i * width, &w, sizeof(W));
  }
}

}  // namespace Data::Primitive
