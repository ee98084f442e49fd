#pragma once
// The lazy cons list: empty, or a first element followed by a list. Every
// element and every tail is deferred (Platform::Lazy), so lists may be
// unbounded and are produced cell by cell as they are walked.
//
//   List<int> xs{1, 2, 3};               // a finite list
//   auto ys = fromRange(std::views::iota(0));   // unbounded, read on demand
//   auto zs = repeat(7);                 // one cell whose tail is itself
//
// Memory: one allocation per cell (the deferred cell holds the element handle
// and the rest). `repeat` is a single cell whose tail is the list itself,
// marked by a flag rather than by a reference to itself, so it holds no cycle
// of references and walks in constant memory even while its head is held.
// Every other list owns its cells through reference counts; a cell lives
// while a handle to it or to an earlier cell lives.
//
// Stack: a cell whose computation forces one earlier cell first (the cell of
// a map, zip or alignment forces the cell of its source) is declared with
// Lazy::deferAfter, so forcing a deep stack of such operations walks back
// iteratively. Releasing a long list goes through Lazy's release queue. Both
// use constant stack for any length.
//
// Threads: a list is immutable and its cells are Lazy cells, so any number
// of threads may walk, copy and drop one list at once; each cell is computed
// once, by the first thread that needs it, while the others wait for it.
// An iterator is a cursor of one thread.
#include <arraycore_export.h>

#include <array>
#include <concepts>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Platform {

template <class T>
class List;

namespace detail {

// The first cell of a list: empty, or an element and the rest of the list.
// The element handle and the one-word rest are the whole cell (16 + 24 bytes
// with the cell header): the cell of the empty list has an empty head, and
// the cell whose rest is the list itself (repeat) has a marked rest.
template <class T>
struct ListNode {
  Lazy<T> head;
  List<T> tail;
};

[[noreturn]] ARRAYCORE_API void raiseEmptyList(const char* operation);

template <class T>
class ConsRun;

}  // namespace detail

template <class T>
class List {
 public:
  using value_type = T;
  using Node = detail::ListNode<T>;

  // The empty list.
  List() noexcept = default;
  List(const List& o) noexcept : bits_(o.bits_) {
    if (bits_ > kMarked) detail::retainCell(cellAt());
  }
  List(List&& o) noexcept : bits_(std::exchange(o.bits_, 0)) {}
  // Both assignments let go of the old cells the way the destructor does.
  List& operator=(const List& o) noexcept {
    List t(o);
    std::swap(bits_, t.bits_);
    return *this;
  }
  List& operator=(List&& o) noexcept {
    List t(std::move(o));
    std::swap(bits_, t.bits_);
    return *this;
  }
  // (In this shape, with a test for a cell that frees as plain bytes, which
  // a list cell never does, GCC keeps a walking iterator in registers.)
  ~List() {
    if (bits_ > kMarked) detail::releaseWith<&detail::freeCell, &releaseOwned>(cellAt());
    bits_ = 0;
  }
  // A finite list of these values.
  List(std::initializer_list<T> xs) {
    List acc;
    for (auto it = xs.end(); it != xs.begin();) {
      --it;
      acc = cons(Lazy<T>::value(*it), std::move(acc));
    }
    *this = std::move(acc);
  }

  // x followed by xs.
  static List cons(Lazy<T> x, List xs) {
    Lazy<T> h = present(std::move(x));
    placeCons(detail::allocBlock<sizeof(NodeCell)>(), std::move(h), xs, &NodeCell::kOps);
    return xs;
  }
  static List cons(T x, List xs) { return cons(Lazy<T>::value(std::move(x)), std::move(xs)); }
  // The cell of x followed by xs, for closures that build a list's first cell.
  static Node makeNode(Lazy<T> x, List xs) { return Node{present(std::move(x)), std::move(xs)}; }

  // The unbounded list with x at every position: one cell whose tail is itself.
  static List repeat(Lazy<T> x) {
    List rest;
    rest.bits_ = kMarked;
    return List(Lazy<Node>::value(Node{present(std::move(x)), std::move(rest)}));
  }

