#pragma once
// Deferred values.
//
// A Lazy<T> is a handle to a shared, memoised cell: a pending closure, then a
// value, or an error that is raised again on every use. The closure is
// destroyed as soon as it has run. Forcing a cell that is already being forced
// raises the loop error instead of recursing.
//
// Cost model: one block per deferred cell with the closure inside it, taken
// from a per-thread pool of size classes and given back to it when the cell
// dies; a 16-byte cell header with a non-atomic reference count; no
// std::function. Checking a cell, reading its value and copying or dropping a
// handle are inline; the library is called only to run a closure, to raise and
// to destroy a cell. A small value whose copy is a plain byte copy (a number, a
// pointer, a pair of ints) made with Lazy<T>::value lives inside the handle and
// allocates nothing.
//
// Stack safety: a cell made with deferAfter names the one predecessor that its
// closure forces first. Forcing walks back along those links to the nearest
// evaluated cell and then evaluates forward, so long chains (lazy scans, lazy
// lists) force in constant stack. A cell released while another release is
// under way is queued, so long chains are destroyed in constant stack too. A
// user closure that forces its own arguments recursively still uses stack per
// level.
//
// Threads: cells are not synchronised. A handle and every copy of it belong to
// one thread at a time. A cell may die on another thread than the one that
// made it; its block then joins that thread's pool.
#include <arraycore_export.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace Platform {

template <class T>
class Lazy;
template <class T>
class List;

namespace detail {

struct CellBase;

// What a cell does that depends on its closure and value types; one static
// table per cell type.
struct CellOps {
  void (*run)(CellBase*) noexcept;                               // runs the closure, stores value or error, drops the closure
  void (*fail)(CellBase*, const std::exception_ptr&) noexcept;   // drops the closure unrun and stores this error
  void (*destroy)(CellBase*) noexcept;                           // destroys what the cell holds and frees it
  // The pool class of the cell's block when a cell holding its value has
  // nothing to destroy (the value needs no destructor, the closure is gone):
  // such a cell dies by going back to the pool, inline. 0: ask destroy.
  std::size_t plainFreeClass;
};

// The header of every cell. The slot that follows it (at kSlotOffset) holds,
// by state: the counted predecessor link (Pending; null when there is none),
// the value (Value) or the error (Failed). While a cell is being forced the
// slot holds the walk's forward link.
struct CellBase {
  enum class State : std::uint8_t { Pending, Forcing, Value, Failed };

