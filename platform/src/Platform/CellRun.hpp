#pragma once
// Runs of cells: the deferred cells of one bulk operation made in one block,
// biased to the thread that made them; forcing a pending cell.
#include <arraycore_export.h>

#include <Platform/Cell.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Platform {

namespace detail {

// Runs: cells made together in one block, behind a count of the run's live
// cells. A run cell's table tells that it is one and gives its byte offset
// from the run's head (CellOps::blockBytes), so the last of the run's cells
// to die, on whatever thread, frees the block; one cell held keeps the
// whole block.
// A run made by a bulk operation may be biased to the thread that made it
// (owner: its forcing number, 0 for none; bias: the state of the owner's
// bias slot then), which claims the run's cells without a compare-and-swap
// while its slot still shows that state (ownerClaim).
struct alignas(16) RunHead {
  RunHead(std::uint32_t n, std::uint32_t b, std::uint32_t o = 0, std::uint32_t s = 0) noexcept
      : live(n), bytes(b), owner(o), bias(s) {}
  std::atomic<std::uint32_t> live;
  std::uint32_t bytes;
  std::uint32_t owner;
  std::uint32_t bias;
};
// The most cells one run holds, the bytes a full run takes at most (one
// page: runs of every cell type share the allocator's few largest small
// classes, so their memory serves each other), and the largest cell made
// in a run.
inline constexpr int kRunCells = 128;
inline constexpr std::size_t kRunBytes = 4096;
inline constexpr std::size_t kRunCellBytes = 256;
// blockBytes of a run cell: this bit, flags below it, the offset in the low
// 32 bits.
inline constexpr std::size_t kInRun = std::size_t{1} << (8 * sizeof(std::size_t) - 1);
// A dead run cell whose table has kRunValuePlain has nothing to destroy when
// it holds its value; one with kRunPendingPlain, when it is pending without
// a predecessor.
inline constexpr std::size_t kRunValuePlain = kInRun >> 4;
inline constexpr std::size_t kRunPendingPlain = kInRun >> 5;
inline constexpr std::size_t kRunOffset = 0xffffffffu;

inline RunHead* runOf(CellBase* c, std::size_t tag) noexcept {
  return reinterpret_cast<RunHead*>(reinterpret_cast<unsigned char*>(c) - (tag & kRunOffset));
}
inline const RunHead* runOf(const CellBase* c, std::size_t tag) noexcept {
  return reinterpret_cast<const RunHead*>(reinterpret_cast<const unsigned char*>(c) - (tag & kRunOffset));
}

// ---------------------------------------------------------------------------
// Claims biased to a run's maker. Each thread number below kBiasSlots has a
// slot: its bias state (an epoch, renewed each time the number is taken by
// a new thread, and a phase: held, then revoked for good once another
// thread needs a cell of a run of that epoch) and the cell its thread is
// claiming. The owner names the cell in its slot, reads its state and,
// still held, stores its claim; a thread ending the bias marks the state
// and then has the kernel run a barrier on every thread (see Lazy.cpp), so
// it finds either the claim under way in the slot or an owner that saw the
// mark.
inline constexpr std::uint32_t kBiasHeld = 0;
inline constexpr std::uint32_t kBiasRevoking = 1;
inline constexpr std::uint32_t kBiasRevoked = 2;
inline constexpr std::uint32_t kBiasPhase = 3;
inline constexpr std::uint32_t kBiasSlots = 1024;
struct alignas(64) BiasSlot {
  std::atomic<std::uint32_t> state{kBiasHeld};
  std::atomic<const CellBase*> claiming{nullptr};
};
extern ARRAYCORE_API BiasSlot biasSlots[kBiasSlots];
// The calling thread's number and slot state when new runs may be biased to
// it; owner 0 when not.
struct RunBias {
  std::uint32_t owner;
  std::uint32_t bias;
};
ARRAYCORE_API RunBias runBias();

// The biased run that c is in, or null.
inline const RunHead* biasedRunOf(const CellBase* c) noexcept {
  const std::size_t tag = c->ops->blockBytes;
  if (!(tag & kInRun)) return nullptr;
  const RunHead* r = runOf(c, tag);
  return r->owner != 0 ? r : nullptr;
}

// The owner's claim of its pending cell c of a run made with slot state
// `bias`: plain stores, no read-modify-write. False when c is not pending or
// the bias has ended (claimed by CAS then).
inline bool ownerClaim(CellBase* c, std::uint32_t mine, BiasSlot& slot, std::uint32_t bias) noexcept {
  if (slot.state.load(std::memory_order_relaxed) != bias ||
      c->word.load(std::memory_order_acquire) != CellBase::Pending)
    return false;
  slot.claiming.store(c, std::memory_order_relaxed);
  // Only the compiler must keep the store above before the load below: the
  // barrier of a thread ending the bias orders them on the processor.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const bool held = slot.state.load(std::memory_order_relaxed) == bias;
  if (held) c->word.store(mine, std::memory_order_relaxed);
  slot.claiming.store(nullptr, std::memory_order_release);
  return held;
}

// Runs c, which this thread has just claimed.
inline void runClaimed(CellBase* c) {
  if (predSlot(c) != nullptr) return forceClaimed(c);
  c->ops->run(c);
  if (c->state(std::memory_order_relaxed) == CellBase::Failed) raiseStored(c);
}

// Forces a cell that holds no value. A pending cell without predecessor is
// claimed and run right here; any other goes to the library. Kept out of the
// callers' loops, which only test the state word.
[[gnu::noinline]] inline void forcePending(CellBase* c) {
  const std::uint32_t id = forcingThread;
  if (id != 0) {
    const std::uint32_t mine = (id << CellBase::kOwnerShift) | CellBase::Forcing;
    const RunHead* r = biasedRunOf(c);
    std::uint32_t w = CellBase::Pending;
    // A cell of a run biased to another thread goes to the library, which
    // ends that bias first.
    if ((r && r->owner == id && ownerClaim(c, mine, biasSlots[id], r->bias)) ||
        ((!r || r->owner == id) &&
         c->word.compare_exchange_strong(w, mine, std::memory_order_acquire, std::memory_order_relaxed))) {
      return runClaimed(c);
    }
  }
  forceCell(c);
}

// Forcing the cells of an array one after another (a strict fold): the run
// of the last cell forced that is biased to this thread is remembered, so a
// pending cell inside it is claimed with the owner's plain stores without
// reading its table, its run or the thread's number. The cells of a run are
// biased alike, and the run stays while the loop's array holds the cell it
// was learnt from, so an address inside it is one of its cells.
class RunClaims {
 public:
  // Forces c, which holds no value (as forcePending).
  void force(CellBase* c) {
    if (reinterpret_cast<std::uintptr_t>(c) - base_ < bytes_ && ownerClaim(c, mine_, *slot_, bias_)) [[likely]] {
      return runClaimed(c);
    }
    forceAndLearn(c);
  }

