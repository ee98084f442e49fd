#pragma once
// How a Lazy handle holds what it holds: a value inside the handle, a cell's
// address, or a placeholder. A handle to a number is one word (WordHandle);
// any other is two (WideHandle). Lazy.hpp says what a handle promises.
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Platform::detail {

template <class T>
struct Cell;

// Values that live inside the handle: at most a pointer wide, copied and
// destroyed as plain bytes (numbers, pointers, enums, pairs of small numbers).
template <class T>
inline constexpr bool storedInline = sizeof(T) <= sizeof(void*) && alignof(T) <= alignof(void*) &&
                                     std::is_trivially_copy_constructible_v<T> &&
                                     std::is_trivially_move_constructible_v<T> && std::is_trivially_destructible_v<T>;

// What a handle holds: nothing (Empty), the placeholder a containing
// structure gives its own meaning (Marked: the list cell whose rest is
// itself), a cell, or a value inside the handle (Inline).
enum class LazyKind : std::uint8_t { Empty = 0, Marked = 1, Celled = 2, Inline = 4 };

// Whether Lazy<T> is one machine word: numbers (integers, bool, characters,
// floating point) no wider than a word. Asked without completing T, so a
// type may hold a Lazy of itself.
template <class T, bool = std::is_arithmetic_v<T>>
struct OneWordHandle : std::false_type {};
template <class T>
struct OneWordHandle<T, true> : std::bool_constant<sizeof(T) <= sizeof(std::uint64_t) && storedInline<T>> {};

// A handle of two words: the payload (the cell's address or the value's
// bytes), then the kind.
template <class T>
class WideHandle {
 public:
  using Kind = LazyKind;
  static constexpr bool fits(const T&) noexcept { return true; }

  Kind kind() const noexcept { return kind_; }
  bool celled() const noexcept { return kind_ == Kind::Celled; }
  bool inlined() const noexcept { return kind_ == Kind::Inline; }
  bool marked() const noexcept { return kind_ == Kind::Marked; }
  bool placeholder() const noexcept { return kind_ < Kind::Celled; }
  Cell<T>* cell() const noexcept { return cell_; }

  void setEmpty() noexcept {
    cell_ = nullptr;
    kind_ = Kind::Empty;
  }
  void setMarked() noexcept {
    cell_ = nullptr;
    kind_ = Kind::Marked;
  }
  void setCell(Cell<T>* c) noexcept {
    cell_ = c;
    kind_ = Kind::Celled;
  }
  void setInline(const T& x) noexcept {
    cell_ = nullptr;
    ::new (static_cast<void*>(bytes_)) T(x);
    kind_ = Kind::Inline;
  }
  const unsigned char* inlineBytes() const noexcept { return bytes_; }

  // The payload as a word (a cell's address or an inline value's bytes),
  // and a handle made from one.
  std::uintptr_t payload() const noexcept {
    std::uintptr_t w;
    std::memcpy(&w, bytes_, sizeof w);
    return w;
  }
  void setPayload(std::uintptr_t w, Kind k) noexcept {
    std::memcpy(bytes_, &w, sizeof w);
    kind_ = k;
  }

  // A word whose top bit is set when the handle holds a cell (see
  // WordHandle::cellHint).
  std::uint64_t cellHint() const noexcept { return std::uint64_t{static_cast<std::uint8_t>(kind_)} << 62; }

  void swap(WideHandle& o) noexcept {
    unsigned char tmp[sizeof(bytes_)];
    std::memcpy(tmp, bytes_, sizeof(bytes_));
    std::memcpy(bytes_, o.bytes_, sizeof(bytes_));
    std::memcpy(o.bytes_, tmp, sizeof(bytes_));
    std::swap(kind_, o.kind_);
  }

  static bool mayHoldCells(const WideHandle* s, std::size_t n) noexcept {
    static_assert((static_cast<unsigned>(Kind::Celled) & 2u) != 0 && (static_cast<unsigned>(Kind::Inline) & 2u) == 0 &&
                  (static_cast<unsigned>(Kind::Empty) & 2u) == 0 && (static_cast<unsigned>(Kind::Marked) & 2u) == 0);
    // The kind is the low byte of a handle's second word (the rest of that
    // word is padding, masked out): whole words are or-ed, which compiles to
    // one load and one or per handle.
    static_assert(sizeof(WideHandle) == 2 * sizeof(std::uint64_t) && std::endian::native == std::endian::little);
    std::uint64_t bits = 0;
    const unsigned char* kinds = reinterpret_cast<const unsigned char*>(s) + sizeof(std::uint64_t);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t w;
      std::memcpy(&w, kinds + i * sizeof(WideHandle), sizeof w);
      bits |= w;
    }
    return (bits & 2u) != 0;
  }
  static bool allInline(const WideHandle* s, std::size_t n) noexcept {
    static_assert(sizeof(WideHandle) == 2 * sizeof(std::uint64_t) && std::endian::native == std::endian::little);
    std::uint64_t any = 0, all = ~std::uint64_t{0};
    const unsigned char* kinds = reinterpret_cast<const unsigned char*>(s) + sizeof(std::uint64_t);
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t w;
      std::memcpy(&w, kinds + i * sizeof(WideHandle), sizeof w);
      any |= w;
      all &= w;
    }
    constexpr auto kInline = static_cast<std::uint64_t>(Kind::Inline);
    static_assert((kInline & (kInline - 1)) == 0, "the inline kind is one bit");
    return (any & 0xffu) == kInline && (all & 0xffu) == kInline;
  }

 private:
  // An inline value fits a pointer (storedInline), so the payload is one
  // pointer wide whatever T is.
  union {
    Cell<T>* cell_ = nullptr;
    alignas(void*) unsigned char bytes_[sizeof(void*)];
  };
  Kind kind_ = Kind::Empty;
};

