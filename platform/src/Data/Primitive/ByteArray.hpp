#pragma once
// Raw byte arrays, mutable and immutable: untyped blocks of storage shared by
// handles with an atomic reference count, so arrays and their slices may be
// handed between threads. A block is one heap allocation (an 8-byte header,
// then the bytes); its contents are not initialised and start on an
// address aligned to byteArrayAlignment.
//
// Freezing and thawing re-wrap the same block without copying. Two handles are
// the same byte array when they share the block: that identity, not the data
// address, is what an overlap test asks about.
//
// Block routines: every copy, move and fill over a range is one memcpy,
// memmove or memset (or one typed fill, Data/Primitive/Types.hpp). Ranges are
// byte offsets and counts; nothing is checked.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include <Platform/Int.hpp>

namespace Data::Primitive {

using Platform::Int;

// What the start of a byte array's contents is aligned to: the alignment of
// the widest primitive element (8-byte integers and double).
inline constexpr Int byteArrayAlignment = 8;

namespace detail {

// An owning handle to a block: copying shares it, the last handle frees it.
// It points at the bytes. The header is the one word before them: the count
// of handles in its low 40 bits, the size in its high 24. A size that needs
// more (wideSize bytes or more) marks those 24 bits all ones and sits in a
// second word before the first (those contents start 16-aligned). A block
// under 16 MiB so costs the heap what a std::vector of its bytes costs.
//
// The count cannot carry into the size: 2^39 handles (4 TiB of them) is out
// of reach, and a count that got there anyway would stick at a value half
// way to the size bits, leaving its block alive for good rather than freeing
// it under a live handle.
class Owner {
  using Word = std::uint64_t;
  static constexpr int sizeShift = 40;
  static constexpr Word countMask = (Word{1} << sizeShift) - 1;
  static constexpr Word wideMark = ~Word{0} >> sizeShift;
  static constexpr Word stuckFrom = Word{1} << (sizeShift - 1);
  static constexpr Word stuckAt = Word{3} << (sizeShift - 2);
  static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ % 16 == 0, "one header word before the contents leaves them 8-aligned");

 public:
  // Sizes of wideSize bytes and more keep their size in a second word.
  static constexpr Int wideSize = static_cast<Int>(wideMark);

  Owner() noexcept = default;
  // A fresh block of n bytes (0 <= n), uninitialised.
  static Owner allocate(Int n) {
    const bool wide = n >= wideSize;
    const std::size_t head = wide ? 2 * sizeof(Word) : sizeof(Word);
    auto* raw = static_cast<std::byte*>(::operator new(head + static_cast<std::size_t>(n)));
    if (wide) ::new (raw) Int(n);
    ::new (raw + head - sizeof(Word)) std::atomic<Word>((wide ? wideMark : static_cast<Word>(n)) << sizeShift | 1);
    Owner o;
    o.data_ = raw + head;
    return o;
  }
  Owner(const Owner& o) noexcept : data_(o.data_) {
    if (data_) {
      const Word old = header().fetch_add(1, std::memory_order_relaxed);
      if ((old & countMask) >= stuckFrom) [[unlikely]]
        stick(old);
    }
  }
  Owner(Owner&& o) noexcept : data_(std::exchange(o.data_, nullptr)) {}
  Owner& operator=(const Owner& o) noexcept {
    Owner(o).swap(*this);
    return *this;
  }
  Owner& operator=(Owner&& o) noexcept {
    Owner(std::move(o)).swap(*this);
    return *this;
  }
  ~Owner() {
    // Most handles that die are moved-from temporaries. The compiler learns
    // that their test is decided only once inlined, after it has guessed
    // their branches: guessed the other way, each such temporary took most
    // of the guessed flow past it, and a loop after a few (a fold over a
    // fresh three-column zip) was taken for cold code and left scalar.
    if (!data_) [[likely]] return;
    const Word old = header().fetch_sub(1, std::memory_order_acq_rel);
    if ((old & countMask) == 1) {
      const bool wide = (old >> sizeShift) == wideMark;
      header().~atomic();
      ::operator delete(static_cast<void*>(data_ - (wide ? 2 : 1) * sizeof(Word)));
    } else if ((old & countMask) >= stuckFrom) [[unlikely]] {
      stick(old);
    }
  }
  void swap(Owner& o) noexcept { std::swap(data_, o.data_); }

  std::byte* contents() const noexcept { return data_; }
  Int size() const noexcept {
    if (!data_) return 0;
    const Word small = header().load(std::memory_order_relaxed) >> sizeShift;
    if (small != wideMark) return static_cast<Int>(small);
    return *std::launder(reinterpret_cast<const Int*>(data_ - 2 * sizeof(Word)));
  }
  // How many handles share the block (0 for no block); for tests.
  Int useCount() const noexcept {
    return data_ ? static_cast<Int>(header().load(std::memory_order_relaxed) & countMask) : 0;
  }
  friend bool operator==(const Owner& a, const Owner& b) noexcept { return a.data_ == b.data_; }