  std::uint32_t refs = 1;
  State state = State::Pending;
  const CellOps* ops = nullptr;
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

// The per-thread record: the free blocks of each size class (16-byte steps)
// and the release queue. One initial-exec thread-local, so reaching it is one
// instruction; plain data, so it needs no construction.
inline constexpr std::size_t kPoolClasses = 17;  // blocks of 16 .. 256 bytes; larger ones go to operator new
struct ThreadRecord {
  void* free[kPoolClasses];
  std::size_t freeBytes;  // bytes sitting in the free lists
  CellBase** queue;       // cells waiting to be destroyed
  std::uint32_t queueLength;
  std::uint32_t queueCapacity;
  bool releasing;
  bool hooked;  // the thread-exit handover is armed
};
extern ARRAYCORE_API thread_local constinit ThreadRecord threadRecord [[gnu::tls_model("initial-exec")]];

// Out of line: the forcing walk, the loop error, destruction and the release
// queue, and the pool's refills.
ARRAYCORE_API void forceCell(CellBase* c);
ARRAYCORE_API void destroyCell(CellBase* c) noexcept;
[[noreturn]] ARRAYCORE_API void raiseStored(const CellBase* c);
[[noreturn]] ARRAYCORE_API void raiseEmptyLazy();
ARRAYCORE_API void* allocBlockSlow(std::size_t bytes);
ARRAYCORE_API void freeBlockSlow(void* p, std::size_t bytes) noexcept;
// Bytes of pooled blocks not in use (this thread's free lists and those
// handed over by finished threads): what the process holds beyond live cells.
ARRAYCORE_API std::size_t pooledFreeBytes() noexcept;

// Under the address checker every block is its own allocation, so the checker
// sees each. (GCC names the checker with a macro, clang with a feature test.)
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_LAZY_CHECKED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_LAZY_CHECKED_HEAP 1
#endif
#endif
#if defined(PLATFORM_LAZY_CHECKED_HEAP)
inline constexpr bool kPoolInline = false;
#else
inline constexpr bool kPoolInline = true;
#endif

template <std::size_t Bytes>
inline void* allocBlock() {
  constexpr std::size_t k = (Bytes + 15) / 16;
  if constexpr (kPoolInline && k < kPoolClasses) {
    ThreadRecord& r = threadRecord;
    if (void* p = r.free[k]) {
      void* next = *static_cast<void**>(p);
      r.free[k] = next;
      r.freeBytes -= k * 16;
      // The next block's link is read by the next allocation and the block
      // written by it: fetch it while this one is being filled.
      __builtin_prefetch(next, 1);
      return p;
    }
  }
  return allocBlockSlow(Bytes);
}

// A block of pool class k (0 < k < kPoolClasses) back to this thread's pool.
inline void freeBlockOfClass(void* p, std::size_t k) noexcept {
  ThreadRecord& r = threadRecord;
  *static_cast<void**>(p) = r.free[k];
  r.free[k] = p;
  r.freeBytes += k * 16;
}

template <std::size_t Bytes>
inline void freeBlock(void* p) noexcept {
  constexpr std::size_t k = (Bytes + 15) / 16;
  if constexpr (kPoolInline && k < kPoolClasses)
    freeBlockOfClass(p, k);
  else
    freeBlockSlow(p, Bytes);
}

// The pool class of a block of Bytes whose cell, holding a value of T, dies
// by being freed (CellOps::plainFreeClass).
template <class T, std::size_t Bytes>
inline constexpr std::size_t plainFreeClassOf =
    kPoolInline && std::is_trivially_destructible_v<T> && (Bytes + 15) / 16 < kPoolClasses ? (Bytes + 15) / 16 : 0;

// Forces a cell that holds no value: one pending with no predecessor runs
// its closure right here (what the library's walk does for it, without the
// call); any other takes the walk.
inline void forcePending(CellBase* c) {
  if (c->state == CellBase::State::Pending && predSlot(c) == nullptr) [[likely]] {
    c->state = CellBase::State::Forcing;
    c->ops->run(c);
    if (c->state == CellBase::State::Failed) [[unlikely]]
      raiseStored(c);
    return;
  }
  forceCell(c);
}

inline void retainCell(CellBase* c) noexcept { ++c->refs; }
// A dead cell that holds a value needing no destructor drops nothing else,
// so it goes back to the pool right here; any other is the library's.
inline void releaseCell(CellBase* c) noexcept {
  if (--c->refs != 0) return;
  if (c->state == CellBase::State::Value) {
    if (const std::size_t k = c->ops->plainFreeClass) {
      freeBlockOfClass(c, k);
      return;
    }
  }
  destroyCell(c);
}

// A cell of T: the header, then the slot.
template <class T>
struct Cell : CellBase {
  static_assert(alignof(T) <= 16, "Lazy holds values aligned to at most 16 bytes");
  union {
    CellBase* pred;
    std::exception_ptr error;
    T value;
  };
  Cell() noexcept : pred(nullptr) {}
  ~Cell() {}

  // Destroys the value or the error (not a closure).
  void dropSlot() noexcept {
    if (state == State::Value)
      value.~T();
    else if (state == State::Failed)
      error.~exception_ptr();
  }
};

// A value or an error cell: nothing to run.
template <class T>
struct PlainCell final : Cell<T> {
  static void destroyImpl(CellBase* b) noexcept {
    auto* c = static_cast<PlainCell*>(b);
    c->dropSlot();
    c->~PlainCell();
    freeBlock<sizeof(PlainCell)>(c);
  }
  static constexpr CellOps kOps{nullptr, nullptr, &destroyImpl, plainFreeClassOf<T, sizeof(PlainCell)>};

