#pragma once
// Deferred values.
//
// A Lazy<T> is a handle to a shared, memoised cell: a pending closure, then a
// value, or an error that is raised again on every use. The closure is
// destroyed as soon as it has run. Forcing a cell that the same thread is
// already forcing raises the loop error instead of recursing.
//
// Threads: a handle is as safe to share as a std::shared_ptr<const T>. Any
// number of threads may copy, move, drop and force handles to one cell at
// once (each thread its own handle object, or one shared handle that nobody
// assigns). The closure runs once: a thread that finds the cell being forced
// by another waits for that thread's value or error, never runs it again and
// never takes it for a loop. A cycle of cells that runs across threads (x
// forced on one thread needs y, forced on another, which needs x) leaves both
// waiting, as two locks taken in opposite orders do.
//
// Cost model: one block per deferred cell with the closure inside it (a bulk
// operation makes its cells in runs of up to 128 per block: CellBatch); a
// 16-byte cell header (atomic count, atomic state word, operation table); no
// std::function. Seeing an evaluated cell and reading its value is one plain
// load; copying a handle is one atomic increment, dropping it one atomic
// decrement unless it is the only one. Forcing a pending cell claims it with
// one compare-and-swap, or, for a cell of a run that the forcing thread made,
// with plain stores until another thread first needs a cell of that thread's
// runs (which then pays one process-wide barrier, once); the result is
// published with a release store. The library walks chains, waits for other
// threads and allocates and frees cell blocks. A small value whose
// copy is a plain byte copy (a number, a pointer, a pair of ints) made with
// Lazy<T>::value lives inside the handle and allocates nothing. A handle
// to a number is one word, as the number is (WordHandle); any other is two.
//
// Memory: cell blocks come from an allocator with per-thread free lists that
// takes back blocks freed on any thread, keeps later cells of a thread close
// together whatever order earlier ones died in, and gives idle memory back to
// the system; a finishing thread hands back all it holds.
//
// Stack safety: a cell made with deferAfter names the one predecessor that its
// closure forces first. Forcing walks back along those links to the nearest
// evaluated cell and then evaluates forward, so long chains (lazy scans, lazy
// lists) force in constant stack. A cell released while another release is
// under way is queued, so long chains are destroyed in constant stack too. A
// user closure that forces its own arguments recursively still uses stack per
// level.
#include <Platform/CellRun.hpp>
#include <Platform/LazyHandle.hpp>

#include <array>
#include <bit>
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

// A small value kept inline as bytes, copied out. A plain byte copy is read
// as bytes, which the optimiser keeps in registers (through a laundered
// pointer it stores the handle and loads it back, and loops over such reads
// do not vectorise). (Asked of bit_cast itself: GCC 12 may call a closure
// type trivially copyable for the trait and not for bit_cast's constraint.)
template <class T>
T copyInline(const unsigned char* bytesAt) noexcept {
  using Bytes = std::array<unsigned char, sizeof(T)>;
  if constexpr (requires(const Bytes& b) { std::bit_cast<T>(b); }) {
    Bytes bytes;
    std::memcpy(bytes.data(), bytesAt, sizeof(T));
    return std::bit_cast<T>(bytes);
  } else {
    return T(*std::launder(reinterpret_cast<const T*>(bytesAt)));
  }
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
  // An evaluated cell whose value the caller constructs next.
  Cell(CellBase::State s, const CellOps* o) noexcept : CellBase(s, o) {}
  ~Cell() {}

  // Destroys the value or the error (not a closure); the cell is dead.
  void dropSlot() noexcept {
    const State s = this->state(std::memory_order_relaxed);
    if (s == CellBase::Value)
      value.~T();
    else if (s == CellBase::Failed)
      error.~exception_ptr();
  }
};

