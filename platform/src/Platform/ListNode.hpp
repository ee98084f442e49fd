#pragma once
// A list's first cell, ListNode: the element (a value in the word, a handle
// to its cell, or one held in the list cell itself) and the rest of the list,
// and the borrowed head handle. Part of ListType.hpp, which includes it once
// List is complete; included alone, it brings ListType.hpp in first.
#include <Platform/ListType.hpp>

namespace Platform {

namespace detail {

template <class T>
class ListNode {
  using L = List<T>;

 public:
  // Whether a run may hold an element of T in its list cell (see above).
  static constexpr bool kInCell = HeldInListCell<T>::value;

  // The cell of the empty list.
  ListNode() noexcept { tail.bits_ = L::kHeadNone; }
  // h followed by rest, both taken over.
  ListNode(Lazy<T>&& h, List<T>&& rest) noexcept {
    std::uintptr_t kind;
    const std::uintptr_t p = L::takePayload(h, kind);
    std::memcpy(payload_, &p, sizeof p);
    tail.bits_ = (rest.bits_ & ~L::kHeadBits) | kind;
    rest.bits_ &= L::kHeadBits;
  }
  // The same for a rest that is a list of its own (no element kind in it).
  struct PlainRest {};
  ListNode(Lazy<T>&& h, List<T>&& rest, PlainRest) noexcept {
    std::uintptr_t kind;
    const std::uintptr_t p = L::takePayload(h, kind);
    std::memcpy(payload_, &p, sizeof p);
    tail.bits_ = rest.bits_ | kind;
    rest.bits_ = 0;
  }
  // A copy of a node that holds its element in its cell holds the
  // element's cell (made now when there is none yet).
  ListNode(const ListNode& o) : tail(o.tail) {
    const std::uintptr_t k = o.kind();
    if constexpr (kInCell) {
      if (k == L::kHeadCelled && o.inCell()) {
        Cell<T>* e = o.inCellHandle();
        retainCell(e);
        setWord(reinterpret_cast<std::uintptr_t>(e));
        tail.bits_ |= k;
        return;
      }
    }
    std::memcpy(payload_, o.payload_, sizeof payload_);
    if (k == L::kHeadCelled) retainCell(elemAt());
    tail.bits_ |= k;
  }
  // (A node holding its element in its cell stays in its cell: never moved.)
  ListNode(ListNode&& o) noexcept {
    assert(!o.inCell());
    std::memcpy(payload_, o.payload_, sizeof payload_);
    tail.bits_ = std::exchange(o.tail.bits_, L::kHeadNone);
  }
  // A node that holds its element in its cell, its rest `rest` (a list of its
  // own, taken over): the element is constructed at inCellAt() by the caller.
  struct InCell {};
  ListNode(List<T>&& rest, InCell) noexcept {
    static_assert(kInCell);
    setWord(kInCellBit);
    tail.bits_ = rest.bits_ | L::kHeadCelled;
    rest.bits_ = 0;
  }
  ListNode& operator=(const ListNode& o) {
    ListNode t(o);
    swapWith(t);
    return *this;
  }
  ListNode& operator=(ListNode&& o) noexcept {
    ListNode t(std::move(o));
    swapWith(t);
    return *this;
  }
  ~ListNode() {
    if constexpr (kInCell) {
      if (celled() && dropIfInCell()) {
        tail.bits_ &= ~L::kHeadBits;
        return;
      }
    }
    if (celled()) releaseCell(elemAt());
    tail.bits_ &= ~L::kHeadBits;
  }