// A handle of one word. A word whose top 14 bits are the type's reserved
// prefix holds no value: its low 50 bits are a cell's address (user-space
// addresses lie below 2^47, and a cell lies at 8 or above, at an even
// address), or 0 for Empty, or 2 for Marked. Any other word is the value itself, zero-extended, at
// offset 0: a read loop sees plain numbers, and evaluated() points into the
// handle.
template <class T>
class WordHandle {
 public:
  using Kind = LazyKind;
  static constexpr int kLowBits = 50;
  static constexpr std::uint64_t kLowMask = (std::uint64_t{1} << kLowBits) - 1;
  // The prefix: for a double, a negative quiet NaN with the first payload
  // bit set, which no arithmetic produces; for a 64-bit integer, the values
  // from 0x7FFC'0000'0000'0000 up. A value whose bits carry it is still a
  // legal value: Lazy::value keeps it in a cell of its own (the only values
  // of T for which value allocates). A narrower T, zero-extended, never has
  // it.
  static constexpr std::uint64_t kPrefix = std::is_floating_point_v<T> || sizeof(T) < 8 ? 0x3FFF : 0x1FFF;
  static constexpr std::uint64_t kBase = kPrefix << kLowBits;
  static constexpr std::uint64_t kEmpty = kBase;
  static constexpr std::uint64_t kMarked = kBase | 2;
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
  static constexpr bool kFiniteMathOnly = true;
#else
  static constexpr bool kFiniteMathOnly = false;
#endif

  // A double that is not a NaN fits, by a compare in its own register: a
  // loop that carries one then never moves it to an integer register. Only
  // NaNs have their bits looked at, out of line. (Under finite-only
  // arithmetic x == x proves nothing, so there the bits decide always.)
  static bool fits(const T& x) noexcept {
    if constexpr (sizeof(T) < sizeof(std::uint64_t)) {
      return true;  // zero-extended: the top bits are 0
    } else if constexpr (std::is_floating_point_v<T> && !kFiniteMathOnly) {
      return x == x || nanFits(x);
    } else {
      return !reserved(wordOf(x));
    }
  }

  Kind kind() const noexcept {
    const std::uint64_t w = word();
    return !reserved(w) ? Kind::Inline : w == kEmpty ? Kind::Empty : w == kMarked ? Kind::Marked : Kind::Celled;
  }
  // Unsigned differences from the prefix: one subtraction and one compare
  // each.
  bool celled() const noexcept { return word() - (kBase + 3) < (std::uint64_t{1} << kLowBits) - 3; }
  bool inlined() const noexcept { return !reserved(word()); }
  bool marked() const noexcept { return word() == kMarked; }
  bool placeholder() const noexcept { return word() - kBase < 3; }
  Cell<T>* cell() const noexcept { return reinterpret_cast<Cell<T>*>(static_cast<std::uintptr_t>(word() & kLowMask)); }

  void setEmpty() noexcept { setWord(kEmpty); }
  void setMarked() noexcept { setWord(kMarked); }
  void setCell(Cell<T>* c) noexcept {
    const auto a = reinterpret_cast<std::uintptr_t>(c);
    assert(a >= 8 && (a & 1) == 0 && (a >> kLowBits) == 0);
    setWord(kBase | a);
  }
  // x fits (not a reserved word).
  void setInline(const T& x) noexcept {
    if constexpr (std::is_floating_point_v<T> && sizeof(T) == sizeof(std::uint64_t))
      std::memcpy(bytes_, &x, sizeof x);  // a double stored from its own register
    else
      setWord(wordOf(x));
  }
  const unsigned char* inlineBytes() const noexcept { return bytes_; }