// A value or an error cell: nothing to run.
template <class T>
struct PlainCell final : Cell<T> {
  using Cell<T>::Cell;
  static void destroyImpl(CellBase* b) noexcept {
    auto* c = static_cast<PlainCell*>(b);
    c->dropSlot();
    c->~PlainCell();
    freeBlock<sizeof(PlainCell)>(c);
  }
  static constexpr CellOps kOps{nullptr, nullptr, &destroyImpl, plainFreeBytesOf<T, sizeof(PlainCell)>,
                                sizeof(PlainCell)};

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
    c->setStateUnshared(CellBase::Value);
    c->ops = &kOps;
    return c;
  }
  static PlainCell* makeError(std::exception_ptr e) {
    auto* c = ::new (allocBlock<sizeof(PlainCell)>()) PlainCell;
    ::new (static_cast<void*>(&c->error)) std::exception_ptr(std::move(e));
    c->setStateUnshared(CellBase::Failed);
    c->ops = &kOps;
    return c;
  }
};

template <class T, class F>
struct ClosureRunOps;

// A closure linked to the predecessor it forces after another argument: it
// runs even when that predecessor failed, so an error of the argument it
// forces first is still the one raised (the walk would otherwise hand the
// cell the predecessor's error unrun).
template <class F>
struct RunsPastFailedPred {
  F fn;
  decltype(auto) operator()() { return fn(); }
};
template <class F>
inline constexpr bool runsPastFailedPred = false;
template <class F>
inline constexpr bool runsPastFailedPred<RunsPastFailedPred<F>> = true;

template <class T, class F>
struct ClosureCell final : Cell<T> {
  union {
    F fn;
  };
  template <class G>
  explicit ClosureCell(G&& g) : fn(std::forward<G>(g)) {
    this->ops = &kOps;
  }
  template <class G>
  ClosureCell(G&& g, const CellOps* table) : fn(std::forward<G>(g)) {
    this->ops = table;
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
  // The same in the next place of a batch's run (a block of its own without
  // a batch, or when the cell is too large for a run).
  template <class G>
  static ClosureCell* makeIn(CellBatch* batch, G&& g) {
    if constexpr (sizeof(ClosureCell) <= kRunCellBytes) {
      if (batch) {
        std::uint32_t at = 0;
        constexpr const auto& tables = ClosureRunOps<T, F>::kTables;
        void* mem = batch->place(&tables, sizeof(ClosureCell), at);
        try {
          auto* c = ::new (mem) ClosureCell(std::forward<G>(g));
          c->ops = &tables[at];
          return c;
        } catch (...) {
          batch->unplace();
          throw;
        }
      }
    }
    return make(std::forward<G>(g));
  }

  static void runImpl(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    // The result is published before the closure goes, so whatever its
    // destructor does already sees it. The forcing thread holds the cell.
    try {
      ::new (static_cast<void*>(&c->value)) T(c->fn());
    } catch (...) {
      ::new (static_cast<void*>(&c->error)) std::exception_ptr(std::current_exception());
      publish(c, CellBase::Failed);
      c->fn.~F();
      return;
    }
    publish(c, CellBase::Value);
    c->fn.~F();
  }
  static void failImpl(CellBase* b, const std::exception_ptr& e) noexcept {
    if constexpr (runsPastFailedPred<F>) {
      runImpl(b);
      return;
    }
    auto* c = static_cast<ClosureCell*>(b);
    ::new (static_cast<void*>(&c->error)) std::exception_ptr(e);
    publish(c, CellBase::Failed);
    c->fn.~F();
  }
  // The library has taken the predecessor link of a pending cell already.
  static void destroyImpl(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    if (c->state(std::memory_order_relaxed) == CellBase::Pending)
      c->fn.~F();
    else
      c->dropSlot();
    c->~ClosureCell();
    freeBlock<sizeof(ClosureCell)>(c);
  }
  static constexpr CellOps kOps{&runImpl, &failImpl, &destroyImpl, plainFreeBytesOf<T, sizeof(ClosureCell)>,
                                sizeof(ClosureCell)};

  // A cell in a run (its table is one of ClosureRunOps) dies here when a handle
  // other than a batch drop lets it go last.
  static void destroyInRun(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    RunHead* r = runOf(c, c->ops->blockBytes);
    if (c->state(std::memory_order_relaxed) == CellBase::Pending)
      c->fn.~F();
    else
      c->dropSlot();
    c->~ClosureCell();
    if (leaveRun(r, 1)) freeRun(r);
  }
};

// The tables of ClosureCell<T, F> cells in runs, one per place.
template <class T, class F>
struct ClosureRunOps {
  using C = ClosureCell<T, F>;
  static constexpr std::size_t kFlags = kInRun | (std::is_trivially_destructible_v<T> ? kRunValuePlain : 0) |
                                        (std::is_trivially_destructible_v<F> ? kRunPendingPlain : 0);
  template <std::size_t... I>
  static constexpr std::array<CellOps, sizeof...(I)> tablesFor(std::index_sequence<I...>) {
    return {CellOps{&C::runImpl, &C::failImpl, &C::destroyInRun, 0, kFlags | (sizeof(RunHead) + I * sizeof(C))}...};
  }
  static constexpr auto kTables = tablesFor(std::make_index_sequence<kRunCells>());
};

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
  // The layout depends on T only for numbers (one word; two words for any
  // other T), which needs no completeness, so a type may hold a Lazy of
  // itself (struct Node { int x; Lazy<Node> next; }); T must be complete only
  // where a handle is made or read.
  using Cell = detail::Cell<T>;
  using Handle = detail::HandleOf<T>;
  static constexpr bool inlineStored() noexcept { return detail::storedInline<T>; }