  // False for the cell of the empty list.
  bool hasHead() const noexcept { return !(tail.bits_ & L::kHeadNone); }
  // The element, as a handle of its own.
  Lazy<T> head() const { return headRef().lazy(); }
  // The element, borrowed: no count changes. An element held in the cell
  // gets its cell here the first time (which may allocate).
  BorrowedHead<T> headRef() const {
    if constexpr (kInCell) {
      if (kind() == L::kHeadCelled && inCell())
        return BorrowedHead<T>(reinterpret_cast<std::uintptr_t>(inCellHandle()), L::kHeadCelled);
    }
    return BorrowedHead<T>(word(), kind());
  }
  // The element, forced (as Lazy::get): a small value by value, read from
  // the node itself, others by reference into their cell.
  decltype(auto) get() const {
    if constexpr (storedInline<T>) {
      // Read as bytes, as Lazy reads its own, so a walk keeps it in registers.
      if (kind() == L::kHeadInline) return detail::copyInline<T>(payload_);
      return T(forcedValue());
    } else {
      return static_cast<const T&>(forcedValue());
    }
  }
  // The element when it is already evaluated, else null; forces nothing
  // and changes no count. Valid while the node lives unchanged.
  const T* evaluated() const noexcept { return evaluatedWith(tail.bits_); }
  // The same for a caller that has just read the node's rest word.
  [[gnu::always_inline]] const T* evaluatedWith(std::uintptr_t rest) const noexcept {
    const std::uintptr_t k = rest & L::kHeadBits;
    if constexpr (storedInline<T>) {
      if (k == L::kHeadInline) {
        const T* v = std::launder(reinterpret_cast<const T*>(payload_));
        // Never null: a caller that tests the result then tests nothing.
        if (v == nullptr) __builtin_unreachable();
        return v;
      }
    }
    if constexpr (kInCell) {
      if (k == L::kHeadCelled && inCell()) return &inCellValue();
    }
    return k == L::kHeadCelled && elemAt()->holdsValue() ? &elemAt()->value : nullptr;
  }
  // The same for a node whose rest word holds no bits beside the address
  // (its element of the kind a T mostly has, not the empty list's cell).
  [[gnu::always_inline]] const T* evaluatedPlain() const noexcept {
    if constexpr (storedInline<T>) {
      static_assert(L::kHeadInline == 0);
      const T* v = std::launder(reinterpret_cast<const T*>(payload_));
      if (v == nullptr) __builtin_unreachable();
      return v;
    } else {
      static_assert(L::kHeadCelled == 0);
      if constexpr (kInCell) {
        if (inCell()) return &inCellValue();
      }
      return elemAt()->holdsValue() ? &elemAt()->value : nullptr;
    }
  }
  // The element's cell, or null when it has none (a value in the word, or
  // one held in the list cell).
  Cell<T>* elemCell() const noexcept { return celled() && !inCell() ? elemAt() : nullptr; }
  // Whether the node holds its element in its cell.
  bool inCell() const noexcept {
    if constexpr (kInCell)
      return (bitWord() & kInCellBit) != 0;
    else
      return false;
  }
  // Where such an element lives: right after the node, in its cell.
  unsigned char* inCellAt() noexcept { return reinterpret_cast<unsigned char*>(this) + sizeof(ListNode); }
  const T& inCellValue() const noexcept {
    return *std::launder(reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(this) + sizeof(ListNode)));
  }
  // Lets go of an element held in the cell (and of its cell, if one was
  // made), the node then dead; false, doing nothing, when the node does not
  // hold its element so. For a node whose last holder is the caller: no
  // thread can publish a cell in it any more, so the word is read once.
  bool dropIfInCell() noexcept {
    if constexpr (kInCell) {
      // Mostly no cell was made for the element: one test tells both.
      const std::uintptr_t w = bitWord();
      if (w != kInCellBit) [[unlikely]] {
        if (!(w & kInCellBit)) return false;
        releaseCell(reinterpret_cast<Cell<T>*>(w & ~kInCellBit));
      }
      std::launder(reinterpret_cast<T*>(inCellAt()))->~T();
      return true;
    } else {
      return false;
    }
  }
  // The element as a handle of its own that takes over the node's
  // reference, the node left as it was: for a node never destroyed.
  Lazy<T> ownedHead() noexcept {
    assert(!inCell());
    Lazy<T> h;
    L::lend(h, word(), kind());
    return h;
  }

