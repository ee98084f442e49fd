#include <Platform/Lazy.hpp>

#include <cstdlib>
#include <mutex>
#include <type_traits>

#include <Platform/Error.hpp>

namespace Platform::detail {

thread_local constinit ThreadRecord threadRecord [[gnu::tls_model("initial-exec")]]{};

namespace {

using State = CellBase::State;

[[noreturn, gnu::cold]] void raiseLoop() { raise("<<loop>>", CallStack()); }

}  // namespace

// Walk back to the nearest predecessor that is not pending, then run forward.
// The walk turns each predecessor link around (the slot of a walked cell
// points at the cell that forces it), so it needs no memory of its own; the
// walked cells count as being forced. Each is kept alive by its successor's
// counted link, which is dropped once the successor has run.
void forceCell(CellBase* c) {
  switch (c->state) {
    case State::Value:
      return;
    case State::Failed:
      raiseStored(c);
    case State::Forcing:
      raiseLoop();
    case State::Pending:
      break;
  }
  CellBase* fwd = nullptr;
  CellBase* cur = c;
  CellBase* p;
  for (;;) {
    cur->state = State::Forcing;
    p = predSlot(cur);
    if (!p || p->state != State::Pending) break;
    predSlot(cur) = fwd;
    fwd = cur;
    cur = p;
  }
  if (p && p->state == State::Forcing) {
    // The walk ran into a cell being forced: turn the links back, leave every
    // walked cell pending as before, and report the loop.
    cur->state = State::Pending;
    CellBase* back = cur;
    while (fwd) {
      CellBase* next = predSlot(fwd);
      predSlot(fwd) = back;
      fwd->state = State::Pending;
      back = fwd;
      fwd = next;
    }
    raiseLoop();
  }
  // Each closure finds its predecessor evaluated; a cell whose predecessor
  // failed takes that error without running.
  CellBase* x = cur;
  CellBase* xp = p;
  CellBase* next = fwd;
  for (;;) {
    if (xp && xp->state == State::Failed)
      x->ops->fail(x, errorSlot(xp));
    else
      x->ops->run(x);
    if (xp) releaseCell(xp);
    if (!next) break;
    xp = x;
    x = next;
    next = predSlot(x);
  }
  if (c->state == State::Failed) raiseStored(c);
}

namespace {

void arm(ThreadRecord& r) noexcept;

// Room for one more queued cell; false when memory has run out.
bool growQueue(ThreadRecord& r) noexcept {
  arm(r);
  std::uint32_t cap = r.queueCapacity ? r.queueCapacity * 2 : 64;
  void* q = std::realloc(static_cast<void*>(r.queue), cap * sizeof(CellBase*));
  if (!q) return false;
  r.queue = static_cast<CellBase**>(q);
  r.queueCapacity = cap;
  return true;
}

// Destroys c; a pending cell lets go of its predecessor.
CellBase* destroyOne(CellBase* c) noexcept {
  CellBase* pred = c->state == State::Pending ? predSlot(c) : nullptr;
  c->ops->destroy(c);
  return pred && --pred->refs == 0 ? pred : nullptr;
}

}  // namespace

// Destroying a cell can drop the last handle to others (held by its closure,
// its value or its predecessor link); those are queued rather than destroyed
// inside the destructor, so a chain of any length goes in constant stack.
void destroyCell(CellBase* c) noexcept {
  ThreadRecord& r = threadRecord;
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
}

void raiseStored(const CellBase* c) { std::rethrow_exception(errorSlot(c)); }

void raiseEmptyLazy() { raise("Lazy: use of an empty handle", CallStack()); }

// ---------------------------------------------------------------------------
// The pool. Blocks are carved from 4 KiB slabs and never go back to malloc: a
// dead cell's block joins the free list of its class on the thread where it
// died. A finishing thread hands its free blocks to a shared depot, where the
// next thread that runs short takes them.

namespace {

constexpr std::size_t kSlabBytes = 4096;

struct Depot {
  std::mutex lock;
  void* free[kPoolClasses] = {};
  std::size_t count[kPoolClasses] = {};
  std::size_t bytes = 0;
};

// Plain data with a constant initialiser and nothing to destroy, so it is
// there for threads that finish during static destruction.
constinit Depot theDepot;
static_assert(std::is_trivially_destructible_v<Depot>);

Depot& depot() { return theDepot; }

void handOver() noexcept {
  ThreadRecord& r = threadRecord;
  Depot& d = depot();
  std::lock_guard<std::mutex> hold(d.lock);
  for (std::size_t k = 1; k < kPoolClasses; ++k) {
    void* head = r.free[k];
    if (!head) continue;
    std::size_t n = 1;
    void* tail = head;
    while (void* next = *static_cast<void**>(tail)) {
      tail = next;
      ++n;
    }
    *static_cast<void**>(tail) = d.free[k];
    d.free[k] = head;
    d.count[k] += n;
    d.bytes += n * k * 16;
    r.free[k] = nullptr;
  }
  r.freeBytes = 0;
  std::free(static_cast<void*>(r.queue));
  r.queue = nullptr;
  r.queueLength = r.queueCapacity = 0;
}

struct ExitHook {
  bool armed = false;
  ~ExitHook() {
    if (armed) handOver();
  }
};
thread_local ExitHook exitHook;

// The thread's pool and queue go to the depot when the thread finishes.
void arm(ThreadRecord& r) noexcept {
  if (!r.hooked) {
    r.hooked = true;
    exitHook.armed = true;
  }
}

// Fills the free list of class k: from the depot if it has blocks, else from
// a new slab.
void refill(ThreadRecord& r, std::size_t k) {
  arm(r);
  const std::size_t size = k * 16;
  {
    Depot& d = depot();
    std::lock_guard<std::mutex> hold(d.lock);
    if (d.free[k]) {
      r.free[k] = d.free[k];
      r.freeBytes += d.count[k] * size;
      d.bytes -= d.count[k] * size;
      d.free[k] = nullptr;
      d.count[k] = 0;
      return;
    }
  }
  const std::size_t n = kSlabBytes / size;
  auto* slab = static_cast<unsigned char*>(std::malloc(n * size));
  if (!slab) throw std::bad_alloc();
  // Linked from the top down, so blocks are handed out at rising addresses:
  // a structure built in one go then lies in memory in the order it was made.
  for (std::size_t i = n; i-- > 0;) {
    void* b = slab + i * size;
    *static_cast<void**>(b) = r.free[k];
    r.free[k] = b;
  }
  r.freeBytes += n * size;
}

}  // namespace

void* allocBlockSlow(std::size_t bytes) {
  const std::size_t k = (bytes + 15) / 16;
  if (!kPoolInline || k >= kPoolClasses) return ::operator new(bytes);
  ThreadRecord& r = threadRecord;
  if (!r.free[k]) refill(r, k);
  void* p = r.free[k];
  r.free[k] = *static_cast<void**>(p);
  r.freeBytes -= k * 16;
  return p;
}

// Unsized: clang enables sized deallocation only on request.
void freeBlockSlow(void* p, std::size_t) noexcept { ::operator delete(p); }

std::size_t pooledFreeBytes() noexcept {
  Depot& d = depot();
  std::lock_guard<std::mutex> hold(d.lock);
  return threadRecord.freeBytes + d.bytes;
}

}  // namespace Platform::detail