 public:
  using value_type = T;
  using Kind = detail::LazyKind;

  // An empty handle: a placeholder that raises when forced.
  Lazy() noexcept = default;

  // An evaluated value. Small values allocate nothing (a number whose bits
  // a one-word handle reserves goes to a cell).
  static Lazy value(T x) {
    Lazy l;
    if constexpr (inlineStored()) {
      if (Handle::fits(x)) [[likely]] {
        l.h_.setInline(x);
        return l;
      }
    }
    l.h_.setCell(detail::PlainCell<T>::makeValue(std::move(x)));
    return l;
  }

  // A deferred value: f() runs on first use, once; f is destroyed right after.
  // One block holding f.
  template <class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy defer(F&& f) {
    return deferIn(nullptr, std::forward<F>(f));
  }
  // The same, the cell made in the batch's run when there is a batch.
  template <class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferIn(CellBatch* batch, F&& f) {
    Lazy l;
    l.h_.setCell(detail::ClosureCell<T, std::decay_t<F>>::makeIn(batch, std::forward<F>(f)));
    return l;
  }

  // n deferred values constructed in the raw slots out[0..n), the j-th
  // running make(j)(), their cells made in the batch's runs a row of places
  // at a time (each cell as deferIn makes it there). make must not throw;
  // `made` counts the handles constructed so far, also when taking a run's
  // memory throws.
  template <class Make>
    requires std::is_nothrow_invocable_v<const Make&, std::int64_t>
  static void deferRowIn(CellBatch& batch, Lazy* out, std::int64_t n, const Make& make, std::int64_t& made) {
    using F = std::decay_t<std::invoke_result_t<const Make&, std::int64_t>>;
    using C = detail::ClosureCell<T, F>;
    if constexpr (sizeof(C) <= detail::kRunCellBytes) {
      constexpr const auto& tables = detail::ClosureRunOps<T, F>::kTables;
      while (made < n) {
        const std::int64_t rest = n - made;
        const auto want = static_cast<std::uint32_t>(rest < detail::kRunCells ? rest : detail::kRunCells);
        std::uint32_t at = 0, got = 0;
        auto* mem = static_cast<unsigned char*>(batch.placeMany(&tables, sizeof(C), want, at, got));
        Lazy* o = out + made;
        for (std::uint32_t k = 0; k < got; ++k) {
          auto* c = ::new (static_cast<void*>(mem + std::size_t{k} * sizeof(C))) C(make(made + k), &tables[at + k]);
          ::new (static_cast<void*>(o + k)) Lazy(c);
        }
        made += got;
      }
    } else {
      for (; made < n; ++made) ::new (static_cast<void*>(out + made)) Lazy(deferIn(&batch, make(made)));
    }
  }