  template <class... Args>
  static PlainCell* makeValue(Args&&... args) {
    void* mem = allocBlock<sizeof(PlainCell)>();
    auto* c = ::new (mem) PlainCell;
    try {
      ::new (static_cast<void*>(&c->value)) T(std::forward<Args>(args)...);
    } catch (...) {
      c->~PlainCell();
      freeBlock<sizeof(PlainCell)>(c);
      throw;
    }
    c->state = CellBase::State::Value;
    c->ops = &kOps;
    return c;
  }
  static PlainCell* makeError(std::exception_ptr e) {
    auto* c = ::new (allocBlock<sizeof(PlainCell)>()) PlainCell;
    ::new (static_cast<void*>(&c->error)) std::exception_ptr(std::move(e));
    c->state = CellBase::State::Failed;
    c->ops = &kOps;
    return c;
  }
};

template <class T, class F>
struct ClosureCell final : Cell<T> {
  union {
    F fn;
  };
  template <class G>
  explicit ClosureCell(G&& g) : fn(std::forward<G>(g)) {
    this->ops = &kOps;
  }
  ~ClosureCell() {}

  template <class G>
  static ClosureCell* make(G&& g) {
    void* mem = allocBlock<sizeof(ClosureCell)>();
    try {
      return ::new (mem) ClosureCell(std::forward<G>(g));
    } catch (...) {
      freeBlock<sizeof(ClosureCell)>(mem);
      throw;
    }
  }

  static void runImpl(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    // The state changes before the closure goes, so whatever its destructor
    // does already sees the result.
    try {
      ::new (static_cast<void*>(&c->value)) T(c->fn());
      c->state = CellBase::State::Value;
    } catch (...) {
      ::new (static_cast<void*>(&c->error)) std::exception_ptr(std::current_exception());
      c->state = CellBase::State::Failed;
    }
    c->fn.~F();
  }
  static void failImpl(CellBase* b, const std::exception_ptr& e) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    ::new (static_cast<void*>(&c->error)) std::exception_ptr(e);
    c->state = CellBase::State::Failed;
    c->fn.~F();
  }
  // The library has taken the predecessor link of a pending cell already.
  static void destroyImpl(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    if (c->state == CellBase::State::Pending)
      c->fn.~F();
    else
      c->dropSlot();
    c->~ClosureCell();
    freeBlock<sizeof(ClosureCell)>(c);
  }
  static constexpr CellOps kOps{&runImpl, &failImpl, &destroyImpl, plainFreeClassOf<T, sizeof(ClosureCell)>};
};

// Values that live inside the handle: at most a pointer wide, copied and
// destroyed as plain bytes (numbers, pointers, enums, pairs of small numbers).
template <class T>
inline constexpr bool storedInline = sizeof(T) <= sizeof(void*) && alignof(T) <= alignof(void*) &&
                                     std::is_trivially_copy_constructible_v<T> &&
                                     std::is_trivially_move_constructible_v<T> && std::is_trivially_destructible_v<T>;

template <class X>
struct IsLazyT : std::false_type {};
template <class T>
struct IsLazyT<Lazy<T>> : std::true_type {};

}  // namespace detail

template <class X>
concept IsLazy = detail::IsLazyT<std::remove_cvref_t<X>>::value;

