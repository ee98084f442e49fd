#pragma once
// The lazy cons list: empty, or a first element followed by a list. Every
// element and every tail is deferred (Platform::Lazy), so lists may be
// unbounded and are produced cell by cell as they are walked.
//
//   List<int> xs{1, 2, 3};               // a finite list
//   auto ys = fromRange(std::views::iota(0));   // unbounded, read on demand
//   auto zs = repeat(7);                 // one cell whose tail is itself
//
// Memory: one cell per position (the deferred cell holds the element handle
// and the rest), a block of its own, except that a map, zip or alignment
// makes the positions its evaluated inputs allow in runs of cells that share
// one block (ListRun.hpp). `repeat` is a single cell whose tail is the list itself,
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

#include <cassert>
#include <concepts>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>

#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Platform {

template <class T>
class List;

// Whether the list runs of a map, zip or alignment keep an element of T that
// they make at once in the list cell itself, right after the cell's rest,
// rather than in an element cell of its own: for a value of two one-word
// handles (a These of numbers), which a position then takes 48 bytes for
// instead of 64. Such an element gets a cell only when a caller asks for
// its handle (ListNode::headRef). A type says so by specialising this.
template <class T>
struct HeldInListCell : std::false_type {};

namespace detail {

// The first cell of a list: empty, or an element and the rest of the list,
// in two words (32 bytes with the cell header, a std::forward_list node's
// size): the element handle's payload (its cell, or a small value itself),
// and the rest, whose low bits also hold the element handle's kind (cells
// are 8-aligned). The cell of the empty list holds no element; the cell
// whose rest is the list itself (repeat) has a marked rest.
template <class T>
class ListNode;

// A node of a list run may instead hold its element in its cell, after the
// rest (HeldInListCell): its payload word then has its low bit set, and the
// rest of it is the element's cell once a caller has asked for one (made
// then, once, and held by the node).
//
// A node's element as a handle that borrows the node's reference: no count
// changes. Valid while the node lives; a copy of lazy() is an ordinary handle.
template <class T>
class BorrowedHead {
 public:
  BorrowedHead(const BorrowedHead&) = delete;
  BorrowedHead& operator=(const BorrowedHead&) = delete;
  ~BorrowedHead();
  const Lazy<T>& lazy() const noexcept { return handle_; }

 private:
  friend class ListNode<T>;
  BorrowedHead(std::uintptr_t payload, std::uintptr_t kind) noexcept;
  Lazy<T> handle_;
};

[[noreturn]] ARRAYCORE_API void raiseEmptyList(const char* operation);

template <class T>
class ConsRun;

// Whether p is at `at`, as a branch from which the compiler learns nothing:
// code that goes on with `at` when it is then keeps the address worked out,
// and does not take p's register for it, so that it waits for no load of p.
// A compare and a jump, never a select.
[[gnu::always_inline]] inline bool sameAddress(const void* p, std::uintptr_t at) noexcept {
  asm goto("cmp %1, %0\n\tjne %l[differ]" : : "r"(p), "r"(at) : "cc" : differ);
  return true;
differ:
  return false;
}

}  // namespace detail

template <class T>
class List {
 public:
  using value_type = T;
  using Node = detail::ListNode<T>;

