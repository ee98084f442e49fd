#include <Platform/Lazy.hpp>

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <cstdlib>
#include <mutex>
#include <type_traits>

#include <Platform/Error.hpp>

// A build with a sanitizer keeps cells where the checker sees them, whatever
// the build asked for.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#undef SUITE_CELLS_FROM_MIMALLOC
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#undef SUITE_CELLS_FROM_MIMALLOC
#endif
#endif
#if defined(SUITE_CELLS_FROM_MIMALLOC)
#include <mimalloc.h>
#endif

namespace Platform::detail {

thread_local constinit std::uint32_t forcingThread [[gnu::tls_model("initial-exec")]] = 0;

constinit BiasSlot biasSlots[kBiasSlots];

namespace {

using State = CellBase::State;

// ---------------------------------------------------------------------------
// The per-thread record: the thread's number (taken at its first walk), the
// release queue, and the bytes of cell blocks this thread allocated less
// those it freed. Plain data with a constant initialiser, reached in one
// instruction.

enum class Mode : std::uint8_t { Fresh, Armed, Exited };

struct ThreadRecord {
  Mode mode;
  bool releasing;
  std::uint32_t queueLength;
  std::uint32_t queueCapacity;
  CellBase** queue;  // cells waiting to be destroyed
  // Written by the owning thread only; read by whoever sums them.
  std::atomic<std::int64_t> cellBytes;
  ThreadRecord* prev;
  ThreadRecord* next;
};
static_assert(std::is_trivially_destructible_v<ThreadRecord>);
thread_local constinit ThreadRecord record [[gnu::tls_model("initial-exec")]]{};

// The registry of live records, the bytes of finished threads, and the
// thread numbers given back. Trivially destructible, so it serves threads
// that finish during static destruction.
struct Registry {
  std::mutex lock;
  ThreadRecord* first = nullptr;
  std::int64_t finishedBytes = 0;
  std::uint32_t nextId = 1;
  std::uint32_t* freeIds = nullptr;
  std::uint32_t freeCount = 0;
  std::uint32_t freeCapacity = 0;
};
constinit Registry registry;
static_assert(std::is_trivially_destructible_v<Registry>);

constexpr std::uint32_t kMaxId = (1u << (32 - CellBase::kOwnerShift)) - 1;

std::uint32_t takeId() {
  std::lock_guard<std::mutex> hold(registry.lock);
  if (registry.freeCount > 0) {
    // A number taken again starts a new bias epoch: runs biased to the
    // thread that had it are claimed by compare-and-swap from now on.
    const std::uint32_t id = registry.freeIds[--registry.freeCount];
    if (id < kBiasSlots) {
      std::atomic<std::uint32_t>& state = biasSlots[id].state;
      state.store((state.load(std::memory_order_relaxed) & ~kBiasPhase) + kBiasPhase + 1, std::memory_order_release);
    }
    return id;
  }
  if (registry.nextId > kMaxId) std::terminate();  // 2^29 threads alive at once
  return registry.nextId++;
}

void giveIdBack(std::uint32_t id) noexcept {
  if (registry.freeCount == registry.freeCapacity) {
    const std::uint32_t cap = registry.freeCapacity ? registry.freeCapacity * 2 : 64;
    void* p = std::realloc(static_cast<void*>(registry.freeIds), cap * sizeof(std::uint32_t));
    if (!p) return;  // the number is not reused
    registry.freeIds = static_cast<std::uint32_t*>(p);
    registry.freeCapacity = cap;
  }
  registry.freeIds[registry.freeCount++] = id;
}

// Runs when the thread finishes, before the allocator's own thread-exit
// work: the record leaves the registry with its count folded in, the queue
// and the thread's number are given back. Work done after this (destructors
// of other thread-locals) counts straight into the shared total.
void finishThread() noexcept {
  ThreadRecord& r = record;
  {
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.finishedBytes += r.cellBytes.load(std::memory_order_relaxed);
    r.cellBytes.store(0, std::memory_order_relaxed);
    if (r.prev)
      r.prev->next = r.next;
    else
      registry.first = r.next;
    if (r.next) r.next->prev = r.prev;
    r.prev = r.next = nullptr;
    if (forcingThread != 0) giveIdBack(forcingThread);
  }
  forcingThread = 0;
  r.mode = Mode::Exited;
  if (!r.releasing) {
    std::free(static_cast<void*>(r.queue));
    r.queue = nullptr;
    r.queueLength = r.queueCapacity = 0;
  }
}

struct ExitHook {
  bool armed = false;
  ~ExitHook() {
    if (armed) finishThread();
  }
};
thread_local ExitHook exitHook;

void arm(ThreadRecord& r) noexcept {
  exitHook.armed = true;
  std::lock_guard<std::mutex> hold(registry.lock);
  r.next = registry.first;
  if (r.next) r.next->prev = &r;
  registry.first = &r;
  r.mode = Mode::Armed;
}

#if defined(SUITE_CELLS_FROM_MIMALLOC)
// Bytes counted after a thread's record was folded in (thread-exit work).
constinit std::atomic<std::int64_t> lateBytes{0};

[[gnu::noinline]] void countSlow(ThreadRecord& r, std::int64_t n) noexcept {
  if (r.mode == Mode::Fresh) {
    arm(r);
    r.cellBytes.store(r.cellBytes.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  } else {
    lateBytes.fetch_add(n, std::memory_order_relaxed);
  }
}

inline void count(std::int64_t n) noexcept {
  ThreadRecord& r = record;
  if (r.mode == Mode::Armed) [[likely]]
    r.cellBytes.store(r.cellBytes.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
  else
    countSlow(r, n);
}
#endif

// The library's own frees and releases bind here, not to the exported entry
// points (whose calls from inside the library go through the procedure
// linkage table): a forced chain frees one cell per step.
inline void freeBlockHere(void* p, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(SUITE_CELLS_FROM_MIMALLOC)
  count(-static_cast<std::int64_t>(bytes));
  mi_free(p);
#else
  // Unsized: clang enables sized deallocation only on request.
  ::operator delete(p);
#endif
}

void destroyCellHere(CellBase* c) noexcept;

// releaseCell, bound here.
inline void releaseHere(CellBase* c) noexcept { releaseWith<&freeBlockHere, &destroyCellHere>(c); }

std::uint32_t myId() {
  if (forcingThread == 0) [[unlikely]] {
    ThreadRecord& r = record;
    if (r.mode == Mode::Fresh) arm(r);
    // A thread forcing cells in its own thread-exit work takes a number
    // that is not given back.
    forcingThread = takeId();
  }
  return forcingThread;
}

// ---------------------------------------------------------------------------
// Waiting for a cell that another thread forces: a short spin, then the
// kernel's wait on the state word, with the waiters flag set so that the
// forcing thread knows to wake it, for at most a millisecond at a time.

std::uint32_t* wordAddress(CellBase* c) noexcept {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return reinterpret_cast<std::uint32_t*>(&c->word);
}

// Returns once c is no longer being forced by another thread (it may be
// pending again, when that thread met a loop and undid its walk).
void waitWhileForcing(CellBase* c, std::uint32_t w) noexcept {
  for (int spin = 0; spin < 128 && (w & CellBase::kStateMask) == State::Forcing; ++spin) {
    __builtin_ia32_pause();
    w = c->word.load(std::memory_order_acquire);
  }
  while ((w & CellBase::kStateMask) == State::Forcing) {
    if (!(w & CellBase::kWaiters)) {
      if (!c->word.compare_exchange_weak(w, w | CellBase::kWaiters, std::memory_order_acquire,
                                         std::memory_order_acquire))
        continue;
      w |= CellBase::kWaiters;
    }
    // Timed: a publish that raced with the flag being set wakes nobody.
    const timespec oneMillisecond{0, 1'000'000};
    syscall(SYS_futex, wordAddress(c), FUTEX_WAIT_PRIVATE, w, &oneMillisecond, nullptr, 0);
    w = c->word.load(std::memory_order_acquire);
  }
}

// ---------------------------------------------------------------------------
// Runs biased to the thread that made them. That thread claims their cells
// with plain stores: it names the cell in its slot, then reads its bias
// state, then writes the claim (ownerClaim). Any other thread first ends
// the bias for good: it marks the state, then has the kernel run a full
// barrier on every thread of the process (membarrier), after which the
// owner either has its cell named in its slot or sees the mark and claims
// with a compare-and-swap like everybody else. The slow side pays one
// system call per thread whose cells another thread needs (per thread
// number taken); the owner pays no atomic read-modify-write.

// Whether the kernel gives the process-wide barrier; registered once.
const bool biasAvailable = [] {
  const long cmds = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
  if (cmds < 0 || !(cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
  return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
}();

void processBarrier() noexcept {
  if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return;
  // A child of fork starts unregistered.
  if (syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0 &&
      syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0)
    return;
  std::abort();  // no way left to keep the closure running once
}

void pause(int& spins) noexcept {
  if (++spins < 64)
    __builtin_ia32_pause();
  else
    sched_yield();
}

// Ends the bias of the runs made with slot state `bias` by the thread
// numbered `owner`: on return no claim of that thread's is under way unless
// its slot names the cell. A later epoch means that thread has finished:
// nothing to end.
void endBias(std::uint32_t owner, std::uint32_t bias) noexcept {
  std::atomic<std::uint32_t>& state = biasSlots[owner].state;
  std::uint32_t s = state.load(std::memory_order_acquire);
  for (int spins = 0;;) {
    if ((s & ~kBiasPhase) != bias) return;
    switch (s & kBiasPhase) {
      case kBiasHeld:
        if (!state.compare_exchange_weak(s, bias | kBiasRevoking, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
          continue;
        processBarrier();
        s = bias | kBiasRevoking;
        // The number may have been taken again meanwhile: then it stays.
        state.compare_exchange_strong(s, bias | kBiasRevoked, std::memory_order_release, std::memory_order_relaxed);
        return;
      case kBiasRevoking:
        pause(spins);
        s = state.load(std::memory_order_acquire);
        continue;
      default:
        return;
    }
  }
}

// Before another thread's claim of c, a cell of run r biased to another
// thread: that bias ended and no claim of the owner's under way. False when
// c's word has changed meanwhile (w reloaded).
[[gnu::noinline]] bool awaitBiasEnd(const CellBase* c, const RunHead* r, std::uint32_t& w) noexcept {
  endBias(r->owner, r->bias);
  for (int spins = 0; biasSlots[r->owner].claiming.load(std::memory_order_acquire) == c;) pause(spins);
  const std::uint32_t now = c->word.load(std::memory_order_acquire);
  if (now == w) return true;
  w = now;
  return false;
}

// Claims the pending cell c (w: its word, seen pending) for `mine`; false
// when the word changed, with w reloaded. A cell of a run biased to another
// thread is claimed only once that bias is over and no claim of the
// owner's is under way.
inline bool claimPending(CellBase* c, std::uint32_t& w, std::uint32_t mine) {
  if (const RunHead* r = biasedRunOf(c); r && r->owner != (mine >> CellBase::kOwnerShift)) [[unlikely]]
    if (!awaitBiasEnd(c, r, w)) return false;
  return c->word.compare_exchange_weak(w, mine, std::memory_order_acquire, std::memory_order_relaxed);
}

[[noreturn, gnu::cold]] void raiseLoop() { raise("<<loop>>", CallStack()); }

// The walk met a cell that this thread is forcing: turn the links back, put
// every walked cell back to pending (waking whoever waits for one), and
// report the loop.
[[noreturn]] void undoWalk(CellBase* cur, CellBase* fwd) {
  publish(cur, State::Pending);
  CellBase* back = cur;
  while (fwd) {
    CellBase* next = predSlot(fwd);
    predSlot(fwd) = back;
    publish(fwd, State::Pending);
    back = fwd;
    fwd = next;
  }
  raiseLoop();
}

// c has just been claimed by this thread (`mine` is its forcing word). Walk
// back to the nearest predecessor that is not pending, then run forward. The
// walk turns each predecessor link around (the slot of a walked cell points
// at the cell that forces it), so it needs no memory of its own; the walked
// cells are claimed as it goes, so they count as being forced by this thread.
// Each is kept alive by its successor's counted link, dropped once the
// successor has run. A predecessor that another thread forces is waited for.
void walkAndRun(CellBase* c, std::uint32_t mine) {
  CellBase* fwd = nullptr;
  CellBase* cur = c;
  CellBase* p;
  for (;;) {
    p = predSlot(cur);
    if (!p) break;
    std::uint32_t w = p->word.load(std::memory_order_acquire);
    const std::uint32_t s = w & CellBase::kStateMask;
    if (s == State::Pending) {
      if (!claimPending(p, w, mine)) continue;
      predSlot(cur) = fwd;
      fwd = cur;
      cur = p;
      continue;
    }
    if (s == State::Forcing) {
      if ((w >> CellBase::kOwnerShift) == (mine >> CellBase::kOwnerShift)) undoWalk(cur, fwd);
      waitWhileForcing(p, w);
      continue;
    }
    break;
  }
  // Each closure finds its predecessor evaluated; a cell whose predecessor
  // failed takes that error without running.
  CellBase* x = cur;
  CellBase* xp = p;
  CellBase* next = fwd;
  for (;;) {
    if (xp && xp->state() == State::Failed)
      x->ops->fail(x, errorSlot(xp));
    else
      x->ops->run(x);
    if (xp) releaseHere(xp);
    if (!next) break;
    xp = x;
    x = next;
    next = predSlot(x);
  }
}

}  // namespace

void forceCell(CellBase* c) {
  // The thread's number is known before any state word is read: a word read
  // earlier might name a thread that has finished since, whose number this
  // thread then took.
  const std::uint32_t mine = (myId() << CellBase::kOwnerShift) | State::Forcing;
  for (;;) {
    std::uint32_t w = c->word.load(std::memory_order_acquire);
    switch (static_cast<State>(w & CellBase::kStateMask)) {
      case State::Value:
        return;
      case State::Failed:
        raiseStored(c);
      case State::Forcing:
        if ((w >> CellBase::kOwnerShift) == (mine >> CellBase::kOwnerShift)) raiseLoop();
        waitWhileForcing(c, w);
        continue;
      case State::Pending:
        if (!claimPending(c, w, mine)) continue;
        walkAndRun(c, mine);
        if (c->state() == State::Failed) raiseStored(c);
        return;
    }
  }
}

void forceClaimed(CellBase* c) {
  walkAndRun(c, (forcingThread << CellBase::kOwnerShift) | State::Forcing);
  if (c->state() == State::Failed) raiseStored(c);
}

RunBias runBias() {
  if (!biasAvailable) return {0, 0};
  const std::uint32_t id = myId();
  if (id >= kBiasSlots) return {0, 0};
  const std::uint32_t s = biasSlots[id].state.load(std::memory_order_relaxed);
  return (s & kBiasPhase) == kBiasHeld ? RunBias{id, s} : RunBias{0, 0};
}

void wakeWaiters(CellBase* c) noexcept {
  syscall(SYS_futex, wordAddress(c), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

namespace {

// Room for one more queued cell; false when memory has run out.
bool growQueue(ThreadRecord& r) noexcept {
  if (r.mode == Mode::Fresh) arm(r);
  std::uint32_t cap = r.queueCapacity ? r.queueCapacity * 2 : 64;
  void* q = std::realloc(static_cast<void*>(r.queue), cap * sizeof(CellBase*));
  if (!q) return false;
  r.queue = static_cast<CellBase**>(q);
  r.queueCapacity = cap;
  return true;
}

// Destroys c (its last handle has gone); a pending cell lets go of its
// predecessor, which is returned when that was the last reference to it.
CellBase* destroyOne(CellBase* c) noexcept {
  CellBase* pred = c->state(std::memory_order_relaxed) == State::Pending ? predSlot(c) : nullptr;
  c->ops->destroy(c);
  return pred && dropRef(pred) ? pred : nullptr;
}

// Destroying a cell can drop the last handle to others (held by its closure,
// its value or its predecessor link); those are queued rather than destroyed
// inside the destructor, so a chain of any length goes in constant stack.
void destroyCellHere(CellBase* c) noexcept {
  ThreadRecord& r = record;
  if (r.releasing) {
    if (r.queueLength < r.queueCapacity || growQueue(r)) {
      r.queue[r.queueLength++] = c;
    } else {
      // Out of memory for the queue: destroy right here, using stack.
      while ((c = destroyOne(c))) {
      }
    }
    return;
  }
  r.releasing = true;
  for (;;) {
    if (CellBase* pred = destroyOne(c)) {
      c = pred;
      continue;
    }
    if (r.queueLength == 0) break;
    c = r.queue[--r.queueLength];
  }
  r.releasing = false;
  if (r.mode == Mode::Exited) {
    std::free(static_cast<void*>(r.queue));
    r.queue = nullptr;
    r.queueCapacity = 0;
  }
}

}  // namespace

void destroyCell(CellBase* c) noexcept { destroyCellHere(c); }

void raiseStored(const CellBase* c) { std::rethrow_exception(errorSlot(c)); }

void raiseEmptyLazy() { raise("Lazy: use of an empty handle", CallStack()); }

// ---------------------------------------------------------------------------
// Cell memory. Built with a sanitizer, the library takes every block from
// operator new, so the checker sees each. Otherwise blocks come from
// mimalloc: per-thread free lists that take back blocks freed on other
// threads, pages that are refilled in address order once they empty (so a
// thread's later cells lie together whatever order earlier ones died in),
// idle memory purged back to the system, and a finishing thread's pages
// handed on to the others.

#if defined(SUITE_CELLS_FROM_MIMALLOC)

namespace {
// Memory a burst of cells leaves free goes back to the system after half a
// second unused, not mimalloc's 25 ms: a program that makes a million cells
// every tenth of a second would otherwise fault every page in again each
// time (about 100 ns a cell here). MIMALLOC_DECOMMIT_DELAY still decides.
// mimalloc has read its options (and set their defaults) by the time this
// library loads, so a new default would be ignored: the value is set.
[[maybe_unused]] const bool decommitDelaySet = [] {
  if (std::getenv("MIMALLOC_DECOMMIT_DELAY") == nullptr) mi_option_set(mi_option_decommit_delay, 500);
  return true;
}();
}  // namespace

void* allocCell(std::size_t bytes) {
  void* p = bytes <= MI_SMALL_SIZE_MAX ? mi_malloc_small(bytes) : mi_malloc(bytes);
  if (!p) throw std::bad_alloc();
  count(static_cast<std::int64_t>(bytes));
  return p;
}

void freeCell(void* p, std::size_t bytes) noexcept { freeBlockHere(p, bytes); }

void freeCells(void* const* blocks, std::size_t n, std::size_t totalBytes) noexcept {
  count(-static_cast<std::int64_t>(totalBytes));
  for (std::size_t i = 0; i < n; ++i) mi_free(blocks[i]);
}

std::size_t cellBytesOutsideMalloc() noexcept {
  std::int64_t sum = lateBytes.load(std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> hold(registry.lock);
    sum += registry.finishedBytes;
    for (const ThreadRecord* r = registry.first; r; r = r->next) sum += r->cellBytes.load(std::memory_order_relaxed);
  }
  return sum > 0 ? static_cast<std::size_t>(sum) : 0;
}

#else

void* allocCell(std::size_t bytes) { return ::operator new(bytes); }

void freeCell(void* p, std::size_t bytes) noexcept { freeBlockHere(p, bytes); }

void freeCells(void* const* blocks, std::size_t n, std::size_t) noexcept {
  for (std::size_t i = 0; i < n; ++i) ::operator delete(blocks[i]);
}

std::size_t cellBytesOutsideMalloc() noexcept { return 0; }

#endif

}  // namespace Platform::detail