  // A list computed on first use: f() gives its first cell (a Node) or a List.
  template <class F>
  static List lazily(F f) {
    return List(Lazy<Node>::defer([f = std::move(f)]() mutable -> Node { return toNode(f()); }));
  }
  // The same for an f that forces `pred` first. Forcing a long chain of such
  // lists takes constant stack.
  template <class P, class F>
  static List lazilyAfter(const Lazy<P>& pred, F f) {
    return List(Lazy<Node>::deferAfter(pred, [f = std::move(f)]() mutable -> Node { return toNode(f()); }));
  }
  template <class P, class F>
  static List lazilyAfter(const List<P>& pred, F f) {
    List l = lazily(std::move(f));
    detail::CellBase* p = pred.cellOf();
    if (p && p->state() < detail::CellBase::Value) {
      detail::retainCell(p);
      l.cellAt()->pred = p;
    }
    return l;
  }

  // Forces the first cell: true for the empty list.
  bool null() const { return cell() == nullptr; }
  // The first element, deferred / forced; the list must not be empty.
  const Lazy<T>& headLazy() const { return nonEmpty("head")->head; }
  decltype(auto) head() const { return nonEmpty("head")->head.get(); }
  // The list after the first element; the list must not be empty.
  List tail() const { return *restOf(nonEmpty("tail")); }

  // The first cell, forced; null for the empty list. Valid while this list lives.
  const Node* cell() const { return nodeOf(cellOf()); }
  // The list after this list's first cell `c`: c's tail, or this list itself
  // for a repeat cell. Valid while this list lives.
  const List* restOf(const Node* c) const noexcept { return c->tail.bits_ == kMarked ? this : &c->tail; }
  // The first cell when it is already evaluated and not the empty list's,
  // else null; forces nothing.
  const Node* evaluatedCell() const noexcept {
    const detail::Cell<Node>* c = cellOf();
    if (!c || !c->holdsValue()) return nullptr;
    const Node& n = c->value;
    return n.head.empty() ? nullptr : &n;
  }
  // A copy of the first cell (forces it), for a closure that gives this
  // list's cell as its own.
  Node forceNode() const {
    detail::Cell<Node>* c = cellOf();
    if (!c) return Node();
    if (!c->holdsValue()) detail::forcePending(c);
    // A repeat cell copied elsewhere keeps meaning "the rest is this list".
    return c->value;
  }
  // The deferred first cell, to declare as the predecessor of a dependent cell.
  Lazy<Node> node() const noexcept {
    Lazy<Node> l;
    if (detail::Cell<Node>* c = cellOf()) {
      detail::retainCell(c);
      l.cell_ = c;
      l.kind_ = Lazy<Node>::Kind::Celled;
    } else if (bits_ == kMarked) {
      l.kind_ = Lazy<Node>::Kind::Marked;
    }
    return l;
  }

  // An input range over the elements, forced as they are read. An iterator
  // holds the list it started from and borrows every later cell from it, so
  // stepping touches no reference count; it stays valid on its own (copied,
  // moved, or after the list it came from has gone), and keeps the cells it
  // has passed alive while it lives. It keeps the cell it stands on as a
  // plain pointer (never the address of its own parts), so a walk stays in
  // registers.
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(const List& start) : start_(start), at_(start_.cellOf()) {}
    decltype(auto) operator*() const { return current("head")->head.get(); }
    iterator& operator++() {
      const List& rest = current("tail")->tail;
      // A repeat cell's rest is the cell itself. The common case, a rest
      // with a cell, is tested first and alone, so a walk takes one branch
      // per step here.
      if (detail::Cell<Node>* next = rest.celledOf()) [[likely]] {
        at_ = next;
        node_ = nullptr;
      } else if (rest.bits_ != kMarked) {
        at_ = nullptr;
        node_ = nullptr;
      }
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) { return it.cell() == nullptr; }

   private:
    // The first cell of the rest, forced once and kept.
    const Node* cell() const {
      if (!node_) node_ = nodeOf(at_);
      return node_;
    }
    const Node* current(const char* op) const {
      const Node* n = cell();
      if (!n) detail::raiseEmptyList(op);
      return n;
    }