  // A deferred value whose closure forces `pred` first. Forcing a long chain
  // of such cells takes constant stack. The cell keeps `pred` alive until it
  // has run.
  template <class P, class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferAfter(const Lazy<P>& pred, F&& f) {
    return deferAfterIn(nullptr, pred, std::forward<F>(f));
  }
  template <class P, class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferAfterIn(CellBatch* batch, const Lazy<P>& pred, F&& f) {
    Lazy l = deferIn(batch, std::forward<F>(f));
    if (pred.h_.celled() && !pred.ready()) {
      detail::CellBase* p = pred.h_.cell();
      detail::retainCell(p);
      l.h_.cell()->pred = p;
    }
    return l;
  }

  // The same for a closure that forces other arguments before `pred`: the
  // chain is forced through `pred`, and the closure still runs when `pred`
  // failed, so the first failing argument in the closure's order is raised.
  template <class P, class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferThroughLaterIn(CellBatch* batch, const Lazy<P>& pred, F&& f) {
    return deferAfterIn(batch, pred, detail::RunsPastFailedPred<std::decay_t<F>>{std::forward<F>(f)});
  }

  // The same with the first of `preds` that holds no value as its
  // predecessor, when that one is pending (none when it failed or all hold
  // values): one cell made whichever it is.
  template <class F, class... P>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferAfterFirstIn(CellBatch* batch, F&& f, const Lazy<P>&... preds) {
    Lazy l = deferIn(batch, std::forward<F>(f));
    detail::CellBase* p = nullptr;
    static_cast<void>(
        ((!preds.hasValue() ? (p = preds.h_.celled() && !preds.ready() ? preds.h_.cell() : nullptr, true) : false) ||
         ...));
    if (p) {
      detail::retainCell(p);
      l.h_.cell()->pred = p;
    }
    return l;
  }

  // The same, taking over the caller's handle to `pred` for the link (left
  // empty), as a hand-written chain moves its predecessor into its step: no
  // count changes for the link.
  template <class P, class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy deferAfter(Lazy<P>&& pred, F&& f) {
    Lazy l = defer(std::forward<F>(f));
    Lazy<P> p(std::move(pred));
    if (p.h_.celled() && !p.ready()) {
      l.h_.cell()->pred = p.h_.cell();
      p.h_.setEmpty();
    }
    return l;
  }

  // A value whose every use raises the given error (a null one stands for
  // std::bad_exception).
  static Lazy failure(std::exception_ptr e) {
    if (!e) e = std::make_exception_ptr(std::bad_exception());
    Lazy l;
    l.h_.setCell(detail::PlainCell<T>::makeError(std::move(e)));
    return l;
  }

