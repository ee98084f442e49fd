#pragma once
// Incremental binary decoding: what libcubefile needs of a binary decoder.
//
// A decoder is any callable `T(Input&)`. It takes its bytes from an Input,
// which pulls chunks from a Source as the decoder asks for them, so a field
// may straddle chunks and nothing is read before it is needed. A decoder
// fails by calling `failGet(message)`; runGetOrFail turns that failure (and
// only that one) into a result, with the number of bytes consumed. Any other
// exception passes through.
#include <cubefile_export.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <Data/ByteString/Lazy.hpp>
#include <Platform/Int.hpp>

namespace Data::Binary {

using Platform::Int;
using Bytes = std::span<const unsigned char>;

// Where the bytes come from, one chunk after another.
class CUBEFILE_API Source {
 public:
  virtual ~Source();
  // The next chunk, or an empty span at the end. The chunk stays valid until
  // the next call.
  virtual Bytes next() = 0;
  // How many bytes after those handed out so far the source holds, at most
  // `want`. A source may read ahead to answer (keeping what it read); it
  // never counts bytes it has no evidence of.
  virtual Int ahead(Int want);
};

// The chunks of a lazy byte string, produced as the decoder reaches them.
class CUBEFILE_API ByteStringSource final : public Source {
 public:
  explicit ByteStringSource(Data::ByteString::Lazy::ByteString bytes) : bytes_(std::move(bytes)) {}
  Bytes next() override;
  // Forces chunks until `want` bytes are known or the string ends: the
  // string keeps its chunks anyway.
  Int ahead(Int want) override;

 private:
  Data::ByteString::Lazy::ByteString bytes_;
  Int index_ = 0;
};

// The failure a decoder raises; runGetOrFail catches it.
struct GetFailure {
  std::string message;
};
[[noreturn]] CUBEFILE_API void failGet(std::string message);

// The message of input that ends before a field is complete.
inline constexpr const char* notEnoughBytes = "not enough bytes";

// The decoder's view of its input: the current chunk and the source behind it.
class CUBEFILE_API Input {
 public:
  explicit Input(Source& source) noexcept : source_(&source) {}
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Bytes consumed so far.
  Int position() const noexcept { return before_ + (p_ - begin_); }

  // The next n bytes (1 <= n <= 16), consumed, contiguous: in place when the
  // current chunk holds them, else gathered across chunks. "not enough bytes"
  // when the input ends first.
  const unsigned char* take(Int n) {
    if (end_ - p_ >= n) [[likely]] {
      const unsigned char* q = p_;
      p_ += n;
      return q;
    }
    return gather(n);
  }

  // The unconsumed bytes of the current chunk; when it is used up, the next
  // chunk is fetched first. Empty only at the end of the input.
  Bytes buffered() {
    if (p_ == end_) refill();
    return Bytes(p_, static_cast<std::size_t>(end_ - p_));
  }
  // Consumes n bytes of buffered() (n <= its size).
  void skip(Int n) noexcept { p_ += n; }

  // How many unconsumed bytes are known to be there, at most `want`: the
  // current chunk's rest and what the source vouches for.
  Int ahead(Int want);

 private:
  const unsigned char* gather(Int n);
  bool refill();

  Source* source_;
  const unsigned char* begin_ = nullptr;
  const unsigned char* p_ = nullptr;
  const unsigned char* end_ = nullptr;
  Int before_ = 0;  // bytes of the chunks before the current one
  unsigned char scratch_[16];
};

// The outcome of running a decoder: a value or a failure message, and the
// number of bytes consumed (up to the failing field, for a failure).
template <class T>
struct Decoded {
  std::optional<T> value;
  std::string failure;
  Int consumed = 0;
};

// Runs the decoder over the source from its first byte.
template <class G>
auto runGetOrFail(const G& get, Source& source) -> Decoded<decltype(get(std::declval<Input&>()))> {
  Input in(source);
  Decoded<decltype(get(in))> r;
  try {
    r.value.emplace(get(in));
  } catch (const GetFailure& f) {
    // Copied, not moved: the failure may be one stored where every reader
    // meets it (a byte string's producer, a deferred value), raised again to
    // each decoding, on any thread.
    r.failure = f.message;
  }
  r.consumed = in.position();
  return r;
}
template <class G>
auto runGetOrFail(const G& get, const Data::ByteString::Lazy::ByteString& bytes) {
  ByteStringSource source(bytes);
  return runGetOrFail(get, source);
}

// The big-endian words at p (no alignment needed).
inline std::uint16_t load16be(const unsigned char* p) noexcept {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t load32be(const unsigned char* p) noexcept {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return __builtin_bswap32(w);
}
inline std::uint64_t load64be(const unsigned char* p) noexcept {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return __builtin_bswap64(w);
}

// Element readers: big-endian, two's complement.
inline std::uint8_t getWord8(Input& in) { return *in.take(1); }
inline std::int8_t getInt8(Input& in) { return static_cast<std::int8_t>(*in.take(1)); }
inline std::uint16_t getWord16be(Input& in) { return load16be(in.take(2)); }
inline std::int16_t getInt16(Input& in) { return static_cast<std::int16_t>(getWord16be(in)); }
inline std::uint32_t getWord32be(Input& in) { return load32be(in.take(4)); }
inline std::int32_t getInt32(Input& in) { return static_cast<std::int32_t>(getWord32be(in)); }
inline std::uint64_t getWord64be(Input& in) { return load64be(in.take(8)); }
// The bit patterns of IEEE 754 single and double precision.
inline float getFloat(Input& in) {
  const std::uint32_t w = getWord32be(in);
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}
inline double getDouble(Input& in) {
  const std::uint64_t w = getWord64be(in);
  double d;
  std::memcpy(&d, &w, 8);
  return d;
}

}  // namespace Data::Binary