 private:
  std::atomic<Word>& header() const noexcept {
    return *std::launder(reinterpret_cast<std::atomic<Word>*>(data_ - sizeof(Word)));
  }
  // The count has passed the point of no return: set it back to the middle
  // of the stuck range, which the other threads' steps cannot leave.
  void stick(Word old) const noexcept {
    header().store((old & ~countMask) | stuckAt, std::memory_order_relaxed);
  }
  std::byte* data_ = nullptr;
};

}  // namespace detail

class ByteArray;

// A byte array that may be written. A default handle holds no block (size 0).
class MutableByteArray {
 public:
  MutableByteArray() noexcept = default;

  std::byte* contents() const noexcept { return owner_.contents(); }
  Int size() const noexcept { return owner_.size(); }
  Int useCount() const noexcept { return owner_.useCount(); }

 private:
  explicit MutableByteArray(detail::Owner o) noexcept : owner_(std::move(o)) {}
  friend MutableByteArray newByteArray(Int n);
  friend ByteArray unsafeFreezeByteArray(MutableByteArray a) noexcept;
  friend MutableByteArray unsafeThawByteArray(ByteArray a) noexcept;
  friend bool sameMutableByteArray(const MutableByteArray& a, const MutableByteArray& b) noexcept;
  detail::Owner owner_;
};

// A byte array that is never written again. A default handle holds no block.
class ByteArray {
 public:
  ByteArray() noexcept = default;

  const std::byte* contents() const noexcept { return owner_.contents(); }
  Int size() const noexcept { return owner_.size(); }
  Int useCount() const noexcept { return owner_.useCount(); }

 private:
  explicit ByteArray(detail::Owner o) noexcept : owner_(std::move(o)) {}
  friend ByteArray unsafeFreezeByteArray(MutableByteArray a) noexcept;
  friend MutableByteArray unsafeThawByteArray(ByteArray a) noexcept;
  friend bool sameByteArray(const ByteArray& a, const ByteArray& b) noexcept;
  detail::Owner owner_;
};

// A fresh byte array of n bytes (0 <= n, unchecked), contents not initialised.
// One allocation.
inline MutableByteArray newByteArray(Int n) { return MutableByteArray(detail::Owner::allocate(n)); }

// The same block as an immutable array; a must not be written afterwards.
inline ByteArray unsafeFreezeByteArray(MutableByteArray a) noexcept { return ByteArray(std::move(a.owner_)); }
// The same block as a mutable array; a must not be used while it is written.
inline MutableByteArray unsafeThawByteArray(ByteArray a) noexcept { return MutableByteArray(std::move(a.owner_)); }

// Whether the two handles share one block (not: hold equal bytes).
inline bool sameMutableByteArray(const MutableByteArray& a, const MutableByteArray& b) noexcept {
  return a.owner_ == b.owner_;
}
inline bool sameByteArray(const ByteArray& a, const ByteArray& b) noexcept { return a.owner_ == b.owner_; }

// n bytes from src at byte so to dst at byte doff, as one plain block copy
// (the ranges must not overlap).
inline void copyByteArray(const MutableByteArray& dst, Int doff, const ByteArray& src, Int soff, Int n) noexcept {
  if (n > 0) std::memcpy(dst.contents() + doff, src.contents() + soff, static_cast<std::size_t>(n));
}

// n bytes between two mutable arrays: the overlap-safe copy when they are the
// same byte array, a plain block copy otherwise.
inline void copyMutableByteArray(const MutableByteArray& dst, Int doff, const MutableByteArray& src, Int soff,
                                 Int n) noexcept {
  if (n <= 0) return;
  if (sameMutableByteArray(dst, src))
    std::memmove(dst.contents() + doff, src.contents() + soff, static_cast<std::size_t>(n));
  else
    std::memcpy(dst.contents() + doff, src.contents() + soff, static_cast<std::size_t>(n));
}

// n bytes between two mutable arrays, always with the overlap-safe move.
inline void moveByteArray(const MutableByteArray& dst, Int doff, const MutableByteArray& src, Int soff,
                          Int n) noexcept {
  if (n > 0) std::memmove(dst.contents() + doff, src.contents() + soff, static_cast<std::size_t>(n));
}

// n bytes from byte off set to the byte value b, as one memset.
inline void fillByteArray(const MutableByteArray& a, Int off, Int n, unsigned char b) noexcept {
  if (n > 0) std::memset(a.contents() + off, b, static_cast<std::size_t>(n));
}

}  // namespace Data::Primitive
