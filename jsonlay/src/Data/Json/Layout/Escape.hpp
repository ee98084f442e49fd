#pragma once
// JSON strings with their escapes, written into a caller's buffer: '"', '\\',
// line feed, carriage return and tab as two-byte escapes, every other byte
// below 0x20 as \u00XX with lowercase hex digits, every other byte as itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Data::Json::Layout::detail {

// The room a string of n bytes may take: every byte escaped, the quotes, the
// slack of the 16-byte copies.
constexpr std::size_t stringRoom(std::size_t n) noexcept { return 6 * n + 2 + 16 + 64; }

// The escape of every byte that takes one (padded to eight bytes, so it is
// written as one block; no branch on which escape it is).
struct Escape {
  char text[8];
  std::uint8_t size;
};
inline constexpr auto escapes = [] {
  std::array<Escape, 0x60> t{};
  constexpr char hex[] = "0123456789abcdef";
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = Escape{{'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]}, 6};
  t['"'] = Escape{{'\\', '"'}, 2};
  t['\\'] = Escape{{'\\', '\\'}, 2};
  t['\n'] = Escape{{'\\', 'n'}, 2};
  t['\r'] = Escape{{'\\', 'r'}, 2};
  t['\t'] = Escape{{'\\', 't'}, 2};
  return t;
}();

// c is below 0x20, '"' or '\\'.
inline char* writeEscaped(char* p, unsigned char c) noexcept {
  const Escape& x = escapes[c];
  std::memcpy(p, x.text, 8);
  return p + x.size;
}

// The string b in quotes with its escapes, written at p (room for
// stringRoom(b.size()) bytes); returns the end.
//
// Plain runs are copied 16 bytes at a time: a block is loaded, stored whole,
// and the output advances to its first byte that takes an escape (or its
// end). Blocks are read only within the string's own storage (its capacity
// and the terminating null), so the last block may read past the text but
// never past the storage; where the storage ends too soon, the last 16
// readable bytes are read into a buffer and the block taken from there.
inline char* writeString(char* p, const std::string& b) noexcept {
  const char* s = b.data();
  const std::size_t n = b.size();
  *p++ = '"';
  std::size_t i = 0;
#if defined(__SSE2__)
  const std::size_t readable = b.capacity() + 1;
  const __m128i below = _mm_set1_epi8(0x1f);
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  alignas(16) char tail[32];
  while (i < n) {
    const std::size_t left = n - i;
    const char* q = s + i;
    if (i + 16 > readable) [[unlikely]] {
      // A text of fewer than 16 bytes has 16 readable (in its handle or more).
      if (n >= 16) {
        std::memcpy(tail, s + n - 16, 16);
        q = tail + 16 - left;
      } else {
        std::memcpy(tail, s, 16);
        q = tail + i;
      }
      std::memset(tail + 16, 0, 16);
    }
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, below), x),
                                         _mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (left < 16) mask = (mask & ((1u << left) - 1)) | (1u << left);  // the end of the text; nothing after it
    if (mask == 0) {
      p += 16;
      i += 16;
      continue;
    }
    const auto k = static_cast<std::size_t>(__builtin_ctz(mask));
    p += k;
    i += k;
    if (i == n) break;
    p = writeEscaped(p, static_cast<unsigned char>(s[i++]));
  }
#else
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == '"' || c == '\\') p = writeEscaped(p, c);
    else *p++ = static_cast<char>(c);
  }
#endif
  *p++ = '"';
  return p;
}

}  // namespace Data::Json::Layout::detail