  Lazy(const Lazy& o) noexcept : h_(o.h_) {
    if (h_.celled()) detail::retainCell(h_.cell());
  }
  Lazy(Lazy&& o) noexcept : h_(o.h_) { o.h_.setEmpty(); }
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
    if (h_.celled()) detail::releaseCell(h_.cell());
  }

  // Lets go of the handle as the destructor does, leaving it empty; a run
  // cell it held last with nothing to destroy is counted in `drops`, which
  // frees runs once per run.
  void dropInto(detail::RunDrops& drops) noexcept {
    if (!h_.celled()) return;
    detail::CellBase* c = h_.cell();
    h_.setEmpty();
    if (detail::dropRef(c) && !drops.take(c)) detail::freeDead<&detail::freeCell, &detail::destroyCell>(c);
  }

  // A word whose top bit is clear when the handle holds no cell (it may be
  // set for one that holds none): or-ed over several handles, one test tells
  // that none of them has a cell to let go of.
  std::uint64_t cellHint() const noexcept { return h_.cellHint(); }
  // Empties a handle whose cellHint said it holds no cell: nothing to let go
  // of, so a destructor that follows has nothing left to test.
  void forgetNoCell() noexcept { h_.setEmpty(); }

  void swap(Lazy& o) noexcept { h_.swap(o.h_); }
  friend void swap(Lazy& a, Lazy& b) noexcept { a.swap(b); }

  // Forces the value: small values come back by value, others by reference
  // into the shared cell (valid while any handle to it lives).
  decltype(auto) get() const {
    if constexpr (inlineStored()) {
      if (h_.inlined()) [[likely]]
        return inlineCopy();
      return T(forced());
    } else {
      return static_cast<const T&>(forced());
    }
  }

  // The value of a handle that holds a cell, forced (its error raised, as
  // get() does): for a loop that has found the handle neither evaluated nor
  // a placeholder, one test of the cell's state.
  const T& forcedCellValue() const {
    Cell* c = h_.cell();
    if (!c->holdsValue()) [[likely]]
      detail::forcePending(c);
    return c->value;
  }

  // The same for a loop that forces the cells of an array in turn.
  const T& forcedCellValue(detail::RunClaims& claims) const {
    Cell* c = h_.cell();
    if (!c->holdsValue()) [[likely]]
      claims.force(c);
    return c->value;
  }

  // Forces the value without reading it.
  void force() const {
    if (h_.celled()) {
      if (!h_.cell()->holdsValue()) detail::forcePending(h_.cell());
    } else if (!h_.inlined()) {
      detail::raiseEmptyLazy();
    }
  }

  // True when the value (or its error) is already known: forcing runs nothing.
  bool ready() const noexcept {
    if (!h_.celled()) return h_.inlined();
    return h_.cell()->state() >= detail::CellBase::Value;
  }
  bool hasValue() const noexcept { return h_.inlined() || (h_.celled() && h_.cell()->holdsValue()); }
  // The value when it is already evaluated, else null; forces nothing and
  // changes no count, so loops over evaluated elements read them in place.
  // Valid while this handle lives unchanged.
  const T* evaluated() const noexcept {
    if constexpr (inlineStored()) {
      // The common case, laid out straight for loops over evaluated numbers.
      if (h_.inlined()) [[likely]] {
        const T* v = std::launder(reinterpret_cast<const T*>(h_.inlineBytes()));
        // Never null: a caller that tests the result then tests nothing.
        if (v == nullptr) __builtin_unreachable();
        return v;
      }
    }
    return h_.celled() && h_.cell()->holdsValue() ? &h_.cell()->value : nullptr;
  }
  bool empty() const noexcept { return h_.placeholder(); }
  // An evaluated value that lives in the handle (no cell).
  bool inlineValue() const noexcept { return h_.inlined(); }
  // Whether value(x) keeps x in the handle: a builder that must know whether
  // it made a cell asks this of the value rather than rereading the handle,
  // so a double it carries stays in a floating-point register.
  static bool fitsInline(const T& x) noexcept {
    if constexpr (inlineStored())
      return Handle::fits(x);
    else
      return false;
  }
  // The cell's address, or null when there is no cell; reads nothing in the
  // cell (a hint for walks that prefetch what they reach next).
  const void* cellAddress() const noexcept { return h_.celled() ? static_cast<const void*>(h_.cell()) : nullptr; }

  // Whether any of the n handles from s may hold a cell: false means none
  // does (a placeholder may answer true). One pass without a branch per
  // handle, for code that drops many handles at once.
  static bool mayHoldCells(const Lazy* s, std::size_t n) noexcept {
    static_assert(sizeof(Lazy) == sizeof(Handle));
    return Handle::mayHoldCells(reinterpret_cast<const Handle*>(s), n);
  }

  // Whether each of the n handles from s holds its value in itself (see
  // mayHoldCells), asked without a branch per handle.
  static bool allInline(const Lazy* s, std::size_t n) noexcept {
    return Handle::allInline(reinterpret_cast<const Handle*>(s), n);
  }
  // Hands each(value) the values of the handles from s on, in runs of 16
  // handles asked at once, while a whole run holds its values in its handles;
  // returns where it stopped (fewer than a run left, or a run that holds a
  // cell), for the caller's own loop to go on from. A loop over evaluated
  // elements so streams as one over plain values does.
  template <class Each>
  static const Lazy* forInlineRuns(const Lazy* s, const Lazy* end, Each&& each)
    requires(detail::storedInline<T>)
  {
    constexpr std::ptrdiff_t run = 16;
    while (end - s >= run && allInline(s, run))
      for (const Lazy* const r = s + run; s != r; ++s) each(s->inlineValueOf());
    return s;
  }
  // For a 64-bit integer T (a handle of one word): whether each of the n
  // handles from s holds its value in itself and that value is in [0, bound),
  // asked without a branch per handle; false may also mean the bound is too
  // large to answer so.
  static bool allInlineBelow(const Lazy* s, std::size_t n, std::uint64_t bound) noexcept
    requires(std::is_integral_v<T> && sizeof(T) == sizeof(std::uint64_t) && detail::OneWordHandle<T>::value)
  {
    return Handle::allInlineBelow(reinterpret_cast<const Handle*>(s), n, bound);
  }
  // The value of a handle that holds it in itself (inlineValue()).
  T inlineValueOf() const noexcept
    requires(detail::storedInline<T>)
  {
    return inlineCopy();
  }

  // Two handles to one cell (identity, not equality of values).
  friend bool sameCell(const Lazy& a, const Lazy& b) noexcept {
    return a.h_.celled() && b.h_.celled() && a.h_.cell() == b.h_.cell();
  }

 private:
  template <class>
  friend class Lazy;
  template <class>
  friend class List;

  const T& forced() const {
    if (!h_.celled()) detail::raiseEmptyLazy();
    Cell* c = h_.cell();
    if (!c->holdsValue()) detail::forcePending(c);
    return c->value;
  }

  // A handle to a cell just made (the count it starts with is this handle's).
  explicit Lazy(Cell* c) noexcept { h_.setCell(c); }

  // The inline value, copied.
  T inlineCopy() const noexcept { return detail::copyInline<T>(h_.inlineBytes()); }

  Handle h_;
};