  // The empty list.
  List() noexcept = default;
  // A copy or a move of a node's rest leaves the node's element kind out
  // of the new list and in the node.
  List(const List& o) noexcept : bits_(o.bits_ & ~kHeadBits) {
    if (bits_ & kCellBits) detail::retainCell(cellAt());
  }
  List(List&& o) noexcept : bits_(o.bits_ & ~kHeadBits) { o.bits_ &= kHeadBits; }
  // Both assignments let go of the old cells the way the destructor does.
  List& operator=(const List& o) noexcept {
    List t(o);
    exchangeRest(t);
    return *this;
  }
  List& operator=(List&& o) noexcept {
    List t(std::move(o));
    exchangeRest(t);
    return *this;
  }
  // (In this shape, with a test for a cell that frees as plain bytes, which
  // a list cell never does, GCC keeps a walking iterator in registers.)
  ~List() {
    if (bits_ & kCellBits) detail::releaseWith<&detail::freeCell, &releaseOwned>(cellAt());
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
  static Node makeNode(Lazy<T> x, List xs) { return Node(present(std::move(x)), std::move(xs)); }

  // The unbounded list with x at every position: one cell whose tail is itself.
  static List repeat(Lazy<T> x) {
    List rest;
    rest.bits_ = kMarked;
    return List(Lazy<Node>::value(Node(present(std::move(x)), std::move(rest))));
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
  Lazy<T> headLazy() const { return nonEmpty("head")->head(); }
  decltype(auto) head() const { return nonEmpty("head")->get(); }
  // The list after the first element; the list must not be empty.
  List tail() const { return *restOf(nonEmpty("tail")); }

  // The first cell, forced; null for the empty list. Valid while this list lives.
  const Node* cell() const { return nodeOf(cellOf()); }
  // The list after this list's first cell `c`: c's tail, or this list itself
  // for a repeat cell. Valid while this list lives.
  const List* restOf(const Node* c) const noexcept { return (c->tail.bits_ & kMarked) ? this : &c->tail; }
  // The first cell when it is already evaluated and not the empty list's,
  // else null; forces nothing.
  const Node* evaluatedCell() const noexcept {
    const detail::Cell<Node>* c = cellOf();
    if (!c || !c->holdsValue()) return nullptr;
    const Node& n = c->value;
    return n.hasHead() ? &n : nullptr;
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
      l.h_.setCell(c);
    } else if (bits_ & kMarked) {
      l.h_.setMarked();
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
    decltype(auto) operator*() const { return current("head")->get(); }
    iterator& operator++() {
      const List& rest = current("tail")->tail;
      // Cells made together lie a fixed step apart (a run's places, or
      // blocks taken one after another): when the rest is the plain address
      // one step on, the walk goes on with that address worked out, so that
      // reading the next cell does not wait for the load of the rest. That
      // case is tested first and alone, so a walk takes one branch per step
      // here: a word equal to that address is a cell's address with no bits
      // beside it, or, were the address worked out 0, the end, which at_ of
      // 0 is too. (A rest that also holds its element's kind is one whose
      // element is mostly forced by a call, which the walk waits for
      // anyway: it is taken as loaded.)
      const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(at_) + step_;
      if (detail::sameAddress(reinterpret_cast<const void*>(rest.bits_), ahead)) [[likely]] {
        at_ = reinterpret_cast<detail::Cell<Node>*>(ahead);
        node_ = nullptr;
      } else if (detail::Cell<Node>* next = rest.celledOf()) {
        step_ = reinterpret_cast<std::uintptr_t>(next) - reinterpret_cast<std::uintptr_t>(at_);
        at_ = next;
        node_ = nullptr;
      } else if (!(rest.bits_ & kMarked)) {
        // A repeat cell's rest is the cell itself: the walk stays.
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
    std::uintptr_t step_ = sizeof(NodeCell);  // from the last cell to at_ (a guess at the next step)
  };
  iterator begin() const { return iterator(*this); }
  std::default_sentinel_t end() const noexcept { return {}; }

 private:
  // Takes over the handle's cell.
  explicit List(Lazy<Node> n) noexcept {
    if (n.h_.celled()) {
      bits_ = reinterpret_cast<std::uintptr_t>(n.h_.cell());
      n.h_.setEmpty();
    } else if (n.h_.marked()) {
      bits_ = kMarked;
    }
  }
  template <class>
  friend class List;
  friend class detail::ConsRun<T>;
  friend class detail::ListNode<T>;
  friend class detail::BorrowedHead<T>;

  using NodeCell = detail::PlainCell<Node>;

  // Puts the evaluated cell of h in front of acc, built in place in `block`
  // (of sizeof(NodeCell) bytes, freed by `ops`); h is not empty, acc a list
  // of its own (not a node's rest).
  static void placeCons(void* block, Lazy<T>&& h, List& acc, const detail::CellOps* ops) noexcept {
    auto* c = ::new (block) NodeCell(detail::CellBase::Value, ops);
    ::new (static_cast<void*>(&c->value)) Node(std::move(h), std::move(acc), typename Node::PlainRest{});
    // acc was moved from: it holds nothing to let go of.
    acc.bits_ = reinterpret_cast<std::uintptr_t>(c);
  }

  // The same for a node that holds its element in its cell, the element
  // already constructed at the node's inCellAt() in `block`.
  static void placeInCell(void* block, List& acc, const detail::CellOps* ops) noexcept {
    static_assert(!detail::storedInline<T> && alignof(T) <= alignof(NodeCell) && sizeof(T) % alignof(NodeCell) == 0);
    auto* c = ::new (block) NodeCell(detail::CellBase::Value, ops);
    ::new (static_cast<void*>(&c->value)) Node(std::move(acc), typename Node::InCell{});
    acc.bits_ = reinterpret_cast<std::uintptr_t>(c);
  }

  // The handle of an evaluated element cell made in place.
  static Lazy<T> handleOf(detail::Cell<T>* e) noexcept {
    Lazy<T> h;
    h.h_.setCell(e);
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
  //
  // Inside a run the next cell of the list is the run's next place, always
  // evaluated: an inner loop goes from place to place while each is held by
  // its predecessor alone, reading each cell's count, element kind and rest.
  // Flattened, so that an element's destructor is inlined into that loop.
  [[gnu::noinline, gnu::flatten]] static void releaseOwned(detail::CellBase* b) noexcept {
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
    std::uintptr_t runAt = 0, runBytes = 0, stride = 0;
    std::uint32_t left = 0;
    auto inRun = [&](const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p) - runAt < runBytes; };
    auto enter = [&](typename Run::Head* r, std::size_t tag) noexcept {
      if (run && Run::leave(run, left)) dies(run, run->bytes);
      run = r;
      runAt = reinterpret_cast<std::uintptr_t>(r);
      runBytes = r->bytes;
      stride = Run::strideOf(tag);
      left = 0;
    };
    // Lets go of a dead cell's element: one of the run being taken apart
    // counts in `left`, one of another run leaves that run; a deferred
    // cell of a bulk operation's run leaves it with the others of its run
    // that die here (`heads`); any other goes the general way. The node
    // is not written (one outside a run is marked empty before its
    // destructor runs), so a wide run's cells are only read as they are
    // taken apart.
    detail::RunDrops heads;
    auto dropHead = [&](Node& node) noexcept {
      if constexpr (Node::kInCell) {
        if (node.dropIfInCell()) return;
      }
      detail::Cell<T>* e = node.elemCell();
      if (!e) return;
      if constexpr (Run::kCanEmbed) {
        if (inRun(e)) {
          if (detail::dropRef(e)) {
            e->value.~T();
            ++left;
          }
          return;
        }
        if (e->ops->blockBytes & Run::kElemInRun) {
          if (detail::dropRef(e)) {
            e->value.~T();
            typename Run::Head* r = Run::elemRunOf(e, e->ops->blockBytes);
            if (Run::leave(r, 1)) dies(r, r->bytes);
          }
          return;
        }
      }
      node.ownedHead().dropInto(heads);
    };
    for (;;) {
      if (c->state(std::memory_order_relaxed) != detail::CellBase::Value) [[unlikely]] {
        detail::destroyCell(c);
        break;
      }
      detail::Cell<Node>* next;
      std::size_t size = 0;  // the block to free, for a cell outside a run
      if (!inRun(c)) {
        size = c->ops->blockBytes;
        if (size & Run::kInRun) {
          enter(Run::runOf(c, size), size);
          size = 0;
        }
      }
      if (size == 0) {
        // c and the run's later places, each of which its predecessor alone
        // holds: a run's cells are evaluated and follow each other in it.
        // With its element let go and its rest taken, a cell's node holds
        // nothing left to destroy.
        for (;;) {
          ++left;
          Node& node = c->value;
          // The rest masked plainly: an element cell's kind is in the word.
          next = node.tail.cellAt();
          // The next place is the cell one stride on: the loop goes on with
          // that address, worked out, once the rest is seen to name it, so
          // that a step does not wait for the load of the rest.
          auto* ahead = reinterpret_cast<detail::Cell<Node>*>(reinterpret_cast<std::uintptr_t>(c) + stride);
          dropHead(node);
          if (!detail::sameAddress(next, reinterpret_cast<std::uintptr_t>(ahead))) [[unlikely]]
            break;
          if (!inRun(ahead) || ahead->refs.load(std::memory_order_acquire) != 1) {
            next = ahead;
            break;
          }
          c = ahead;
        }
      } else {
        Node& node = c->value;
        next = node.tail.cellAt();
        dropHead(node);
        node.tail.bits_ = kHeadNone;
        node.~Node();
        dies(c, size);
      }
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
  detail::Cell<Node>* cellOf() const noexcept { return walkTo(); }
  // The same, telling the compiler that a list with a cell never holds a
  // null one, so a walk that came through here tests no null cell next.
  detail::Cell<Node>* celledOf() const noexcept {
    if (!(bits_ & kCellBits)) return nullptr;
    detail::Cell<Node>* c = walkTo();
    if (c == nullptr) __builtin_unreachable();
    return c;
  }
  detail::Cell<Node>* cellAt() const noexcept { return reinterpret_cast<detail::Cell<Node>*>(bits_ & kCellBits); }
  // cellAt for a walk: a word without kind bits is the address itself, and
  // the mask is taken on a branch of its own, kept opaque so that the
  // compiler does not fold it back into every read; so a walk's next load
  // waits on the load of the word alone.
  detail::Cell<Node>* walkTo() const noexcept {
    std::uintptr_t w = bits_;
    if (w & ~kCellBits) [[unlikely]] {
      w &= kCellBits;
      asm("" : "+r"(w));
    }
    return reinterpret_cast<detail::Cell<Node>*>(w);
  }
  // The forced value of a list's cell; null for the empty list (no cell, or
  // the cell of the empty list).
  static const Node* nodeOf(detail::Cell<Node>* c) {
    if (!c) return nullptr;
    // Unlikely, so that a walk over evaluated cells takes no branch here.
    if (!c->holdsValue()) [[unlikely]]
      detail::forcePending(c);
    const Node& n = c->value;
    return n.hasHead() ? &n : nullptr;
  }

  static Node toNode(Node n) { return n; }
  static Node toNode(const List& l) { return l.forceNode(); }

  const Node* nonEmpty(const char* op) const {
    const Node* c = cell();
    if (!c) detail::raiseEmptyList(op);
    return c;
  }

  // Exchanges the rests of this list and t (a list of its own), leaving
  // a node's element kind in place.
  void exchangeRest(List& t) noexcept {
    const std::uintptr_t old = bits_;
    bits_ = (t.bits_ & ~kHeadBits) | (old & kHeadBits);
    t.bits_ = old & ~kHeadBits;
  }

  // The element word of a node: h's payload, taken from h (left empty),
  // and its kind as a node's rest holds it (none for an empty handle).
  static std::uintptr_t takePayload(Lazy<T>& h, std::uintptr_t& kind) noexcept {
    kind = h.h_.inlined() ? kHeadInline : h.h_.celled() ? kHeadCelled : kHeadNone;
    const std::uintptr_t p = kind != kHeadNone ? h.h_.payload() : 0;
    h.h_.setEmpty();
    return p;
  }
  // Makes h show a node's element without owning it, and forget it again.
  static void lend(Lazy<T>& h, std::uintptr_t payload, std::uintptr_t kind) noexcept {
    h.h_.setPayload(payload, kind == kHeadInline   ? Lazy<T>::Kind::Inline
                             : kind == kHeadCelled ? Lazy<T>::Kind::Celled
                                                   : Lazy<T>::Kind::Empty);
  }
  static void unlend(Lazy<T>& h) noexcept { h.h_.setEmpty(); }

  // One word: 0 for the empty list, kMarked for the rest of a repeat cell
  // (the list itself), else the address of the first cell, counted. Cells
  // are at least 8-aligned, so no cell sits at kMarked, and a node's rest
  // keeps its element's kind in the two bits above (kHeadBits). The kind an
  // element of T mostly has is 0 (a value in the word when T fits there, else
  // a cell), so the rest of such a node is the plain address of the next
  // cell and a walk reads it unmasked.
  static constexpr std::uintptr_t kMarked = 1;
  static constexpr std::uintptr_t kHeadInline = detail::storedInline<T> ? 0 : 2;
  static constexpr std::uintptr_t kHeadCelled = detail::storedInline<T> ? 2 : 0;
  static constexpr std::uintptr_t kHeadNone = 4;
  static constexpr std::uintptr_t kHeadBits = 6;
  static constexpr std::uintptr_t kCellBits = ~std::uintptr_t{7};
  std::uintptr_t bits_ = 0;
};

}  // namespace Platform

// The node type, now that List is complete.
#include <Platform/ListNode.hpp>

namespace Platform {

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

}  // namespace Platform
