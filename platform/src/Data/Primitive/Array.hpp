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
// Threads: the block's count and the element handles (Platform::Lazy) are
// safe to share, so an immutable array, its slices and its elements may be
// read, forced, copied and dropped by any number of threads at once. A
// mutable array belongs to the one thread writing it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>

#include <Data/Primitive/MemOps.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Primitive {

using Platform::Int;
using Platform::Lazy;

namespace detail {

// The block: this header, then the slots. The count word holds the handles
// (arrays, slices, mutable arrays) in its low 32 bits and, for a block whose
// own deferred elements read it (kept: see Keeper), the readers above them;
// its top bit marks a kept block, which has a keeper just before its header,
// and the bit below marks a block none of whose slots holds a cell (set by
// the builder that filled it, cleared when it is thawed), so copying it is
// a block copy and dropping it frees it without a look at its slots.
struct alignas(alignof(Lazy<int>)) RefBlock {
  std::atomic<std::uint64_t> refs;
  Int size;
};
static_assert(sizeof(RefBlock) % alignof(Lazy<int>) == 0);

inline constexpr std::uint64_t kHandle = 1;
inline constexpr std::uint64_t kReader = std::uint64_t{1} << 32;
inline constexpr std::uint64_t kHandles = kReader - 1;
inline constexpr std::uint64_t kKept = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kNoCells = std::uint64_t{1} << 62;
inline constexpr std::uint64_t kCounts = ~(kKept | kNoCells);
// Readers stay below the mark bits.
inline constexpr Int kMaxKept = (Int{1} << 30) - 1;
static_assert((static_cast<std::uint64_t>(kMaxKept) + 1) * kReader <= kNoCells);

// A block whose element at position p is deferred and reads the p elements
// before it (constructN; positions count from the end for constructrN). The
// elements' closures hold the block as readers, counted apart from the
// handles, so the block does not keep itself alive: once no handle is left,
// the slots that no live closure can read (every position at or above the
// highest live closure's) are dropped, from the far end in, and the block
// goes with its last reader. Lives just before the block's header.
struct Keeper {
  std::mutex lock;
  Int requests = 0;      // trims asked for while one runs
  bool trimming = false;
  bool fromEnd = false;
  Int held = 0;          // positions [0, held) still hold their slots
  Int topAlive = -1;     // the highest position whose closure lives
  std::uint8_t* alive = nullptr;  // one flag per position
};

inline constexpr std::size_t roundUp16(std::size_t x) noexcept { return (x + 15) & ~std::size_t{15}; }
// The bytes before a kept block's header: the keeper and its flags.
inline std::size_t keptPrefixBytes(Int n) noexcept {
  return roundUp16(sizeof(Keeper)) + roundUp16(static_cast<std::size_t>(n));
}
inline Keeper& keeperOf(RefBlock* b) noexcept {
  return *std::launder(reinterpret_cast<Keeper*>(reinterpret_cast<unsigned char*>(b) - keptPrefixBytes(b->size)));
}

template <class T>
Lazy<T>* slotsOf(RefBlock* b) noexcept {
  return reinterpret_cast<Lazy<T>*>(reinterpret_cast<unsigned char*>(b) + sizeof(RefBlock));
}

// Runs of empty handles of at least this many bytes (more than a core's
// second-level cache holds) are written past the cache.
inline constexpr std::size_t kStreamBytes = std::size_t{1} << 20;

// Empty handles from slot `from` to slot `to` of s. An empty handle holds
// nothing to count, so its bytes (taken once) are copied into each slot: one
// memset where they are all zero, the word fill where a handle is one word,
// else a word at a time in a loop the compiler vectorises (the handle's own
// constructor writes its bytes in parts, a store or two a slot).
template <class T>
void fillEmpty(Lazy<T>* s, Int from, Int to) noexcept {
  static_assert(sizeof(Lazy<T>) % sizeof(std::uint64_t) == 0);
  constexpr std::size_t words = sizeof(Lazy<T>) / sizeof(std::uint64_t);
  struct Image {
    std::uint64_t word[words];
    bool zero;
  };
  static const Image empty = [] {
    alignas(Lazy<T>) unsigned char raw[sizeof(Lazy<T>)] = {};
    const Lazy<T>* e = ::new (static_cast<void*>(raw)) Lazy<T>();
    Image image{};
    std::memcpy(image.word, raw, sizeof raw);
    image.zero = true;
    for (std::uint64_t w : image.word) image.zero = image.zero && w == 0;
    e->~Lazy<T>();
    return image;
  }();
  if (from >= to) return;
  const auto n = static_cast<std::size_t>(to - from);
  auto* d = reinterpret_cast<unsigned char*>(s + from);
  if (empty.zero) {
    std::memset(d, 0, sizeof(Lazy<T>) * n);
    return;
  }
  std::uint64_t w[words];
  std::memcpy(w, empty.word, sizeof w);
  std::size_t i = 0;
#if defined(__SSE2__)
  // A long run (a filter's spare slots, say) is written past the cache: it
  // would not stay there anyway, and a plain store first reads each line in.
  if constexpr (words == 1) {
    if (n * sizeof(std::uint64_t) >= kStreamBytes) {
      if (reinterpret_cast<std::uintptr_t>(d) % 16 != 0) std::memcpy(d + sizeof(std::uint64_t) * i++, w, sizeof w);
      const __m128i pattern = _mm_set1_epi64x(static_cast<long long>(w[0]));
      for (; i + 2 <= n; i += 2) _mm_stream_si128(reinterpret_cast<__m128i*>(d + sizeof(std::uint64_t) * i), pattern);
      _mm_sfence();
    }
  }
#endif
  if constexpr (words == 1) {
    memsetWord(d, static_cast<Int>(i), static_cast<Int>(n - i), w[0]);
    return;
  }
  for (; i < n * words; ++i) std::memcpy(d + i * sizeof(std::uint64_t), &w[i % words], sizeof(std::uint64_t));
}

// The bytes of a block of n > 0 slots.
template <class T>
std::size_t blockBytes(Int n) {
  if (static_cast<std::uint64_t>(n) > (static_cast<std::uint64_t>(PTRDIFF_MAX) - sizeof(RefBlock)) / sizeof(Lazy<T>))
    throw std::bad_alloc();
  return sizeof(RefBlock) + static_cast<std::size_t>(n) * sizeof(Lazy<T>);
}

// Blocks come from malloc, so a growing builder can extend one in place.
inline void freeRaw(RefBlock* b) noexcept {
  void* start = b;
  if (b->refs.load(std::memory_order_relaxed) & kKept) {
    Keeper& k = keeperOf(b);
    start = &k;
    k.~Keeper();
  }
  b->~RefBlock();
  std::free(start);
}

// A fresh block of n slots (n >= 0), none constructed yet; none for n = 0.
template <class T>
RefBlock* allocateRaw(Int n) {
  if (n <= 0) return nullptr;
  void* raw = std::malloc(blockBytes<T>(n));
  if (!raw) throw std::bad_alloc();
  return ::new (raw) RefBlock{{kHandle}, n};
}

// n bytes copied by the C library's copy: the size is hidden from the
// optimiser, which given a bound expands the copy in line as a string
// instruction that is slower for blocks of a few kilobytes.
inline void copyBytes(void* dst, const void* src, std::size_t n) noexcept {
  __asm__("" : "+r"(n));
  std::memcpy(dst, src, n);
}

// The n handles from src as bytes into dst, from the last to the first.
template <class T>
void copyReversedBytes(Lazy<T>* dst, const Lazy<T>* src, Int n) noexcept {
  for (Int j = 0; j < n; ++j)
    std::memcpy(static_cast<void*>(dst + j), static_cast<const void*>(src + (n - 1 - j)), sizeof(Lazy<T>));
}

// Copies of the n handles from src (Reversed: from the last to the first)
// made in the unconstructed slots from dst; true when a copied handle may
// hold a cell. Handles without cells (evaluated small values, empty slots)
// have no counts to change: a source known to hold none (srcCellFree) is
// copied as bytes at once; otherwise, run by run, the source is asked
// whether any handle of it holds a cell, and a run without is copied as
// bytes while it is still in cache.
template <bool Reversed = false, class T>
bool copyInto(Lazy<T>* dst, const Lazy<T>* src, Int n, bool srcCellFree = false) noexcept {
  if (n <= 0) return false;
  if (srcCellFree) {
    if constexpr (Reversed)
      copyReversedBytes(dst, src, n);
    else
      copyBytes(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(Lazy<T>) * static_cast<std::size_t>(n));
    return false;
  }
  constexpr Int run = 256;
  bool any = false;
  for (Int j0 = 0; j0 < n; j0 += run) {
    const Int m = n - j0 < run ? n - j0 : run;
    // The run's handles in the source, first to last.
    const Lazy<T>* const s = Reversed ? src + (n - j0 - m) : src + j0;
    Lazy<T>* const d = dst + j0;
    const bool cells = Lazy<T>::mayHoldCells(s, static_cast<std::size_t>(m));
    any = any || cells;
    if (!Reversed && !cells) {
      copyBytes(static_cast<void*>(d), static_cast<const void*>(s), sizeof(Lazy<T>) * static_cast<std::size_t>(m));
    } else if (!cells) {
      copyReversedBytes(d, s, m);
    } else {
      for (Int j = 0; j < m; ++j) ::new (static_cast<void*>(d + j)) Lazy<T>(s[Reversed ? m - 1 - j : j]);
    }
  }
  return any;
}

// A fresh block of n slots: the first m (m <= n) copies of src[0..m), the
// rest empty.
template <class T>
RefBlock* allocate(Int n, const Lazy<T>* src = nullptr, Int m = 0) {
  RefBlock* b = allocateRaw<T>(n);
  if (!b) return b;
  Lazy<T>* s = slotsOf<T>(b);
  copyInto(s, src, m);
  fillEmpty(s, m, n);
  return b;
}

// The block `from` (nobody else holds it, and nothing past its first m
// slots needs releasing) grown to n >= m slots, in place when the allocator
// can, its handles moved with it; `from` is gone unless this throws. A handle
// holds no pointer into itself, so moving its bytes moves it: no count
// changes, no destructor runs for the old slots. The slots past m are left
// unconstructed: the caller constructs them before anything else can see or
// release the block.
template <class T>
RefBlock* reallocateRaw(RefBlock* from, Int m, Int n) {
  if (!from) return allocateRaw<T>(n);
  const std::size_t bytes = blockBytes<T>(n);
  if (m == 0) {
    RefBlock* b = allocateRaw<T>(n);
    freeRaw(from);
    return b;
  }
  const Int had = from->size;
  from->~RefBlock();
  void* raw = std::realloc(static_cast<void*>(from), bytes);
  if (!raw) {
    ::new (static_cast<void*>(from)) RefBlock{{kHandle}, had};
    throw std::bad_alloc();
  }
  return ::new (raw) RefBlock{{kHandle}, n};
}

// Drops the handles s[0..n). Only a handle with a cell has anything to drop,
// and blocks of evaluated small values hold none: sixteen slots are asked at
// once, without a branch each, unless the group's last slot holds a cell
// (the group is then dropped at once: in an array of deferred elements the
// asking would cost as much as the drop). The last slot goes first: the pool hands
// blocks out again last-freed-first, so the next array built gets its cells
// in the order of its slots. The cells of one run (a bulk operation's) that
// die here leave it together.
template <class T>
void dropHandles(Lazy<T>* s, Int n) noexcept {
  constexpr Int group = 16;
  Platform::detail::RunDrops drops;
  Int i = n;
  for (; i >= group; i -= group) {
    Lazy<T>* const g = s + (i - group);
    if (!g[group - 1].cellAddress() && !Lazy<T>::mayHoldCells(g, group)) continue;
    // The cells of the next group are fetched while these are dropped.
    if (i >= 2 * group)
      for (Int j = 1; j <= group; ++j) __builtin_prefetch(g[-j].cellAddress(), 1);
    for (Int j = group; j-- > 0;) g[j].dropInto(drops);
  }
  while (i-- > 0) s[i].dropInto(drops);
}

// A kept block: its slots dropped and its memory freed once no handle and
// no reader is left.
template <class T>
void destroyBlock(RefBlock* b) noexcept {
  if (!(b->refs.load(std::memory_order_relaxed) & kNoCells)) dropHandles(slotsOf<T>(b), b->size);
  freeRaw(b);
}

// Drops the slots of a kept block that no live closure can read, while no
// handle holds it. The caller holds a reader, so the block stays. One thread
// trims at a time; a trim asked for meanwhile (dropping a slot can end
// closures, which ask again) makes it go round once more.
template <class T>
void trimKept(RefBlock* b) noexcept {
  Keeper& k = keeperOf(b);
  Lazy<T>* s = slotsOf<T>(b);
  std::unique_lock<std::mutex> hold(k.lock);
  ++k.requests;
  if (k.trimming) return;
  k.trimming = true;
  while (k.requests != 0) {
    k.requests = 0;
    while (k.held > k.topAlive && k.held > 0 && (b->refs.load(std::memory_order_acquire) & kHandles) == 0) {
      const Int p = --k.held;
      Lazy<T> dropped(std::move(s[k.fromEnd ? b->size - 1 - p : p]));
      hold.unlock();
      dropped = Lazy<T>();
      hold.lock();
    }
  }
  k.trimming = false;
}

// A reader of a kept block goes (its closure has run or died).
template <class T>
void dropReader(RefBlock* b) noexcept {
  const std::uint64_t now = b->refs.load(std::memory_order_acquire);
  if ((now & kHandles) == 0 && (now & kCounts) != kReader) trimKept<T>(b);
  if ((b->refs.fetch_sub(kReader, std::memory_order_acq_rel) & kCounts) == kReader) destroyBlock<T>(b);
}

// A handle of a kept block goes. The last handle of a block that still has
// readers turns into a reader while it trims.
template <class T>
[[gnu::noinline]] void releaseKeptHandle(RefBlock* b) noexcept {
  std::uint64_t old = b->refs.load(std::memory_order_relaxed);
  for (;;) {
    const bool lastHandle = (old & kHandles) == kHandle && (old & kCounts) != kHandle;
    const std::uint64_t next = lastHandle ? old - kHandle + kReader : old - kHandle;
    if (b->refs.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed)) break;
  }
  if ((old & kCounts) == kHandle) return destroyBlock<T>(b);
  if ((old & kHandles) == kHandle) {
    trimKept<T>(b);
    dropReader<T>(b);
  }
}