 private:
  [[gnu::noinline]] void forceAndLearn(CellBase* c) {
    // The run is known before forcing: a failing cell still names it.
    const std::uint32_t id = forcingThread;
    if (const RunHead* r = biasedRunOf(c); r && id != 0 && r->owner == id && id < kBiasSlots) {
      base_ = reinterpret_cast<std::uintptr_t>(r);
      bytes_ = r->bytes;
      slot_ = &biasSlots[id];
      bias_ = r->bias;
      mine_ = (id << CellBase::kOwnerShift) | CellBase::Forcing;
    }
    forcePending(c);
  }

  std::uintptr_t base_ = 0;
  std::uintptr_t bytes_ = 0;
  BiasSlot* slot_ = nullptr;
  std::uint32_t bias_ = 0;
  std::uint32_t mine_ = 0;
};

// k of the run's cells die; true when they were its last.
inline bool leaveRun(RunHead* r, std::uint32_t k) noexcept {
  return r->live.load(std::memory_order_acquire) == k || r->live.fetch_sub(k, std::memory_order_acq_rel) == k;
}
inline RunHead* newRun(std::uint32_t cells, std::size_t bytes, RunBias bias = {0, 0}) {
  return ::new (allocCell(bytes)) RunHead(cells, static_cast<std::uint32_t>(bytes), bias.owner, bias.bias);
}
inline void freeRun(RunHead* r) noexcept { freeCell(r, r->bytes); }

// Dead run cells that have nothing to destroy, counted per run, so that the
// cells of one run that die together leave it with one count change.
class RunDrops {
 public:
  RunDrops() = default;
  RunDrops(const RunDrops&) = delete;
  RunDrops& operator=(const RunDrops&) = delete;
  ~RunDrops() { flush(); }

  // c has just lost its last reference: true when it was taken here. The
  // cells of a batch's run are of one type (a list's run, which holds two,
  // has no plain flag in its tables and is never taken from), so a cell
  // inside the run taken from last is known by its address: its table is
  // not read.
  bool take(CellBase* c) noexcept {
    if (reinterpret_cast<std::uintptr_t>(c) - reinterpret_cast<std::uintptr_t>(run_) < bytes_) [[likely]] {
      if (!plainDead(c, plain_)) return false;
      ++left_;
      return true;
    }
    const std::size_t tag = c->ops->blockBytes;
    if (!(tag & kInRun)) return false;
    const std::uint32_t plain = (tag & kRunValuePlain ? 1u << CellBase::Value : 0u) |
                                (tag & kRunPendingPlain ? 1u << CellBase::Pending : 0u);
    if (!plainDead(c, plain)) return false;
    flush();
    run_ = runOf(c, tag);
    bytes_ = run_->bytes;
    plain_ = plain;
    left_ = 1;
    return true;
  }
  void flush() noexcept {
    if (run_ && leaveRun(run_, left_)) freeRun(run_);
    run_ = nullptr;
    bytes_ = 0;
    left_ = 0;
  }

