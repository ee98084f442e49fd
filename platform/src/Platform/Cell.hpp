#pragma once
// The cell behind every deferred value: its header (count, state word,
// operation table), the slot after it, counting and releasing one (forcing
// a pending cell, whose claim depends on the run the cell is in, is in
// CellRun.hpp). Lazy.hpp says what a cell promises; this is how.
#include <arraycore_export.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <type_traits>

namespace Platform::detail {

struct CellBase;

// What a cell does that depends on its closure and value types; one static
// table per cell type.
struct CellOps {
  void (*run)(CellBase*) noexcept;                               // runs the closure, publishes value or error, drops the closure
  void (*fail)(CellBase*, const std::exception_ptr&) noexcept;   // drops the closure unrun and publishes this error
  void (*destroy)(CellBase*) noexcept;                           // destroys what the cell holds and frees it
  // The block size of a cell that, holding its value, has nothing to
  // destroy (the value needs no destructor, the closure is gone): such a
  // cell dies by freeing its block. 0: ask destroy.
  std::size_t plainFreeBytes;
  // The block size, for code that takes a dead evaluated cell apart itself.
  std::size_t blockBytes;
};

// The header of every cell. The slot that follows it (at kSlotOffset) holds,
// by state: the counted predecessor link (Pending; null when there is none),
// the value (Value) or the error (Failed). While a cell is being forced the
// slot holds the walk's forward link.
//
// The state word is the state (low two bits), a flag telling that threads
// wait for the cell, and, while Forcing, the number of the forcing thread.
// Going to Value or Failed is a release store that the readers' acquire load
// pairs with, so an evaluated cell is seen with one plain load.
struct CellBase {
  enum State : std::uint32_t { Pending = 0, Forcing = 1, Value = 2, Failed = 3 };
  static constexpr std::uint32_t kStateMask = 3;
  static constexpr std::uint32_t kWaiters = 4;
  static constexpr unsigned kOwnerShift = 3;

  std::atomic<std::uint32_t> refs{1};
  std::atomic<std::uint32_t> word{Pending};
  const CellOps* ops = nullptr;

  CellBase() noexcept = default;
  // A cell made evaluated, not shared yet: the header written at once (a
  // state set after construction is a store of its own).
  CellBase(State s, const CellOps* o) noexcept : word{s}, ops(o) {}

  State state(std::memory_order o = std::memory_order_acquire) const noexcept {
    return static_cast<State>(word.load(o) & kStateMask);
  }
  // An evaluated word is the state alone (no flag, no thread).
  bool holdsValue() const noexcept { return word.load(std::memory_order_acquire) == Value; }
  // Before the cell is shared (construction) or after its last handle went.
  void setStateUnshared(State s) noexcept { word.store(s, std::memory_order_relaxed); }
};
inline constexpr std::size_t kSlotOffset = sizeof(CellBase);
static_assert(kSlotOffset == 16, "the cell header is two words");

inline CellBase*& predSlot(CellBase* c) noexcept {
  return *std::launder(reinterpret_cast<CellBase**>(reinterpret_cast<unsigned char*>(c) + kSlotOffset));
}
inline std::exception_ptr& errorSlot(CellBase* c) noexcept {
  return *std::launder(reinterpret_cast<std::exception_ptr*>(reinterpret_cast<unsigned char*>(c) + kSlotOffset));
}
inline const std::exception_ptr& errorSlot(const CellBase* c) noexcept {
  return *std::launder(
      reinterpret_cast<const std::exception_ptr*>(reinterpret_cast<const unsigned char*>(c) + kSlotOffset));
}

// Out of line: forcing (the walk, waiting for another thread, the loop
// error), publishing a result to waiting threads, destruction and the release
// queue, and cell memory. Where cell blocks come from is decided once, in the
// library, so every client (optimised or not, with or without sanitizers,
// from any compiler) allocates and frees cells the same way.
ARRAYCORE_API void forceCell(CellBase* c);
ARRAYCORE_API void forceClaimed(CellBase* c);
ARRAYCORE_API void wakeWaiters(CellBase* c) noexcept;
ARRAYCORE_API void destroyCell(CellBase* c) noexcept;
[[noreturn]] ARRAYCORE_API void raiseStored(const CellBase* c);
[[noreturn]] ARRAYCORE_API void raiseEmptyLazy();
ARRAYCORE_API void* allocCell(std::size_t bytes);
ARRAYCORE_API void freeCell(void* p, std::size_t bytes) noexcept;
// n blocks of `totalBytes` together, freed in one call.
ARRAYCORE_API void freeCells(void* const* blocks, std::size_t n, std::size_t totalBytes) noexcept;
// Bytes of live cell blocks that the process's malloc does not see (cells
// come from an allocator of their own unless the library was built with a
// sanitizer): with malloc's own count, what deferred values hold.
ARRAYCORE_API std::size_t cellBytesOutsideMalloc() noexcept;

// The calling thread's number as forcing cells records it (0 until the
// thread's first pass through the library's forcing).
extern ARRAYCORE_API thread_local constinit std::uint32_t forcingThread [[gnu::tls_model("initial-exec")]];

template <std::size_t Bytes>
inline void* allocBlock() {
  return allocCell(Bytes);
}
template <std::size_t Bytes>
inline void freeBlock(void* p) noexcept {
  freeCell(p, Bytes);
}

// The block size of a cell of Bytes whose value T needs no destructor
// (CellOps::plainFreeBytes).
template <class T, std::size_t Bytes>
inline constexpr std::size_t plainFreeBytesOf = std::is_trivially_destructible_v<T> ? Bytes : 0;

// The result of a run (or a cell put back to pending), made visible to every
// thread by a release store; threads known to wait for the cell are woken. A
// thread that starts waiting between the load and the store is not woken but
// sees the change at its next timed look (waiters never sleep long), which
// spares every force an atomic exchange.
inline void publish(CellBase* c, CellBase::State s) noexcept {
  const std::uint32_t before = c->word.load(std::memory_order_relaxed);
  c->word.store(s, std::memory_order_release);
  if (before & CellBase::kWaiters) wakeWaiters(c);
}

// Counts: an increment needs no order; the decrement that may be the last
// orders every earlier use of the cell before its destruction. A holder that
// sees a count of 1 is the only one, so it skips the atomic decrement.
inline void retainCell(CellBase* c) noexcept { c->refs.fetch_add(1, std::memory_order_relaxed); }
// True when the caller held the last reference.
inline bool dropRef(CellBase* c) noexcept {
  return c->refs.load(std::memory_order_acquire) == 1 || c->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}
// A dead cell that holds a value needing no destructor drops nothing else,
// so its block is freed right here (by Free); any other goes to Destroy.
template <auto Free, auto Destroy>
inline void freeDead(CellBase* c) noexcept {
  if (c->state(std::memory_order_relaxed) == CellBase::Value) {
    if (const std::size_t bytes = c->ops->plainFreeBytes) {
      Free(c, bytes);
      return;
    }
  }
  Destroy(c);
}
template <auto Free, auto Destroy>
inline void releaseWith(CellBase* c) noexcept {
  if (dropRef(c)) freeDead<Free, Destroy>(c);
}
inline void releaseCell(CellBase* c) noexcept { releaseWith<&freeCell, &destroyCell>(c); }

}  // namespace Platform::detail