    List start_;
    detail::Cell<Node>* at_ = nullptr;    // the cell of the rest, kept alive by start_; null: the empty list
    mutable const Node* node_ = nullptr;  // its value, once forced
  };
  iterator begin() const { return iterator(*this); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  // Takes over the handle's cell.
  explicit List(Lazy<Node> n) noexcept {
    if (n.kind_ == Lazy<Node>::Kind::Celled) {
      bits_ = reinterpret_cast<std::uintptr_t>(n.cell_);
      n.kind_ = Lazy<Node>::Kind::Empty;
      n.cell_ = nullptr;
    } else if (n.kind_ == Lazy<Node>::Kind::Marked) {
      bits_ = kMarked;
    }
  }
  template <class>
  friend class List;
  friend class detail::ConsRun<T>;

  using NodeCell = detail::PlainCell<Node>;

  // Puts the evaluated cell of h in front of acc, built in place in `block`
  // (of sizeof(NodeCell) bytes, freed by `ops`); h is not empty.
  static void placeCons(void* block, Lazy<T>&& h, List& acc, const detail::CellOps* ops) noexcept {
    auto* c = ::new (block) NodeCell;
    ::new (static_cast<void*>(&c->value)) Node{std::move(h), std::move(acc)};
    c->setStateUnshared(detail::CellBase::Value);
    c->ops = ops;
    // acc was moved from: it holds nothing to let go of.
    acc.bits_ = reinterpret_cast<std::uintptr_t>(c);
  }

  // The handle of an evaluated element cell made in place.
  static Lazy<T> handleOf(detail::Cell<T>* e) noexcept {
    Lazy<T> h;
    h.cell_ = e;
    h.kind_ = Lazy<T>::Kind::Celled;
    return h;
  }

  // Takes apart c, whose last reference the caller held. The evaluated
  // cells that the list alone holds are taken apart here, one after another
  // in one loop, and their blocks freed together: no call through the
  // cell's table and no trip through the release queue per cell; the cells
  // of one run leave it with one count change. The first cell that is
  // shared ends the loop with its count dropped; one that is not evaluated
  // goes the general way. Out of line, so that a walk whose iterator drops
  // a shared list keeps its cursor in registers.
  [[gnu::noinline]] static void releaseOwned(detail::CellBase* b) noexcept {
    using Run = detail::ConsRun<T>;
    auto* c = static_cast<detail::Cell<Node>*>(b);
    constexpr std::size_t kBatch = 32;
    void* dead[kBatch];
    std::size_t n = 0;
    std::size_t bytes = 0;
    auto dies = [&](void* block, std::size_t size) {
      dead[n++] = block;
      bytes += size;
      if (n == kBatch) {
        detail::freeCells(dead, n, bytes);
        n = 0;
        bytes = 0;
      }
    };
    // The run of the cells counted in `left`, and its block's address range:
    // a cell or element cell inside it belongs to it (a run's cells lie
    // together, in list order), so its table is not read.
    typename Run::Head* run = nullptr;
    std::uintptr_t runAt = 0, runBytes = 0;
    std::uint32_t left = 0;
    auto inRun = [&](const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p) - runAt < runBytes; };
    auto enter = [&](typename Run::Head* r) noexcept {
      if (run && Run::leave(run, left)) dies(run, run->bytes);
      run = r;
      runAt = reinterpret_cast<std::uintptr_t>(r);
      runBytes = r->bytes;
      left = 0;
    };
    for (;;) {
      if (c->state(std::memory_order_relaxed) != detail::CellBase::Value) [[unlikely]] {
        detail::destroyCell(c);
        break;
      }
      Node& node = c->value;
      List& rest = node.tail;
      detail::Cell<Node>* next = rest.cellOf();
      rest.bits_ = 0;
      std::size_t size = 0;  // the block to free, for a cell outside a run
      if (inRun(c)) {
        ++left;
      } else {
        size = c->ops->blockBytes;
        if (size & Run::kInRun) {
          enter(Run::runOf(c, size));
          ++left;
        }
      }
      if constexpr (Run::kCanEmbed) {
        // An element cell of a run that only this cell holds dies here too.
        Lazy<T>& h = node.head;
        if (h.kind_ == Lazy<T>::Kind::Celled) {
          detail::CellBase* e = h.cell_;
          const bool ours = inRun(e);
          if (ours || (e->ops->blockBytes & Run::kElemInRun)) {
            h.kind_ = Lazy<T>::Kind::Empty;
            if (detail::dropRef(e)) {
              static_cast<detail::Cell<T>*>(e)->value.~T();
              if (ours) {
                ++left;
              } else {
                typename Run::Head* r = Run::elemRunOf(e, e->ops->blockBytes);
                if (Run::leave(r, 1)) dies(r, r->bytes);
              }
            }
          }
        }
      }
      node.~Node();
      if (size != 0 && !(size & Run::kInRun)) dies(c, size);
      if (!next || !detail::dropRef(next)) break;
      c = next;
    }
    if (run && Run::leave(run, left)) dies(run, run->bytes);
    if (n > 0) detail::freeCells(dead, n, bytes);
  }

  // An element handle for a cell: an empty one would mark the cell as the
  // empty list's, so it becomes one that raises as an empty handle does.
  static Lazy<T> present(Lazy<T> x) {
    if (!x.empty()) return x;
    return Lazy<T>::defer([]() -> T { detail::raiseEmptyLazy(); });
  }

  // The first cell, or null when the list holds none (the empty list, or
  // the marked rest of a repeat cell).
  detail::Cell<Node>* cellOf() const noexcept { return bits_ > kMarked ? cellAt() : nullptr; }
  // The same, telling the compiler that a list with a cell never holds a
  // null one, so a walk that came through here tests no null cell next.
  detail::Cell<Node>* celledOf() const noexcept {
    if (bits_ <= kMarked) return nullptr;
    detail::Cell<Node>* c = cellAt();
    if (c == nullptr) __builtin_unreachable();
    return c;
  }
  detail::Cell<Node>* cellAt() const noexcept { return reinterpret_cast<detail::Cell<Node>*>(bits_); }
  // The forced value of a list's cell; null for the empty list (no cell, or
  // the cell of the empty list).
  static const Node* nodeOf(detail::Cell<Node>* c) {
    if (!c) return nullptr;
    // Unlikely, so that a walk over evaluated cells takes no branch here.
    if (!c->holdsValue()) [[unlikely]]
      detail::forcePending(c);
    const Node& n = c->value;
    return n.head.empty() ? nullptr : &n;
  }

  static Node toNode(Node n) { return n; }
  static Node toNode(const List& l) { return l.forceNode(); }

  const Node* nonEmpty(const char* op) const {
    const Node* c = cell();
    if (!c) detail::raiseEmptyList(op);
    return c;
  }

  // One word: 0 for the empty list, kMarked for the rest of a repeat cell
  // (the list itself), else the address of the first cell, counted. Cells
  // are at least 8-aligned, so no cell sits at kMarked.
  static constexpr std::uintptr_t kMarked = 1;
  std::uintptr_t bits_ = 0;
};

