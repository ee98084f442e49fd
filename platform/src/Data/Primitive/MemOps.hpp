#pragma once
// The word fills of the primitive layer: n copies of one 8-, 16-, 32- or
// 64-bit word written from a byte address plus an offset counted in words.
// The address need not be aligned for the word; a count of 0 or less writes
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <Platform/Int.hpp>

namespace Data::Primitive {

namespace detail {
template <class W>
inline void memsetWords(void* p, Platform::Int off, Platform::Int n, W w) noexcept {
  std::byte* q = static_cast<std::byte*>(p) + off * static_cast<Platform::Int>(sizeof(W));
  for (Platform::Int i = 0; i < n; ++i) std::memcpy(q + i * static_cast<Platform::Int>(sizeof(W)), &w, sizeof(W));
}
}  // namespace detail

inline void memsetWord8(void* p, Platform::Int off, Platform::Int n, std::uint8_t w) noexcept {
  if (n > 0) std::memset(static_cast<std::byte*>(p) + off, w, static_cast<std::size_t>(n));
}
inline void memsetWord16(void* p, Platform::Int off, Platform::Int n, std::uint16_t w) noexcept {
  detail::memsetWords(p, off, n, w);
}
inline void memsetWord32(void* p, Platform::Int off, Platform::Int n, std::uint32_t w) noexcept {
  detail::memsetWords(p, off, n, w);
}
inline void memsetWord64(void* p, Platform::Int off, Platform::Int n, std::uint64_t w) noexcept {
  detail::memsetWords(p, off, n, w);
}

// The fill of the word type W: one of the four above.
template <class W>
inline void memsetWord(void* p, Platform::Int off, Platform::Int n, W w) noexcept {
  if constexpr (sizeof(W) == 1)
    memsetWord8(p, off, n, static_cast<std::uint8_t>(w));
  else
    detail::memsetWords(p, off, n, w);
}

}  // namespace Data::Primitive