// Whether a T may move to another address as its bytes, the old bytes then
// forgotten: true of a type that copies and dies as bytes, and of a type that
// says so by specialising the trait (one whose handles hold no address of
// their own). The unspecialised trait is a marker.
template <class T, class = void>
struct MovesAsBytes {
  using Unspecialised = void;
};
template <class T>
struct MovesAsBytes<T, std::enable_if_t<std::is_trivially_copy_constructible_v<T> && std::is_trivially_destructible_v<T>>> {};

template <class T>
concept MovesAsBytesOf = !requires { typename MovesAsBytes<T>::Unspecialised; };

namespace detail {

// The storage of a Shared function: a small function copied as plain bytes
// (a stateless one, a function pointer) is held by value, which costs no more
// than a counted pointer and no atomic count per copy; any other lives once
// in a counted cell.
template <class F, bool ByValue = std::is_trivially_copyable_v<F> && sizeof(F) <= 2 * sizeof(void*)>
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

// Whether the values of two deferred values (Lazy handles, list cells) are
// equal by ==, the first forced before the second: the two operands of one
// == are evaluated in whatever order the compiler picks, so which failure
// surfaces would depend on it.
template <class X, class Y>
bool equalForced(const X& a, const Y& b) {
  decltype(auto) x = a.get();
  return static_cast<bool>(x == b.get());
}

}  // namespace Platform