// The kind of lists.
struct ListK {
  template <class A>
  using Apply = List<A>;
};

// The unbounded list with x at every position, in constant memory.
template <class T>
List<T> repeat(Lazy<T> x) {
  return List<T>::repeat(std::move(x));
}
template <class T>
List<T> repeat(const T& x) {
  return List<T>::repeat(Lazy<T>::value(x));
}

namespace detail {

// A lazy list over a forward view kept alive by the cells.
template <class T, class V, class It>
List<T> listFromView(const std::shared_ptr<V>& view, It it) {
  return List<T>::lazily([view = view, it]() -> typename List<T>::Node {
    if (it == std::ranges::end(*view)) return {};
    Lazy<T> x = Lazy<T>::value(T(*it));
    return List<T>::makeNode(std::move(x), listFromView<T>(view, std::ranges::next(it)));
  });
}

}  // namespace detail

// The closures below capture their reference parameters with initialisers
// (xs = xs): a plain capture of a const reference makes a const member, which
// every later move of the closure copies, at a count change each.

namespace detail {

// At most this many positions of a map or zip are made at once when the
// inputs' cells there are already evaluated.
inline constexpr int kZipRun = 32;

// One input of a run-ahead: its first cell, forced, and the cells after it
// that are already evaluated, up to kZipRun.
template <class A>
struct RunInput {
  RunInput(const List<A>& xs, const ListNode<A>* c) : head(c), at(xs.restOf(c)) {}
  const ListNode<A>* head;
  const List<A>* at;  // the rest after the cells taken
  const ListNode<A>* cells[kZipRun];
};

// How many positions after the inputs' first cells are evaluated in every
// input (up to kZipRun); their cells are taken. The cursors are plain
// locals, so the loop keeps them in registers.
template <class A>
int peekRun(RunInput<A>& x) {
  const List<A>* xa = x.at;
  int n = 0;
  while (n < kZipRun) {
    const ListNode<A>* c = xa->evaluatedCell();
    if (!c) break;
    x.cells[n++] = c;
    xa = xa->restOf(c);
  }
  x.at = xa;
  return n;
}
template <class A, class B>
int peekRun(RunInput<A>& x, RunInput<B>& y) {
  const List<A>* xa = x.at;
  const List<B>* ya = y.at;
  int n = 0;
  while (n < kZipRun) {
    const ListNode<A>* c = xa->evaluatedCell();
    if (!c) break;
    const ListNode<B>* d = ya->evaluatedCell();
    if (!d) break;
    x.cells[n] = c;
    y.cells[n] = d;
    ++n;
    xa = xa->restOf(c);
    ya = ya->restOf(d);
  }
  x.at = xa;
  y.at = ya;
  return n;
}

// Up to kZipRun evaluated cons cells made together, as one run of the
// deferred-value layer: the run's count, then the cells in list order. A
// run whose elements are made now and do not fit a handle ("wide") keeps
// each position's element cell right after its list cell. The cells are
// built from the back.
template <class T>
class ConsRun {
  using L = List<T>;
  using Node = ListNode<T>;
  static constexpr std::size_t kCellBytes = sizeof(typename L::NodeCell);
  static constexpr std::size_t kElemBytes = sizeof(PlainCell<T>);