template <class T>
class Lazy {
  static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "Lazy<T> holds a plain object type");
  // The layout does not depend on T, so a type may hold a Lazy of itself
  // (struct Node { int x; Lazy<Node> next; }); T must be complete only where a
  // handle is made or read.
  using Cell = detail::Cell<T>;
  static constexpr bool inlineStored() noexcept { return detail::storedInline<T>; }
  // Marked: no value and no cell, a placeholder a containing structure gives
  // its own meaning (the list cell whose rest is itself); used like Empty.
  enum class Kind : std::uint8_t { Empty, Inline, Celled, Marked };

 public:
  using value_type = T;

  // An empty handle: a placeholder that raises when forced.
  Lazy() noexcept : cell_(nullptr) {}

  // An evaluated value. Small values allocate nothing.
  static Lazy value(T x) {
    Lazy l;
    if constexpr (inlineStored()) {
      ::new (static_cast<void*>(l.inline_)) T(x);
      l.kind_ = Kind::Inline;
    } else {
      l.cell_ = detail::PlainCell<T>::makeValue(std::move(x));
      l.kind_ = Kind::Celled;
    }
    return l;
  }

  // A deferred value: f() runs on first use, once; f is destroyed right after.
  // One block holding f.
  template <class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy defer(F&& f) {
    Lazy l;
    l.cell_ = detail::ClosureCell<T, std::decay_t<F>>::make(std::forward<F>(f));
    l.kind_ = Kind::Celled;
    return l;
  }

  // A deferred value whose closure forces `pred` first. Forcing a long chain
  // of such cells takes constant stack. The cell keeps `pred` alive until it
  // has run.
  template <class P, class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferAfter(const Lazy<P>& pred, F&& f) {
    Lazy l = defer(std::forward<F>(f));
    if (pred.kind_ == Lazy<P>::Kind::Celled && !pred.ready()) {
      detail::CellBase* p = pred.cell_;
      detail::retainCell(p);
      l.cell_->pred = p;
    }
    return l;
  }

  // A value whose every use raises the given error (a null one stands for
  // std::bad_exception).
  static Lazy failure(std::exception_ptr e) {
    if (!e) e = std::make_exception_ptr(std::bad_exception());
    Lazy l;
    l.cell_ = detail::PlainCell<T>::makeError(std::move(e));
    l.kind_ = Kind::Celled;
    return l;
  }

  Lazy(const Lazy& o) noexcept : kind_(o.kind_) {
    copyPayload(o);
    if (kind_ == Kind::Celled) detail::retainCell(cell_);
  }
  Lazy(Lazy&& o) noexcept : kind_(o.kind_) {
    copyPayload(o);
    o.kind_ = Kind::Empty;
    o.cell_ = nullptr;
  }
  // Both assignments take hold of the new cell before letting go of the old
  // one, so `l = l.get().next` is safe.
  Lazy& operator=(const Lazy& o) noexcept {
    Lazy tmp(o);
    swap(tmp);
    return *this;
  }
  Lazy& operator=(Lazy&& o) noexcept {
    if (this != &o) {
      Lazy tmp(std::move(o));
      swap(tmp);
    }
    return *this;
  }
  ~Lazy() {
    if (kind_ == Kind::Celled) detail::releaseCell(cell_);
  }

  void swap(Lazy& o) noexcept {
    unsigned char tmp[sizeof(payload_)];
    std::memcpy(tmp, payload_, sizeof(payload_));
    std::memcpy(payload_, o.payload_, sizeof(payload_));
    std::memcpy(o.payload_, tmp, sizeof(payload_));
    std::swap(kind_, o.kind_);
  }
  friend void swap(Lazy& a, Lazy& b) noexcept { a.swap(b); }

  // Forces the value: small values come back by value, others by reference
  // into the shared cell (valid while any handle to it lives).
  decltype(auto) get() const {
    if constexpr (inlineStored()) {
      if (kind_ == Kind::Inline) return T(*std::launder(reinterpret_cast<const T*>(inline_)));
      return T(forced());
    } else {
      return static_cast<const T&>(forced());
    }
  }

  // Forces the value without reading it.
  void force() const {
    if (kind_ == Kind::Celled) {
      if (cell_->state != detail::CellBase::State::Value) detail::forcePending(cell_);
    } else if (kind_ != Kind::Inline) {
      detail::raiseEmptyLazy();
    }
  }

  // True when the value (or its error) is already known: forcing runs nothing.
  bool ready() const noexcept {
    if (kind_ != Kind::Celled) return kind_ == Kind::Inline;
    return cell_->state == detail::CellBase::State::Value || cell_->state == detail::CellBase::State::Failed;
  }
  bool hasValue() const noexcept {
    return kind_ == Kind::Inline || (kind_ == Kind::Celled && cell_->state == detail::CellBase::State::Value);
  }
  bool empty() const noexcept { return kind_ == Kind::Empty || kind_ == Kind::Marked; }
  // An evaluated value that lives in the handle (no cell).
  bool inlineValue() const noexcept { return kind_ == Kind::Inline; }
  // The cell's address, or null when there is no cell; reads nothing in the
  // cell (a hint for walks that prefetch what they reach next).
  const void* cellAddress() const noexcept { return kind_ == Kind::Celled ? static_cast<const void*>(cell_) : nullptr; }

  // Whether any of the n handles from s may hold a cell: false means none
  // does (a placeholder may answer true). One pass without a branch per
  // handle, for code that drops many handles at once.
  static bool mayHoldCells(const Lazy* s, std::size_t n) noexcept {
    static_assert((static_cast<unsigned>(Kind::Celled) & 2u) != 0 && (static_cast<unsigned>(Kind::Inline) & 2u) == 0 &&
                  (static_cast<unsigned>(Kind::Empty) & 2u) == 0);
    unsigned bits = 0;
    for (std::size_t i = 0; i < n; ++i) bits |= static_cast<unsigned>(s[i].kind_);
    return (bits & 2u) != 0;
  }

  // Two handles to one cell (identity, not equality of values).
  friend bool sameCell(const Lazy& a, const Lazy& b) noexcept {
    return a.kind_ == Kind::Celled && b.kind_ == Kind::Celled && a.cell_ == b.cell_;
  }

 private:
  template <class>
  friend class Lazy;
  template <class>
  friend class List;

  const T& forced() const {
    if (kind_ != Kind::Celled) detail::raiseEmptyLazy();
    if (cell_->state != detail::CellBase::State::Value) detail::forcePending(cell_);
    return cell_->value;
  }

  // For List: the marked handle, and whether this is one.
  static Lazy marked() noexcept {
    Lazy l;
    l.kind_ = Kind::Marked;
    return l;
  }
  bool isMarked() const noexcept { return kind_ == Kind::Marked; }
  // The value of a handle known to hold an evaluated cell.
  const T& cellValue() const noexcept { return cell_->value; }
  bool celledValue() const noexcept {
    return kind_ == Kind::Celled && cell_->state == detail::CellBase::State::Value;
  }

  void copyPayload(const Lazy& o) noexcept { std::memcpy(payload_, o.payload_, sizeof(payload_)); }

  // An inline value fits a pointer (detail::storedInline), so the payload is
  // one pointer wide whatever T is.
  union {
    Cell* cell_;
    alignas(void*) unsigned char inline_[sizeof(void*)];
    alignas(void*) unsigned char payload_[sizeof(void*)];
  };
  Kind kind_ = Kind::Empty;
};

