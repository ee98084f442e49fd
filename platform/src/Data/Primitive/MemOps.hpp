#pragma once
// The word fills of the primitive layer: n copies of one 8-, 16-, 32- or
// 64-bit word written from a byte address plus an offset counted in words.
// The address need not be aligned for the word; a count of 0 or less writes
// nothing. A word whose bytes are all the same is one memset; any other is
// one loop of word stores (which the compiler turns into vector stores), or,
// for a long run of 64-bit words on x86-64, the processor's string store.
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

namespace detail {

// From this many words on, the string store beats the vectorised loop: it
// writes whole lines at a time, where the loop is held to a 16-byte store a
// cycle; below it, its start-up costs more (measured: 404 words 3x faster,
// 4000 words 4x; 64 words 1.3x slower).
inline constexpr Platform::Int kStringFillWords = 128;

// A checker's build keeps the loop, whose stores the checker sees.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer) && !__has_feature(thread_sanitizer)
#define DATA_PRIMITIVE_STRING_FILL
#endif
#else
#define DATA_PRIMITIVE_STRING_FILL
#endif
#endif

// n copies of w from q by the string store; false (nothing written) where
// the build has none.
inline bool stringFill([[maybe_unused]] void* q, [[maybe_unused]] std::size_t n,
                       [[maybe_unused]] std::uint64_t w) noexcept {
#if defined(DATA_PRIMITIVE_STRING_FILL)
  __asm__ volatile("rep stosq" : "+D"(q), "+c"(n) : "a"(w) : "memory");
  return true;
#else
  return false;
#endif
}
#undef DATA_PRIMITIVE_STRING_FILL

}  // namespace detail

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
    return;
  }
  if (sizeof(W) == sizeof(std::uint64_t) && n >= detail::kStringFillWords &&
      detail::stringFill(q, static_cast<std::size_t>(n), static_cast<std::uint64_t>(w)))
    return;
  for (Platform::Int i = 0; i < n; ++i) std::memcpy(q + i * width, &w, sizeof(W));
}

}  // namespace Data::Primitive