 private:
  // Whether the dead cell c has nothing to destroy, `plain` telling (bit
  // per state) which states of its type hold nothing to destroy: a pending
  // cell must also hold no predecessor link. A dead cell's word is its
  // state alone.
  static bool plainDead(CellBase* c, std::uint32_t plain) noexcept {
    const std::uint32_t w = c->word.load(std::memory_order_relaxed);
    return w <= CellBase::Failed && ((plain >> w) & 1u) != 0 && (w != CellBase::Pending || predSlot(c) == nullptr);
  }

  RunHead* run_ = nullptr;
  std::uintptr_t bytes_ = 0;
  std::uint32_t plain_ = 0;
  std::uint32_t left_ = 0;
};

}  // namespace detail

// The deferred cells of one bulk operation (a map, a zip, a pairwise
// combination), made in runs instead of a block each: one allocation of at
// most a page for up to kRunCells cells of one type, sized by the cells the
// operation still expects to make. Two runs stay open at once, so cells of
// two types made in turn (an application over evaluated arguments and one
// over deferred ones) each fill their own. Cells of a type that does not fit
// a run get blocks of their own. Belongs to the one thread building.
class CellBatch {
 public:
  explicit CellBatch(std::int64_t expected) noexcept : expected_(expected) {}
  CellBatch(const CellBatch&) = delete;
  CellBatch& operator=(const CellBatch&) = delete;
  ~CellBatch() {
    close(open_[0]);
    close(open_[1]);
  }

  // The memory of the next cell of `bytes` bytes whose type `kind` names;
  // `at` gets its place in its run.
  void* place(const void* kind, std::size_t bytes, std::uint32_t& at) {
    if (open_[0].kind != kind) {
      // The other open run, or a new one in place of the one used longer ago.
      std::swap(open_[0], open_[1]);
      if (open_[0].kind != kind) start(open_[0], kind, bytes);
    }
    Open& r = open_[0];
    if (r.left == 0) start(r, kind, bytes);
    at = r.used++;
    --r.left;
    --expected_;
    return reinterpret_cast<unsigned char*>(r.head + 1) + at * bytes;
  }
  // Up to `want` (>= 1) places in a row of one run for cells of `bytes`
  // bytes whose type `kind` names, as place takes them one by one: the
  // memory of the first; `at` gets its place in its run, `got` the number
  // of places given (at least 1), which follow each other.
  void* placeMany(const void* kind, std::size_t bytes, std::uint32_t want, std::uint32_t& at, std::uint32_t& got) {
    if (open_[0].kind != kind) {
      std::swap(open_[0], open_[1]);
      if (open_[0].kind != kind) start(open_[0], kind, bytes);
    }
    Open& r = open_[0];
    if (r.left == 0) start(r, kind, bytes);
    got = want < r.left ? want : r.left;
    at = r.used;
    r.used += got;
    r.left -= got;
    expected_ -= got;
    return reinterpret_cast<unsigned char*>(r.head + 1) + std::size_t{at} * bytes;
  }
  // Gives back the place just taken (its cell could not be made).
  void unplace() noexcept {
    --open_[0].used;
    ++open_[0].left;
    ++expected_;
  }

 private:
  struct Open {
    detail::RunHead* head = nullptr;
    const void* kind = nullptr;
    std::uint32_t used = 0;
    std::uint32_t left = 0;
  };

  void start(Open& r, const void* kind, std::size_t bytes) {
    close(r);
    const auto fit = static_cast<std::int64_t>((detail::kRunBytes - sizeof(detail::RunHead)) / bytes);
    const std::int64_t most = fit < detail::kRunCells ? fit : detail::kRunCells;
    const auto n = static_cast<std::uint32_t>(expected_ < 1 ? 1 : expected_ > most ? most : expected_);
    if (!biasKnown_) {
      bias_ = detail::runBias();
      biasKnown_ = true;
    }
    r.head = detail::newRun(n, sizeof(detail::RunHead) + n * bytes, bias_);
    r.kind = kind;
    r.left = n;
    r.used = 0;
  }
  // The places never used leave the run at once.
  static void close(Open& r) noexcept {
    if (r.head && r.left > 0 && detail::leaveRun(r.head, r.left)) detail::freeRun(r.head);
    r = Open{};
  }

  Open open_[2];
  std::int64_t expected_;
  // The thread the runs are biased to, asked at the first run.
  detail::RunBias bias_{0, 0};
  bool biasKnown_ = false;
};

}  // namespace Platform