template <class T>
void release(RefBlock* b) noexcept {
  if (!b) return;
  // A block is kept or not for its whole life.
  if (b->refs.load(std::memory_order_relaxed) & kKept) [[unlikely]]
    return releaseKeptHandle<T>(b);
  if ((b->refs.fetch_sub(kHandle, std::memory_order_acq_rel) & kCounts) != kHandle) return;
  destroyBlock<T>(b);
}

inline void retain(RefBlock* b) noexcept {
  if (b) b->refs.fetch_add(kHandle, std::memory_order_relaxed);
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
  bool unique() const noexcept { return !b_ || (b_->refs.load(std::memory_order_acquire) & kCounts) == kHandle; }
  // Whether the block is known to hold no cell in any slot (see RefBlock);
  // false tells nothing.
  bool cellFree() const noexcept { return !b_ || (b_->refs.load(std::memory_order_relaxed) & kNoCells) != 0; }

 protected:
  explicit RefHandle(RefBlock* b) noexcept : b_(b) {}
  RefBlock* block() const noexcept { return b_; }
  RefBlock* take() noexcept { return std::exchange(b_, nullptr); }

 private:
  RefBlock* b_ = nullptr;
};

}  // namespace detail

template <class T>
class Array;
template <class T>
class KeptReader;
template <class T, class G>
Array<T> constructKept(Int n, bool fromEnd, const G& g);

