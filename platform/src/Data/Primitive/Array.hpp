#pragma once
// Arrays of references: one block of Platform::Lazy<T> handles with an atomic
// reference count, seen as a MutableArray while it is being filled and as an
// Array once frozen. Freezing and thawing re-wrap the same block (no copy);
// identity of the block (sameArray) is what "the same array" means.
//
// A slot that nothing has written since the block was made (or since it was
// cleared) holds an empty handle. Reading gives that handle as it is; a
// family that gives unwritten slots a meaning (the boxed arrays' uninitialised
// element) reads through its own accessor.
//
// Threads: the block's count is atomic, so arrays may be shared between
// threads; the element handles are not (Platform::Lazy).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Primitive {

using Platform::Int;
using Platform::Lazy;

namespace detail {

// The block: this header, then the slots.
struct alignas(alignof(Lazy<int>)) RefBlock {
  std::atomic<std::int64_t> refs;
  Int size;
};
static_assert(sizeof(RefBlock) % alignof(Lazy<int>) == 0);

template <class T>
Lazy<T>* slotsOf(RefBlock* b) noexcept {
  return reinterpret_cast<Lazy<T>*>(reinterpret_cast<unsigned char*>(b) + sizeof(RefBlock));
}

// A fresh block of n empty slots (n >= 0); none for n = 0.
template <class T>
RefBlock* allocate(Int n) {
  if (n <= 0) return nullptr;
  if (static_cast<std::uint64_t>(n) > (static_cast<std::uint64_t>(PTRDIFF_MAX) - sizeof(RefBlock)) / sizeof(Lazy<T>))
    throw std::bad_alloc();
  void* raw = ::operator new(sizeof(RefBlock) + static_cast<std::size_t>(n) * sizeof(Lazy<T>));
  auto* b = ::new (raw) RefBlock{{1}, n};
  Lazy<T>* s = slotsOf<T>(b);
  for (Int i = 0; i < n; ++i) ::new (static_cast<void*>(s + i)) Lazy<T>();
  return b;
}

template <class T>
void release(RefBlock* b) noexcept {
  if (!b || b->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  Lazy<T>* s = slotsOf<T>(b);
  for (Int i = 0, n = b->size; i < n; ++i) s[i].~Lazy<T>();
  b->~RefBlock();
  ::operator delete(static_cast<void*>(b));
}

inline void retain(RefBlock* b) noexcept {
  if (b) b->refs.fetch_add(1, std::memory_order_relaxed);
}

// The counted handle both array kinds are.
template <class T>
class RefHandle {
 public:
  RefHandle() noexcept = default;
  RefHandle(const RefHandle& o) noexcept : b_(o.b_) { retain(b_); }
  RefHandle(RefHandle&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
  RefHandle& operator=(RefHandle o) noexcept {
    std::swap(b_, o.b_);
    return *this;
  }
  ~RefHandle() { release<T>(b_); }

  // The slot count.
  Int size() const noexcept { return b_ ? b_->size : 0; }
  // The first slot (null for a block of no slots).
  Lazy<T>* data() const noexcept { return b_ ? slotsOf<T>(b_) : nullptr; }
  // Whether this is the only handle to the block.
  bool unique() const noexcept { return !b_ || b_->refs.load(std::memory_order_acquire) == 1; }

 protected:
  explicit RefHandle(RefBlock* b) noexcept : b_(b) {}
  RefBlock* block() const noexcept { return b_; }

 private:
  RefBlock* b_ = nullptr;
};

}  // namespace detail

template <class T>
class Array;

// A mutable array of references.
template <class T>
class MutableArray : public detail::RefHandle<T> {
 public:
  MutableArray() noexcept = default;

  // A fresh array of n slots (n >= 0), each empty. One allocation.
  static MutableArray newArray(Int n) { return MutableArray(detail::allocate<T>(n)); }
  // A fresh array of n slots, each holding the one reference x.
  static MutableArray newArray(Int n, const Lazy<T>& x) {
    MutableArray a = newArray(n);
    Lazy<T>* s = a.data();
    for (Int i = 0; i < n; ++i) s[i] = x;
    return a;
  }

  const Lazy<T>& read(Int i) const noexcept { return this->data()[i]; }
  void write(Int i, Lazy<T> x) const noexcept { this->data()[i] = std::move(x); }

  friend bool sameMutableArray(const MutableArray& a, const MutableArray& b) noexcept {
    return a.block() == b.block();
  }

 private:
  friend class Array<T>;
  template <class U>
  friend Array<U> unsafeFreezeArray(MutableArray<U> a) noexcept;
  template <class U>
  friend MutableArray<U> unsafeThawArray(Array<U> a) noexcept;
  using detail::RefHandle<T>::RefHandle;
};

// An immutable array of references.
template <class T>
class Array : public detail::RefHandle<T> {
 public:
  Array() noexcept = default;

  const Lazy<T>& index(Int i) const noexcept { return this->data()[i]; }

  friend bool sameArray(const Array& a, const Array& b) noexcept { return a.block() == b.block(); }

 private:
  template <class U>
  friend Array<U> unsafeFreezeArray(MutableArray<U> a) noexcept;
  template <class U>
  friend MutableArray<U> unsafeThawArray(Array<U> a) noexcept;
  using detail::RefHandle<T>::RefHandle;
};

// The same block seen as immutable (O(1), no copy); a must not be written
// afterwards.
template <class T>
Array<T> unsafeFreezeArray(MutableArray<T> a) noexcept {
  detail::RefBlock* b = a.block();
  detail::retain(b);
  return Array<T>(b);
}

// The same block seen as mutable (O(1), no copy); every array that shares it
// sees the writes.
template <class T>
MutableArray<T> unsafeThawArray(Array<T> a) noexcept {
  detail::RefBlock* b = a.block();
  detail::retain(b);
  return MutableArray<T>(b);
}

// n references from src[so..] to dst[do_..]. Within one block the ranges may
// overlap: the copy goes in the direction that reads every slot before it is
// overwritten.
template <class T>
void copyRefs(Lazy<T>* dst, const Lazy<T>* src, Int n) noexcept {
  if (dst == src || n <= 0) return;
  if (dst < src || dst >= src + n) {
    for (Int i = 0; i < n; ++i) dst[i] = src[i];
  } else {
    for (Int i = n; i-- > 0;) dst[i] = src[i];
  }
}

template <class T>
void copyMutableArray(const MutableArray<T>& dst, Int dstOff, const MutableArray<T>& src, Int srcOff, Int n) noexcept {
  if (n > 0) copyRefs(dst.data() + dstOff, src.data() + srcOff, n);
}

template <class T>
void copyArray(const MutableArray<T>& dst, Int dstOff, const Array<T>& src, Int srcOff, Int n) noexcept {
  if (n > 0) copyRefs(dst.data() + dstOff, static_cast<const Lazy<T>*>(src.data()) + srcOff, n);
}

// A fresh array of the n references from off. One allocation.
template <class T>
MutableArray<T> cloneMutableArray(const MutableArray<T>& src, Int off, Int n) {
  MutableArray<T> a = MutableArray<T>::newArray(n);
  copyMutableArray(a, 0, src, off, n);
  return a;
}

template <class T>
Array<T> cloneArray(const Array<T>& src, Int off, Int n) {
  MutableArray<T> a = MutableArray<T>::newArray(n);
  copyArray(a, 0, src, off, n);
  return unsafeFreezeArray(std::move(a));
}

}  // namespace Data::Primitive