  // The payload as a list cell keeps it: a cell's address, or the value's
  // word.
  std::uintptr_t payload() const noexcept {
    const std::uint64_t w = word();
    return reserved(w) ? static_cast<std::uintptr_t>(w & kLowMask) : static_cast<std::uintptr_t>(w);
  }
  void setPayload(std::uintptr_t w, Kind k) noexcept {
    switch (k) {
      case Kind::Inline: setWord(w); break;
      case Kind::Celled: setWord(kBase | w); break;
      case Kind::Marked: setWord(kMarked); break;
      case Kind::Empty: setWord(kEmpty); break;
    }
  }

  // A word whose top bit is set when the handle may hold a cell (every
  // reserved word has the prefix's top bit): or-ed over several handles, one
  // test tells that none holds one.
  std::uint64_t cellHint() const noexcept { return word() << (kPrefix == 0x3FFF ? 0 : 1); }

  void swap(WordHandle& o) noexcept {
    const std::uint64_t t = word();
    setWord(o.word());
    o.setWord(t);
  }

  // One load and a few shifts per handle, without a branch or a 64-bit
  // compare, so the loop vectorises: the top bit of ((w >> 50) ^ prefix) - 1
  // is set for a reserved word, that of (low >> 3) - 1 for a placeholder
  // (cells lie at 8 and above).
  static bool mayHoldCells(const WordHandle* s, std::size_t n) noexcept {
    static_assert(sizeof(WordHandle) == sizeof(std::uint64_t));
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t w = s[i].word();
      any |= (((w >> kLowBits) ^ kPrefix) - 1) & ~(((w & kLowMask) >> 3) - 1);
    }
    return (any >> 63) != 0;
  }
  // Two handles a step in a 16-byte vector: left to itself the compiler
  // unrolls a short run into one scalar chain of four operations a handle,
  // which the filter and the folds pay beside their own work.
  static bool allInline(const WordHandle* s, std::size_t n) noexcept {
    using Pair = std::uint64_t __attribute__((vector_size(16)));
    Pair pairs = {0, 0};
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
      Pair w;
      std::memcpy(&w, s + i, sizeof w);
      pairs |= ((w >> kLowBits) ^ kPrefix) - 1;
    }
    std::uint64_t any = pairs[0] | pairs[1];
    for (; i < n; ++i) any |= ((s[i].word() >> kLowBits) ^ kPrefix) - 1;
    return (any >> 63) == 0;
  }
  // Whether each of the n handles holds, in itself, a value whose word is
  // below bound: a word that holds no value is kBase or more, so for a
  // bound up to kBase one unsigned compare per handle answers both.
  static bool allInlineBelow(const WordHandle* s, std::size_t n, std::uint64_t bound) noexcept {
    if (bound > kBase) return false;
    bool below = true;
    for (std::size_t i = 0; i < n; ++i) below &= s[i].word() < bound;
    return below;
  }

 private:
  // The prefix's words run from kBase for 2^50 words: for the prefix of all
  // ones, every word from kBase up, one compare; a narrower T, zero-extended,
  // never sets the top bit, which every such word has, so that bit alone
  // tells.
  static constexpr bool reserved(std::uint64_t w) noexcept {
    if constexpr (sizeof(T) < sizeof(std::uint64_t))
      return (w >> 63) != 0;
    else if constexpr (kPrefix == 0x3FFF)
      return w >= kBase;
    else
      return w - kBase < (std::uint64_t{1} << kLowBits);
  }
  [[gnu::cold, gnu::noinline, gnu::const]] static bool nanFits(T x) noexcept { return !reserved(wordOf(x)); }
  static constexpr std::uint64_t wordOf(const T& x) noexcept {
    if constexpr (sizeof(T) == sizeof(std::uint64_t)) {
      return std::bit_cast<std::uint64_t>(x);
    } else {
      using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                   std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
      return std::bit_cast<U>(x);
    }
  }
  std::uint64_t word() const noexcept {
    std::uint64_t w;
    std::memcpy(&w, bytes_, sizeof w);
    return w;
  }
  void setWord(std::uint64_t w) noexcept { std::memcpy(bytes_, &w, sizeof w); }

  alignas(std::uint64_t) unsigned char bytes_[sizeof(std::uint64_t)] = {0, 0, 0, 0, 0, 0,
                                                                      static_cast<unsigned char>(kEmpty >> 48),
                                                                      static_cast<unsigned char>(kEmpty >> 56)};
};

template <class T>
using HandleOf = std::conditional_t<OneWordHandle<T>::value, WordHandle<T>, WideHandle<T>>;

}  // namespace Platform::detail