// A mutable array of references.
template <class T>
class MutableArray : public detail::RefHandle<T> {
 public:
  MutableArray() noexcept = default;

  // A fresh array of n slots (n >= 0), each empty. One allocation.
  static MutableArray newArray(Int n) { return MutableArray(detail::allocate<T>(n)); }
  // A fresh array of n slots, each holding the one reference x.
  static MutableArray newArray(Int n, const Lazy<T>& x) {
    detail::RefBlock* b = detail::allocateRaw<T>(n);
    Lazy<T>* s = b ? detail::slotsOf<T>(b) : nullptr;
    for (Int i = 0; i < n; ++i) ::new (static_cast<void*>(s + i)) Lazy<T>(x);
    return MutableArray(b);
  }

  // A fresh array of n slots whose first m (m <= n) are the references of
  // src from off, the rest empty. One allocation.
  static MutableArray grownFrom(const MutableArray& src, Int off, Int m, Int n) {
    return MutableArray(detail::allocate<T>(n, m > 0 ? src.data() + off : nullptr, m));
  }

  // A fresh array of the n references src[0..n) (srcCellFree: src is known
  // to hold no cell); `cells` tells whether a copied handle may hold one.
  // One allocation.
  static MutableArray copiedFrom(const Lazy<T>* src, Int n, bool srcCellFree, bool& cells) {
    detail::RefBlock* b = detail::allocateRaw<T>(n);
    cells = b && detail::copyInto(detail::slotsOf<T>(b), src, n, srcCellFree);
    return MutableArray(b);
  }