 public:
  // A table's blockBytes for a cell in a run: what it is (a list cell is
  // in a run; an element cell is marked apart) and its offset.
  static constexpr std::size_t kInRun = detail::kInRun;
  static constexpr std::size_t kElemInRun = kInRun >> 1;
  static constexpr std::size_t kWide = kInRun >> 2;
  // Elements that a handle holds by value need no cell of their own; large
  // ones keep cells of their own, so a run's block stays small, and so do
  // ones aligned wider than a list cell.
  static constexpr bool kCanEmbed =
      !storedInline<T> && sizeof(T) <= 256 && alignof(PlainCell<T>) <= alignof(typename L::NodeCell);

  using Head = RunHead;
  static constexpr std::size_t strideOf(std::size_t tag) noexcept {
    return kCellBytes + ((tag & kWide) ? kElemBytes : 0);
  }
  // The run of a list cell / an element cell whose table's blockBytes is `tag`.
  static Head* runOf(CellBase* c, std::size_t tag) noexcept { return detail::runOf(c, tag); }
  static Head* elemRunOf(CellBase* e, std::size_t tag) noexcept { return detail::runOf(e, tag); }
  static bool leave(Head* r, std::uint32_t k) noexcept { return leaveRun(r, k); }

  // Puts the positions whose element handles cells[0][i], cells[1][i], ...
  // are given (i < n) in front of `acc`, as the list of mk(heads...), built
  // in one block from the back. When mk can make an element in place and
  // the element does not fit a handle, the element is made in its cell
  // right after its list cell. The list being built is a local of its own
  // and the counts plain locals, so the loop keeps them in registers.
  template <class Mk, class... A>
  static void build(const Mk& mk, L& acc, std::size_t n, const ListNode<A>* const*... cells) {
    constexpr bool kEmbeds = kCanEmbed && requires(void* p, const Lazy<A>&... x) {
      { mk.emplace(p, x...) } -> std::same_as<bool>;
    };
    constexpr std::size_t stride = strideOf(kEmbeds ? kWide : 0);
    Head* run = newRun(static_cast<std::uint32_t>(n * (kEmbeds ? 2 : 1)), sizeof(Head) + n * stride);
    unsigned char* const base = reinterpret_cast<unsigned char*>(run + 1);
    L built = std::move(acc);
    std::uint32_t unused = 0;  // element places left empty
    std::size_t place = n;
    try {
      while (place-- > 0) {
        unsigned char* at = base + place * stride;
        // Ask for the place written four places on: a block just taken is
        // often out of cache.
        if (place >= 4) __builtin_prefetch(at - 4 * stride, 1);
        if constexpr (kEmbeds) {
          auto* e = ::new (at + kCellBytes) PlainCell<T>;
          if (mk.emplace(static_cast<void*>(&e->value), cells[place]->head...)) {
            e->setStateUnshared(CellBase::Value);
            e->ops = &kElemOps[place];
            L::placeCons(at, L::handleOf(e), built, &kWideOps[place]);
            continue;
          }
        }
        L::placeCons(at, L::present(mk(cells[place]->head...)), built, kEmbeds ? &kWideOps[place] : &kOps[place]);
        if constexpr (kEmbeds) ++unused;
      }
    } catch (...) {
      // The cells built so far go with `built`; the others leave now.
      const auto pending = static_cast<std::uint32_t>((place + 1) * (kEmbeds ? 2 : 1)) + unused;
      if (leave(run, pending)) freeRun(run);
      throw;
    }
    if (unused > 0 && leave(run, unused)) freeRun(run);
    acc = std::move(built);
  }