namespace detail {

// The storage of a Shared function: a stateless function is held by value
// (nothing to share); any other lives once in a counted cell.
template <class F, bool Stateless = std::is_empty_v<F> && std::is_trivially_copyable_v<F>>
class SharedBox {
 public:
  explicit SharedBox(F f) : cell_(PlainCell<F>::makeValue(std::move(f))) {}
  SharedBox(const SharedBox& o) noexcept : cell_(o.cell_) { retainCell(cell_); }
  SharedBox(SharedBox&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
  SharedBox& operator=(const SharedBox&) = delete;
  ~SharedBox() {
    if (cell_) releaseCell(cell_);
  }
  const F& get() const noexcept { return cell_->value; }

 private:
  PlainCell<F>* cell_;
};

template <class F>
class SharedBox<F, true> {
 public:
  explicit SharedBox(F f) : fn_(std::move(f)) {}
  const F& get() const noexcept { return fn_; }

 private:
  [[no_unique_address]] F fn_;
};

}  // namespace detail

// A deferred application of a shared function: the cells of one bulk
// operation point at one copy of the function instead of each holding it.
template <class F>
class Shared {
 public:
  explicit Shared(F f) : box_(std::move(f)) {}
  const F& get() const noexcept { return box_.get(); }
  template <class... A>
  decltype(auto) operator()(A&&... a) const {
    return box_.get()(std::forward<A>(a)...);
  }

 private:
  [[no_unique_address]] detail::SharedBox<F> box_;
};

}  // namespace Platform