  // For a builder that owns src alone and has constructed exactly its first
  // m slots: relocated, with the slots past m left unconstructed. The builder
  // constructs every slot (emptyFrom) before it lets go of the array.
  static MutableArray relocatedRaw(MutableArray&& src, Int m, Int n) {
    detail::RefBlock* b = detail::reallocateRaw<T>(src.block(), m, n);
    src.take();
    return MutableArray(b);
  }
  // Empty handles constructed in the unconstructed slots from m to the end.
  void emptyFrom(Int m) const noexcept {
    if (this->data()) detail::fillEmpty(this->data(), m, this->size());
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
  friend Array<U> freezeCellFree(MutableArray<U> a) noexcept;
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
  friend class KeptReader;
  template <class U, class G>
  friend Array<U> constructKept(Int n, bool fromEnd, const G& g);
  template <class U>
  friend Array<U> unsafeFreezeArray(MutableArray<U> a) noexcept;
  template <class U>
  friend Array<U> freezeCellFree(MutableArray<U> a) noexcept;
  template <class U>
  friend MutableArray<U> unsafeThawArray(Array<U> a) noexcept;
  using detail::RefHandle<T>::RefHandle;
};

// The same block seen as immutable (O(1), no copy); a must not be written
// afterwards.
template <class T>
Array<T> unsafeFreezeArray(MutableArray<T> a) noexcept {
  return Array<T>(a.take());
}

// For a builder that made a (nobody else holds it) and wrote no cell into
// any of its slots: frozen in place and marked so, which spares its copies
// the look at each slot and its drop the pass over them.
template <class T>
Array<T> freezeCellFree(MutableArray<T> a) noexcept {
  detail::RefBlock* b = a.take();
  if (b) b->refs.store(b->refs.load(std::memory_order_relaxed) | detail::kNoCells, std::memory_order_relaxed);
  return Array<T>(b);
}

// The same block seen as mutable (O(1), no copy); every array that shares it
// sees the writes, so it is no longer known to hold no cell.
template <class T>
MutableArray<T> unsafeThawArray(Array<T> a) noexcept {
  detail::RefBlock* b = a.take();
  if (b && (b->refs.load(std::memory_order_relaxed) & detail::kNoCells))
    b->refs.fetch_and(~detail::kNoCells, std::memory_order_relaxed);
  return MutableArray<T>(b);
}

// n references from src[so..] to dst[do_..]. Within one block the ranges may
// overlap: the copy goes in the direction that reads every slot before it is
// overwritten.
template <class T>
void copyRefs(Lazy<T>* dst, const Lazy<T>* src, Int n) noexcept {
  if (dst == src || n <= 0) return;
  // Where neither side holds a cell there are no counts to change: the
  // handles move as bytes, overlapping or not.
  const auto count = static_cast<std::size_t>(n);
  if (!Lazy<T>::mayHoldCells(src, count) && !Lazy<T>::mayHoldCells(dst, count)) {
    std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(Lazy<T>) * count);
    return;
  }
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
  return MutableArray<T>::grownFrom(src, off, n, n);
}