 private:
  // A cell of a run that dies the general way (a handle other than its
  // list let it go last).
  static void destroyInRun(CellBase* b) noexcept {
    auto* c = static_cast<Cell<Node>*>(b);
    Head* r = runOf(c, c->ops->blockBytes);
    c->value.~Node();
    if (leave(r, 1)) freeRun(r);
  }
  static void destroyElemInRun(CellBase* b) noexcept {
    auto* e = static_cast<Cell<T>*>(b);
    Head* r = elemRunOf(e, e->ops->blockBytes);
    e->value.~T();
    if (leave(r, 1)) freeRun(r);
  }
  // Tables for the cells at each place; `skip` bytes into the place.
  template <std::size_t Tag, auto Destroy, std::size_t Skip, std::size_t... I>
  static constexpr std::array<CellOps, sizeof...(I)> opsFor(std::index_sequence<I...>) {
    return {CellOps{nullptr, nullptr, Destroy, 0, Tag | (sizeof(Head) + I * strideOf(Tag) + Skip)}...};
  }
  using Places = std::make_index_sequence<kZipRun>;
  static constexpr auto kOps = opsFor<kInRun, &destroyInRun, 0>(Places());
  static constexpr auto kWideOps = opsFor<kInRun | kWide, &destroyInRun, 0>(Places());
  static constexpr auto kElemOps = opsFor<kElemInRun | kWide, &destroyElemInRun, kCellBytes>(Places());
};

// The result cell of the first position of the inputs, whose first cells
// are forced, followed by the positions where every input's cell is already
// evaluated (up to kZipRun), as evaluated result cells, then rest(...) of
// the inputs' rests. Making those cells forces nothing and runs no user code
// (mk only wraps, pairs or defers the element handles), and saves a deferred
// cell and its count changes per position.
template <class U, class Mk, class Rest, class... A>
typename List<U>::Node runAhead(const Mk& mk, const Rest& rest, RunInput<A>&&... in) {
  const int n = peekRun(in...);
  List<U> r = rest(*in.at...);
  if (n > 0) ConsRun<U>::build(mk, r, static_cast<std::size_t>(n), in.cells...);
  return List<U>::makeNode(mk(in.head->head...), std::move(r));
}

// The list of mk(x) for the element handle at each position of xs.
template <class U, class Mk, class A>
List<U> mapCells(const Mk& mk, const List<A>& xs) {
  return List<U>::lazilyAfter(xs, [mk = mk, xs = xs]() -> typename List<U>::Node {
    const auto* c = xs.cell();
    if (!c) return {};
    return runAhead<U>(mk, [&mk](const List<A>& r) { return mapCells<U>(mk, r); }, RunInput<A>(xs, c));
  });
}

template <class U, class G>
struct DeferCallOf {
  Shared<G> g;
  template <class... X>
  Lazy<U> operator()(const X&... x) const {
    return Platform::deferCall<U>(g, x...);
  }
};

}  // namespace detail

