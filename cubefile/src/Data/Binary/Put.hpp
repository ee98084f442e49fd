#pragma once
// Binary encoding: what libcubefile needs of a byte writer.
//
// A writer appends bytes to a Builder. Large outputs are produced by an
// Emitter, a resumable writer that fills one buffer at a time, so a lazy byte
// string or a file gets its chunks as they are produced.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include <Data/ByteString/Lazy.hpp>
#include <Platform/Int.hpp>

namespace Data::Binary {

using Platform::Int;

// w as big-endian bytes at p (no alignment needed).
inline void store16be(unsigned char* p, std::uint16_t w) noexcept {
  p[0] = static_cast<unsigned char>(w >> 8);
  p[1] = static_cast<unsigned char>(w);
}
inline void store32be(unsigned char* p, std::uint32_t w) noexcept {
  w = __builtin_bswap32(w);
  std::memcpy(p, &w, 4);
}
inline void store64be(unsigned char* p, std::uint64_t w) noexcept {
  w = __builtin_bswap64(w);
  std::memcpy(p, &w, 8);
}

// The output of a writer: bytes appended at the end.
class Builder {
 public:
  // Room for n more bytes at the end; gives where they go. Follow with
  // commit(k), k <= n, for the bytes actually written.
  unsigned char* reserve(Int n) {
    const std::size_t at = used_;
    if (bytes_.size() < at + static_cast<std::size_t>(n))
      bytes_.resize(std::max(at + static_cast<std::size_t>(n), bytes_.size() * 2));
    return reinterpret_cast<unsigned char*>(bytes_.data()) + at;
  }
  void commit(Int k) noexcept { used_ += static_cast<std::size_t>(k); }

  void word8(std::uint8_t x) {
    *reserve(1) = x;
    commit(1);
  }
  void word64be(std::uint64_t x) {
    store64be(reserve(8), x);
    commit(8);
  }

  // The bytes written, taken out of the builder.
  std::string take() {
    bytes_.resize(used_);
    used_ = 0;
    return std::exchange(bytes_, std::string());
  }

 private:
  std::string bytes_;
  std::size_t used_ = 0;
};

// An emitter E has `Int emit(unsigned char* out, Int room)`: it writes at most
// `room` bytes (room is at least 8, the widest field), gives how many it
// wrote, and 0 once everything is written.
template <class E>
concept Emitter = requires(E& e, unsigned char* p, Int n) {
  { e.emit(p, n) } -> std::same_as<Int>;
};

// Runs the emitter to its end into the builder.
template <Emitter E>
void emitInto(E& e, Builder& b, Int step = Int{1} << 16) {
  for (;;) {
    const Int k = e.emit(b.reserve(step), step);
    if (k == 0) return;
    b.commit(k);
  }
}

// Runs the emitter into out[0, room) until fewer than 8 bytes of room are
// left or it has nothing more; gives how many bytes it wrote, 0 once it is
// done.
template <Emitter E>
Int emitUpTo(E& e, unsigned char* out, Int room) {
  Int k = 0, w;
  while (k + 8 <= room && (w = e.emit(out + k, room - k)) > 0) k += w;
  return k;
}

// The emitter's bytes as a lazy byte string whose chunks (of `chunk` bytes,
// the last one shorter) are produced as the consumer reaches them.
template <Emitter E>
Data::ByteString::Lazy::ByteString emitLazily(E e, Int chunk = Int{1} << 15) {
  return Data::ByteString::Lazy::ByteString::fromProducer([e = std::move(e), chunk](std::string& out) mutable {
    out.resize(static_cast<std::size_t>(chunk));
    const Int k = emitUpTo(e, reinterpret_cast<unsigned char*>(out.data()), chunk);
    out.resize(static_cast<std::size_t>(k));
    return k > 0;
  });
}

}  // namespace Data::Binary