// A fresh array of the n references of src from off. src is only read, so
// it stays known to hold no cell if it was; so is the copy when none of its
// handles holds one. One allocation.
template <class T>
Array<T> cloneArray(const Array<T>& src, Int off, Int n) {
  bool cells = false;
  MutableArray<T> out = MutableArray<T>::copiedFrom(n > 0 ? src.data() + off : nullptr, n, src.cellFree(), cells);
  return cells ? unsafeFreezeArray(std::move(out)) : freezeCellFree(std::move(out));
}

// What the deferred element at one position of a kept block holds: a
// reader of the block (not a handle, so the block does not hold itself).
template <class T>
class KeptReader {
 public:
  KeptReader(detail::RefBlock* b, Int position) noexcept : b_(b), p_(position) {
    detail::Keeper& k = detail::keeperOf(b);
    std::lock_guard<std::mutex> hold(k.lock);
    k.alive[p_] = 1;
    if (p_ > k.topAlive) k.topAlive = p_;
    b_->refs.fetch_add(detail::kReader, std::memory_order_relaxed);
  }
  KeptReader(KeptReader&& o) noexcept : b_(std::exchange(o.b_, nullptr)), p_(o.p_) {}
  KeptReader(const KeptReader&) = delete;
  KeptReader& operator=(const KeptReader&) = delete;
  ~KeptReader() {
    if (!b_) return;
    {
      detail::Keeper& k = detail::keeperOf(b_);
      std::lock_guard<std::mutex> hold(k.lock);
      k.alive[p_] = 0;
      while (k.topAlive >= 0 && !k.alive[k.topAlive]) --k.topAlive;
    }
    detail::dropReader<T>(b_);
  }