// g applied to every element as a list of U, each application deferred until
// its element is used and all of them sharing the one copy of g. For
// containers built of lists, which map their parts with the same g.
template <class U, class G, class T>
List<U> mapShared(const Shared<G>& g, const List<T>& xs) {
  return detail::mapCells<U>(detail::DeferCallOf<U, G>{g}, xs);
}

// mapShared with positions: g receives i, i + 1, ... (wrapping) and the
// elements.
template <class U, class G, class T>
List<U> imapFrom(const Shared<G>& g, Int i, const List<T>& xs) {
  return List<U>::lazilyAfter(xs, [g = g, i, xs = xs]() -> typename List<U>::Node {
    const auto* c = xs.cell();
    if (!c) return {};
    return List<U>::makeNode(Platform::deferCall<U>(g, i, c->head), imapFrom<U>(g, wrapAdd(i, 1), *xs.restOf(c)));
  });
}

namespace detail {

// The list of mk(x, y) for the element handles at each common position.
template <class U, class Mk, class A, class B>
List<U> zipCells(const Mk& mk, const List<A>& xs, const List<B>& ys) {
  return List<U>::lazilyAfter(xs, [mk = mk, xs = xs, ys = ys]() -> typename List<U>::Node {
    const auto* c = xs.cell();
    if (!c) return {};
    const auto* d = ys.cell();
    if (!d) return {};
    return runAhead<U>(mk, [&mk](const List<A>& xr, const List<B>& yr) { return zipCells<U>(mk, xr, yr); },
                       RunInput<A>(xs, c), RunInput<B>(ys, d));
  });
}

template <class U, class G, class A, class B>
List<U> zipWithShared(const Shared<G>& g, const List<A>& xs, const List<B>& ys) {
  return zipCells<U>(DeferCallOf<U, G>{g}, xs, ys);
}

// The pair of two element handles: made now when both are evaluated (a
// small pair then lives in the handle), else deferred, forcing x, then y.
struct PairOf {
  template <class A, class B>
  Lazy<std::pair<A, B>> operator()(const Lazy<A>& x, const Lazy<B>& y) const {
    using P = std::pair<A, B>;
    const A* a = x.evaluated();
    const B* b = y.evaluated();
    if (a && b) return Lazy<P>::value(P(*a, *b));
    return Lazy<P>::deferAfter(x, [x = x, y = y]() -> P {
      decltype(auto) a = x.get();
      return P(a, y.get());
    });
  }
  // The pair made at `at` when both are evaluated; false: not made.
  template <class A, class B>
  bool emplace(void* at, const Lazy<A>& x, const Lazy<B>& y) const {
    const A* a = x.evaluated();
    const B* b = y.evaluated();
    if (!a || !b) return false;
    ::new (at) std::pair<A, B>(*a, *b);
    return true;
  }
};

// The bytes of a cons cell of an evaluated list of T.
template <class T>
inline constexpr std::size_t consCellBytes = sizeof(PlainCell<ListNode<T>>);

}  // namespace detail

// The list of the range's elements. A forward view (possibly unbounded) is
// read element by element as the list is walked, and is kept alive by the
// list; a container or a single-pass range is read at once.
template <std::ranges::input_range R>
auto fromRange(R&& r) {
  using T = std::ranges::range_value_t<R>;
  using V = std::remove_cvref_t<R>;
  if constexpr (std::ranges::view<V> && std::ranges::forward_range<V>) {
    auto view = std::make_shared<V>(std::forward<R>(r));
    return detail::listFromView<T>(view, std::ranges::begin(*view));
  } else {
    std::vector<T> items;
    for (auto&& x : r) items.push_back(T(x));
    List<T> acc;
    for (auto it = items.rbegin(); it != items.rend(); ++it) acc = List<T>::cons(Lazy<T>::value(std::move(*it)), std::move(acc));
    return acc;
  }
}

