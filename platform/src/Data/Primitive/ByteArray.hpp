#pragma once
// Raw byte arrays, mutable and immutable: untyped blocks of storage shared by
// handles with an atomic reference count, so arrays and their slices may be
// handed between threads. A block is one heap allocation (a small header, then
// the bytes, 16-byte aligned); its contents are not initialised.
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
#include <cstring>
#include <new>
#include <utility>

#include <Platform/Int.hpp>

namespace Data::Primitive {

using Platform::Int;

namespace detail {

// The header in front of a block's bytes; its size keeps the bytes 16-byte
// aligned.
struct alignas(16) Block {
  std::atomic<Int> refs;
  Int bytes;
};

// An owning handle to a block: copying shares it, the last handle frees it.
// It points at the bytes; the header sits just before them.
class Owner {
 public:
  Owner() noexcept = default;
  // A fresh block of n bytes (0 <= n), uninitialised.
  static Owner allocate(Int n) {
    void* raw = ::operator new(sizeof(Block) + static_cast<std::size_t>(n));
    ::new (raw) Block{{1}, n};
    Owner o;
    o.data_ = static_cast<std::byte*>(raw) + sizeof(Block);
    return o;
  }
  Owner(const Owner& o) noexcept : data_(o.data_) {
    if (data_) block()->refs.fetch_add(1, std::memory_order_relaxed);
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
    if (data_ && block()->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      Block* b = block();
      b->~Block();
      ::operator delete(static_cast<void*>(b));
    }
  }
  void swap(Owner& o) noexcept { std::swap(data_, o.data_); }

  std::byte* contents() const noexcept { return data_; }
  Int size() const noexcept { return data_ ? block()->bytes : 0; }
  // How many handles share the block (0 for no block); for tests.
  Int useCount() const noexcept { return data_ ? block()->refs.load(std::memory_order_relaxed) : 0; }
  friend bool operator==(const Owner& a, const Owner& b) noexcept { return a.data_ == b.data_; }

 private:
  Block* block() const noexcept { return std::launder(reinterpret_cast<Block*>(data_ - sizeof(Block))); }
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