  // The block as an array (a handle of its own), to read the slots before
  // this position; the offset of the first of them.
  Array<T> array() const noexcept {
    detail::retain(b_);
    return Array<T>(b_);
  }
  Int offset() const noexcept { return detail::keeperOf(b_).fromEnd ? b_->size - p_ : 0; }
  Int position() const noexcept { return p_; }

 private:
  detail::RefBlock* b_;
  Int p_;
};

// n deferred elements (none for n <= 0) in a kept block: the element at
// position p (slot p, or n-1-p fromEnd) is g(offset, p, array), the p
// elements before it, computed when used. g is shared by every element.
// One allocation for the block, one cell per element.
template <class T, class G>
Array<T> constructKept(Int n, bool fromEnd, const G& g) {
  if (n <= 0) return Array<T>();
  if (n > detail::kMaxKept) throw std::bad_alloc();
  const std::size_t prefix = detail::keptPrefixBytes(n);
  const std::size_t bytes = detail::blockBytes<T>(n);
  void* raw = std::malloc(prefix + bytes);
  if (!raw) throw std::bad_alloc();
  auto* k = ::new (raw) detail::Keeper;
  k->fromEnd = fromEnd;
  k->held = n;
  k->alive = static_cast<std::uint8_t*>(raw) + detail::roundUp16(sizeof(detail::Keeper));
  std::memset(k->alive, 0, static_cast<std::size_t>(n));
  auto* b = ::new (static_cast<unsigned char*>(raw) + prefix) detail::RefBlock{{detail::kHandle | detail::kKept}, n};
  Lazy<T>* s = detail::slotsOf<T>(b);
  detail::fillEmpty(s, 0, n);
  Array<T> a(b);
  for (Int p = 0; p < n; ++p)
    s[fromEnd ? n - 1 - p : p] = Lazy<T>::defer([g, r = KeptReader<T>(b, p)]() -> T {
      return g(r.offset(), r.position(), r.array());
    });
  return a;
}

}  // namespace Data::Primitive