namespace detail {
template <class X>
struct IsListT : std::false_type {};
template <class T>
struct IsListT<List<T>> : std::true_type {};
}  // namespace detail

// The list itself, or the list of any other input range (as fromRange).
template <class R>
auto asList(const R& r) {
  if constexpr (detail::IsListT<R>::value)
    return r;
  else
    return fromRange(r);
}

// f applied to every element, each application deferred until its element is
// used. f goes through the call adapter and is shared by all cells.
template <class G, class T>
auto map(const G& g, const List<T>& xs) {
  using U = CallValue<G, const Lazy<T>&>;
  return mapShared<U>(Shared<G>(g), xs);
}

// f applied to every element and its position (counted from 0), deferred.
template <class G, class T>
auto imap(const G& g, const List<T>& xs) {
  using U = CallValue<G, const Int&, const Lazy<T>&>;
  return imapFrom<U>(Shared<G>(g), 0, xs);
}

// f x y for the elements at each common position, up to the end of the
// shorter list; xs's cell is examined first, ys's only when xs has one.
template <class G, class A, class B>
auto zipWith(const G& g, const List<A>& xs, const List<B>& ys) {
  using U = CallValue<G, const Lazy<A>&, const Lazy<B>&>;
  return detail::zipWithShared<U>(Shared<G>(g), xs, ys);
}

// The pairs of the elements at each common position (as zipWith).
template <class A, class B>
List<std::pair<A, B>> zip(const List<A>& xs, const List<B>& ys) {
  return detail::zipCells<std::pair<A, B>>(detail::PairOf{}, xs, ys);
}

// The first n elements (none when n <= 0, without examining xs).
template <class T>
List<T> take(Int n, const List<T>& xs) {
  if (n <= 0) return List<T>();
  return List<T>::lazilyAfter(xs, [n, xs = xs]() -> typename List<T>::Node {
    const auto* c = xs.cell();
    if (!c) return {};
    return List<T>::makeNode(c->head, Platform::take(n - 1, *xs.restOf(c)));
  });
}

// The number of elements; walks the whole spine (not the elements).
template <class T>
Int length(const List<T>& xs) {
  Int n = 0;
  for (auto it = xs.begin(); it != std::default_sentinel; ++it) n = wrapAdd(n, 1);
  return n;
}

// The elements, all forced, front first; the list must be finite.
template <class T>
std::vector<T> toVector(const List<T>& xs) {
  std::vector<T> out;
  for (const List<T>* at = &xs; const auto* c = at->cell(); at = at->restOf(c)) out.push_back(c->head.get());
  return out;
}

// Equal lengths and equal elements, compared front first; stops at the
// first difference.
template <class T>
bool operator==(const List<T>& xs, const List<T>& ys) {
  const List<T>*a = &xs, *b = &ys;
  for (;;) {
    const auto* c = a->cell();
    const auto* d = b->cell();
    if (!c || !d) return !c == !d;
    if (!(c->head.get() == d->head.get())) return false;
    a = a->restOf(c);
    b = b->restOf(d);
  }
}

}  // namespace Platform

namespace Data::Functor {
template <class T>
struct KindOf<Platform::List<T>> {
  using type = Platform::ListK;
};
template <>
struct Functor<Platform::ListK> {
  template <class G, class T>
  static auto fmap(const G& g, const Platform::List<T>& xs) {
    return Platform::map(g, xs);
  }
};
}  // namespace Data::Functor

namespace Data::Functor::WithIndex {
template <>
struct FunctorWithIndex<Platform::ListK> {
  using Index = Platform::Int;
  template <class G, class T>
  static auto imap(const G& g, const Platform::List<T>& xs) {
    return Platform::imap(g, xs);
  }
};
}  // namespace Data::Functor::WithIndex
