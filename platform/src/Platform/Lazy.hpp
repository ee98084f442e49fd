#pragma once
// Deferred values.
//
// A Lazy<T> is a handle to a shared, memoised cell: a pending closure, then a
// value, or an error that is raised again on every use. The closure is
// destroyed as soon as it has run. Forcing a cell that is already being forced
// raises the loop error instead of recursing.
//
// Cost model: one heap block per deferred cell with the closure inside it, a
// non-atomic reference count, no std::function. A small trivially copyable
// value made with Lazy<T>::value lives inside the handle and allocates nothing.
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
// one thread at a time.
#include <arraycore_export.h>

#include <concepts>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace Platform {

template <class T>
class Lazy;

namespace detail {

struct CellBase;

// What a cell does that depends on its closure and value types; one static
// table per cell type.
struct CellOps {
  void (*run)(CellBase*) noexcept;          // runs the closure, stores value or error, drops the closure
  void (*dropClosure)(CellBase*) noexcept;  // drops the closure unrun
  void (*destroy)(CellBase*) noexcept;      // deletes the whole cell
};

struct CellBase {
  enum class State : std::uint8_t { Pending, Forcing, Value, Failed };

  std::uint32_t refs = 1;
  State state = State::Pending;
  CellBase* pred = nullptr;  // counted: the one cell this cell's closure forces first
  CellBase* link = nullptr;  // forward link while forcing; next on the release queue
  const CellOps* ops = nullptr;
  std::exception_ptr error;

  void retain() noexcept { ++refs; }
};

// Out of line: the forcing walk, the loop error and the release queue.
ARRAYCORE_API void forceCell(CellBase* c);
ARRAYCORE_API void releaseCell(CellBase* c) noexcept;
[[noreturn]] ARRAYCORE_API void raiseStored(const CellBase* c);
[[noreturn]] ARRAYCORE_API void raiseEmptyLazy();

template <class T>
struct Cell : CellBase {
  union {
    T value;
  };
  Cell() noexcept {}
  ~Cell() {
    if (state == State::Value) value.~T();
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

  static void runImpl(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    // The state changes before the closure goes, so whatever its destructor
    // does already sees the result.
    try {
      ::new (static_cast<void*>(&c->value)) T(c->fn());
      c->state = CellBase::State::Value;
    } catch (...) {
      c->error = std::current_exception();
      c->state = CellBase::State::Failed;
    }
    c->fn.~F();
  }
  static void dropImpl(CellBase* b) noexcept { static_cast<ClosureCell*>(b)->fn.~F(); }
  static void destroyImpl(CellBase* b) noexcept {
    auto* c = static_cast<ClosureCell*>(b);
    if (c->state == CellBase::State::Pending) c->fn.~F();
    delete c;
  }
  static constexpr CellOps kOps{&runImpl, &dropImpl, &destroyImpl};
};

template <class T>
struct ValueCell final : Cell<T> {
  template <class... Args>
  explicit ValueCell(Args&&... args) {
    ::new (static_cast<void*>(&this->value)) T(std::forward<Args>(args)...);
    this->state = CellBase::State::Value;
    this->ops = &kOps;
  }
  static void destroyImpl(CellBase* b) noexcept { delete static_cast<ValueCell*>(b); }
  static constexpr CellOps kOps{nullptr, nullptr, &destroyImpl};
};

template <class T>
struct ErrorCell final : Cell<T> {
  explicit ErrorCell(std::exception_ptr e) {
    this->error = std::move(e);
    this->state = CellBase::State::Failed;
    this->ops = &kOps;
  }
  static void destroyImpl(CellBase* b) noexcept { delete static_cast<ErrorCell*>(b); }
  static constexpr CellOps kOps{nullptr, nullptr, &destroyImpl};
};

template <class T>
inline constexpr bool storedInline =
    std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*) && alignof(T) <= alignof(void*);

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
  enum class Kind : std::uint8_t { Empty, Inline, Celled };

 public:
  using value_type = T;

  // An empty handle: a placeholder that raises when forced.
  Lazy() noexcept : cell_(nullptr) {}

  // An evaluated value. Small trivially copyable values allocate nothing.
  static Lazy value(T x) {
    Lazy l;
    if constexpr (inlineStored()) {
      l.kind_ = Kind::Inline;
      std::memcpy(static_cast<void*>(l.inline_), static_cast<const void*>(&x), sizeof(T));
    } else {
      l.cell_ = new detail::ValueCell<T>(std::move(x));
      l.kind_ = Kind::Celled;
    }
    return l;
  }

  // A deferred value: f() runs on first use, once; f is destroyed right after.
  // One allocation holding f.
  template <class F>
    requires std::invocable<std::decay_t<F>&> && std::convertible_to<std::invoke_result_t<std::decay_t<F>&>, T>
  static Lazy defer(F&& f) {
    Lazy l;
    l.cell_ = new detail::ClosureCell<T, std::decay_t<F>>(std::forward<F>(f));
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
      p->retain();
      l.cell_->pred = p;
    }
    return l;
  }

  // A value whose every use raises the given error (a null one stands for
  // std::bad_exception).
  static Lazy failure(std::exception_ptr e) {
    if (!e) e = std::make_exception_ptr(std::bad_exception());
    Lazy l;
    l.cell_ = new detail::ErrorCell<T>(std::move(e));
    l.kind_ = Kind::Celled;
    return l;
  }

  Lazy(const Lazy& o) noexcept : kind_(o.kind_) {
    copyPayload(o);
    if (kind_ == Kind::Celled) cell_->retain();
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
      if (kind_ == Kind::Inline) {
        union Out {
          T v;
          Out() noexcept {}
        } out;
        std::memcpy(static_cast<void*>(&out.v), static_cast<const void*>(inline_), sizeof(T));
        return out.v;
      }
      return static_cast<T>(forced());
    } else {
      return static_cast<const T&>(forced());
    }
  }

  // Forces the value without reading it.
  void force() const {
    if (kind_ == Kind::Celled) {
      if (cell_->state != detail::CellBase::State::Value) detail::forceCell(cell_);
    } else if (kind_ == Kind::Empty) {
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
  bool empty() const noexcept { return kind_ == Kind::Empty; }

  // Two handles to one cell (identity, not equality of values).
  friend bool sameCell(const Lazy& a, const Lazy& b) noexcept {
    return a.kind_ == Kind::Celled && b.kind_ == Kind::Celled && a.cell_ == b.cell_;
  }

 private:
  template <class>
  friend class Lazy;

  const T& forced() const {
    if (kind_ != Kind::Celled) detail::raiseEmptyLazy();
    if (cell_->state != detail::CellBase::State::Value) detail::forceCell(cell_);
    return cell_->value;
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

// A deferred application of a shared function: the cells of one bulk
// operation point at one copy of the function instead of each holding it.
template <class F>
class Shared {
 public:
  explicit Shared(F f) : box_(new Box{1, std::move(f)}) {}
  Shared(const Shared& o) noexcept : box_(o.box_) { ++box_->refs; }
  Shared(Shared&& o) noexcept : box_(std::exchange(o.box_, nullptr)) {}
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    if (box_ && --box_->refs == 0) delete box_;
  }
  const F& get() const noexcept { return box_->fn; }
  template <class... A>
  decltype(auto) operator()(A&&... a) const {
    return box_->fn(std::forward<A>(a)...);
  }

 private:
  struct Box {
    std::uint32_t refs;
    F fn;
  };
  Box* box_;
};

}  // namespace Platform