 private:
  std::uintptr_t kind() const noexcept { return tail.bits_ & L::kHeadBits; }
  // The kinds are one bit each or none, so each is tested alone.
  bool celled() const noexcept {
    if constexpr (storedInline<T>)
      return tail.bits_ & L::kHeadCelled;
    else
      return !(tail.bits_ & L::kHeadNone);
  }
  const T& forcedValue() const {
    // Tested as celled() does: for an element never held in a handle, the
    // same test as the walk's for the empty list's cell, which it then
    // makes once.
    if (!celled()) raiseEmptyLazy();
    if constexpr (kInCell) {
      if (inCell()) return inCellValue();
    }
    Cell<T>* c = elemAt();
    if (!c->holdsValue()) forcePending(c);
    return c->value;
  }
  // The payload word. A node that holds its element in its cell publishes
  // the element's cell there, made on demand, by compare-and-swap: its word
  // is read atomically (a plain load).
  using AliasWord [[gnu::may_alias]] = std::uintptr_t;
  static constexpr std::uintptr_t kInCellBit = 1;
  std::uintptr_t word() const noexcept {
    if constexpr (kInCell) {
      return __atomic_load_n(reinterpret_cast<const AliasWord*>(payload_), __ATOMIC_ACQUIRE);
    } else {
      std::uintptr_t w;
      std::memcpy(&w, payload_, sizeof w);
      return w;
    }
  }
  // The same, relaxed: for its low bit alone, set when the node is made and
  // kept by the compare-and-swap that publishes a cell, or by the node's
  // last holder, for whom no cell can be published any more.
  std::uintptr_t bitWord() const noexcept {
    return __atomic_load_n(reinterpret_cast<const AliasWord*>(payload_), __ATOMIC_RELAXED);
  }
  void setWord(std::uintptr_t w) noexcept { std::memcpy(payload_, &w, sizeof w); }
  // The cell of an element held in the list cell: the one made before, or
  // one made now holding a copy of the element. Threads that ask at once
  // each make one; the first published stays, the others are let go.
  Cell<T>* inCellHandle() const {
    std::uintptr_t w = word();
    if (w & ~kInCellBit) [[likely]]
      return reinterpret_cast<Cell<T>*>(w & ~kInCellBit);
    Cell<T>* made = PlainCell<T>::makeValue(inCellValue());
    auto* slot = const_cast<AliasWord*>(reinterpret_cast<const AliasWord*>(payload_));
    if (__atomic_compare_exchange_n(slot, &w, reinterpret_cast<std::uintptr_t>(made) | kInCellBit, false,
                                    __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
      return made;
    releaseCell(made);
    return reinterpret_cast<Cell<T>*>(w & ~kInCellBit);
  }
  Cell<T>* elemAt() const noexcept { return reinterpret_cast<Cell<T>*>(word()); }
  void swapWith(ListNode& o) noexcept {
    unsigned char t[sizeof payload_];
    std::memcpy(t, payload_, sizeof t);
    std::memcpy(payload_, o.payload_, sizeof t);
    std::memcpy(o.payload_, t, sizeof t);
    std::swap(tail.bits_, o.tail.bits_);
  }

  // The element handle's payload: its cell's address, or a small value's
  // bytes.
  alignas(std::uintptr_t) unsigned char payload_[sizeof(std::uintptr_t)] = {};

 public:
  // The rest of the list, its low bits holding the element's kind.
  List<T> tail;
};

template <class T>
BorrowedHead<T>::BorrowedHead(std::uintptr_t payload, std::uintptr_t kind) noexcept {
  List<T>::lend(handle_, payload, kind);
}
template <class T>
BorrowedHead<T>::~BorrowedHead() {
  List<T>::unlend(handle_);
}

}  // namespace detail

}  // namespace Platform
