#pragma once
// The list runs: positions of a map or zip made together when the inputs'
// cells there are already evaluated, and the cells of one run in one block.
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/ListType.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

namespace Platform {

// The closures below capture their reference parameters with initialisers
// (xs = xs): a plain capture of a const reference makes a const member, which
// every later move of the closure copies, at a count change each.

namespace detail {

// At most this many positions of a map or zip are made at once when the
// inputs' cells there are already evaluated: as many list cells as fill two
// pages, for positions whose elements their list cells' words hold or that
// keep their own cells. A run's block is taken and freed once and its first
// cell forced once, so a longer run spreads that cost over more positions
// (such positions made in runs of one page took about a tenth more time
// each; a zip of numbers in runs of one page rather than two, an eighth more).
inline constexpr int kZipRun =
    static_cast<int>((2 * kRunBytes - sizeof(RunHead)) / sizeof(PlainCell<ListNode<int>>));
// A position whose element lies beside its list cell or in it makes no more
// than half as many (two pages for as many positions, or a page and a half;
// more of them in a run measured no faster); wider ones make fewer
// (ConsRun::kPlacesFor).
inline constexpr int kWideRun = static_cast<int>((kRunBytes - sizeof(RunHead)) / sizeof(PlainCell<ListNode<int>>));

// One input of a run-ahead: its first cell, forced, and the cells after it
// that are already evaluated, up to a run's places.
template <class A>
struct RunInput {
  RunInput(const List<A>& xs, const ListNode<A>* c) : head(c), at(xs.restOf(c)) {}
  const ListNode<A>* head;
  const List<A>* at;  // the rest after the cells taken
  const ListNode<A>* cells[kZipRun];
};

// How many positions after the inputs' first cells are evaluated in every
// input (up to `most`, at most kZipRun); their cells are taken. The cursors
// and the words they hold are plain locals, so the loop keeps them in
// registers, and each step reads the next word from the cell it reached
// (one load after another along each list, as a walk of a linked list).
template <class A>
int peekRun(int most, RunInput<A>& x) {
  using RA = ConsRun<A>;
  const List<A>* xa = x.at;
  std::uintptr_t xw = RA::wordOf(xa);
  std::uintptr_t xs = RA::kFirstStep;
  int n = 0;
  while (n < most) {
    std::uintptr_t xr;
    const ListNode<A>* c = RA::evaluatedAt(xw, xr);
    if (!c) break;
    x.cells[n++] = c;
    if ((xr & RA::kRestBits) == 0) [[likely]]
      RA::stepPastPlain(c, xr, xa, xw, xs);
    else
      RA::stepPast(c, xr, xa, xw);
  }
  x.at = xa;
  return n;
}
template <class A, class B>
int peekRun(int most, RunInput<A>& x, RunInput<B>& y) {
  using RA = ConsRun<A>;
  using RB = ConsRun<B>;
  const List<A>* xa = x.at;
  const List<B>* ya = y.at;
  std::uintptr_t xw = RA::wordOf(xa);
  std::uintptr_t yw = RB::wordOf(ya);
  std::uintptr_t xs = RA::kFirstStep, ys = RB::kFirstStep;
  int n = 0;
  while (n < most) {
    std::uintptr_t xr, yr;
    const ListNode<A>* c = RA::evaluatedAt(xw, xr);
    if (!c) break;
    const ListNode<B>* d = RB::evaluatedAt(yw, yr);
    if (!d) break;
    x.cells[n] = c;
    y.cells[n] = d;
    ++n;
    if (((xr & RA::kRestBits) | (yr & RB::kRestBits)) == 0) [[likely]] {
      RA::stepPastPlain(c, xr, xa, xw, xs);
      RB::stepPastPlain(d, yr, ya, yw, ys);
    } else {
      RA::stepPast(c, xr, xa, xw);
      RB::stepPast(d, yr, ya, yw);
    }
  }
  x.at = xa;
  y.at = ya;
  return n;
}

// Up to a page of evaluated cons cells made together, as one run of the
// deferred-value layer: the run's count, then the cells in list order. A
// run whose elements are made now and do not fit a handle ("wide") keeps
// each position's element cell right after its list cell, or, for an
// element of two one-word handles (ListNode::kInCell), the element itself
// in its list cell ("held"). The cells are built from the back.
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
  // A list cell that holds its element after its rest (ListNode::kInCell).
  static constexpr std::size_t kHeld = kInRun >> 3;
  static_assert((kHeld & (kRunValuePlain | kRunPendingPlain)) == 0);
  // Elements that a handle holds by value need no cell of their own; large
  // ones keep cells of their own, so a run's block stays small, and so do
  // ones aligned wider than a list cell.
  static constexpr bool kCanEmbed =
      !storedInline<T> && sizeof(T) <= 256 && alignof(PlainCell<T>) <= alignof(typename L::NodeCell);

  // A run-ahead's look at the cells of a list of T, one word at a time
  // (List::evaluatedCell and restOf, read as words): the word of the list
  // at `at`, its first cell's plain address (the steps below keep a
  // cursor's word plain, so reading the next cell takes no mask); the node
  // of the cell that word names when that cell is evaluated and not the
  // empty list's, else null, with `rest` set to the word of its rest;
  // whether such a rest is the list itself (a repeat cell), so that the
  // cursor stays. Forces nothing.
  static std::uintptr_t wordOf(const L* at) noexcept { return at->bits_ & L::kCellBits; }
  static const Node* evaluatedAt(std::uintptr_t word, std::uintptr_t& rest) noexcept {
    const Node* node = evaluatedCellAt(word, rest);
    return node && !(rest & L::kHeadNone) ? node : nullptr;
  }
  // The same, the empty list's cell included: the caller tests its rest.
  static const Node* evaluatedCellAt(std::uintptr_t word, std::uintptr_t& rest) noexcept {
    auto* c = reinterpret_cast<const Cell<Node>*>(word);
    if (!c || !c->holdsValue()) return nullptr;
    const Node& node = c->value;
    rest = node.tail.bits_;
    return &node;
  }
  // The bits of a rest word beside the address: all clear for a node with
  // an element of the kind a T mostly has, followed by a list of its own.
  static constexpr std::uintptr_t kRestBits = ~L::kCellBits;
  static constexpr std::uintptr_t kNoHead = L::kHeadNone;
  // stepPast for a rest word with no bits beside the address, `step` the
  // step from the cell before to c (a guess at first). Cells made together
  // lie a fixed step apart, so when the rest is the address that step on,
  // the cursor goes on with the address worked out, and reading the next
  // cell does not wait for the load of the rest (as the list iterator does).
  static void stepPastPlain(const Node* c, std::uintptr_t rest, const L*& at, std::uintptr_t& word,
                            std::uintptr_t& step) noexcept {
    const std::uintptr_t from = word;
    const std::uintptr_t ahead = from + step;
    at = &c->tail;
    if (sameAddress(reinterpret_cast<const void*>(rest), ahead)) [[likely]] {
      word = ahead;
    } else {
      step = rest - from;
      word = rest;
    }
  }
  // The first guess at a step: cells taken one after another.
  static constexpr std::uintptr_t kFirstStep = kCellBytes;
  static bool restIsSelf(std::uintptr_t rest) noexcept { return rest & L::kMarked; }
  // A cursor (the list at `at`, its word) moved past c, whose rest word is
  // `rest`, unless that rest is the list itself: then it stays.
  static void stepPast(const Node* c, std::uintptr_t rest, const L*& at, std::uintptr_t& word) noexcept {
    if (!restIsSelf(rest)) [[likely]] {
      at = &c->tail;
      word = rest & L::kCellBits;
    }
  }

  using Head = RunHead;
  static constexpr std::size_t strideOf(std::size_t tag) noexcept {
    return kCellBytes + ((tag & kWide) ? kElemBytes : (tag & kHeld) ? sizeof(T) : 0);
  }
  // The run of a list cell / an element cell whose table's blockBytes is `tag`.
  static Head* runOf(CellBase* c, std::size_t tag) noexcept { return detail::runOf(c, tag); }
  static Head* elemRunOf(CellBase* e, std::size_t tag) noexcept { return detail::runOf(e, tag); }
  static bool leave(Head* r, std::uint32_t k) noexcept { return leaveRun(r, k); }

  // Whether a run of mk's positions over inputs of A... makes each element
  // in place, in its cell beside its list cell (or held in the list cell);
  // and the most positions one run of them holds: as many as two pages
  // take, at most kWideRun when the elements lie in or beside the list
  // cells.
  template <class Mk, class... A>
  static constexpr bool kEmbedsFor = kCanEmbed && requires(const Mk& mk, void* p, const Lazy<A>&... x) {
    { mk.emplace(p, x...) } -> std::same_as<bool>;
  };
  // Whether such a run holds each element in its list cell instead.
  template <class Mk, class... A>
  static constexpr bool kHeldFor = kEmbedsFor<Mk, A...> && Node::kInCell;
  // The table tag of a place of such a run.
  template <class Mk, class... A>
  static constexpr std::size_t kTagFor = kHeldFor<Mk, A...> ? kHeld : kEmbedsFor<Mk, A...> ? kWide : 0;
  template <class Mk, class... A>
  static constexpr int kPlacesFor =
      std::min(kTagFor<Mk, A...> == 0 ? kZipRun : kWideRun,
               static_cast<int>((2 * kRunBytes - sizeof(Head)) / strideOf(kTagFor<Mk, A...>)));

  // Whether mk makes an element in place of the inputs' values themselves
  // (null: a value not evaluated yet), telling whether it did.
  template <class Mk, class... A>
  static constexpr bool kEmplacesValuesFor = requires(const Mk& mk, void* p, const A*... x) {
    { mk.emplaceValues(p, x...) } -> std::same_as<bool>;
  };
  // Whether a run of mk's positions tries the values at hand first.
  template <class Mk, class... A>
  static constexpr bool kFromValuesFor =
      kEmbedsFor<Mk, A...> ? kEmplacesValuesFor<Mk, A...>
                           : requires(const Mk& mk, const A&... x) { mk.ofValues(x...); };

  // Puts the positions whose element handles cells[0][i], cells[1][i], ...
  // are given (i < n) in front of `acc`, as the list of mk(heads...), built
  // in one block from the back. When mk can make an element in place and
  // the element does not fit a handle, the element is made in its cell
  // right after its list cell. The list being built is a local of its own
  // and the counts plain locals, so the loop keeps them in registers.
  //
  // Positions whose elements mk makes of the inputs' values go in a loop of
  // their own (placeFromValues); a position it cannot make takes the
  // general way, and that loop then goes on.
  template <class Mk, class... A>
  static void build(const Mk& mk, L& acc, std::size_t n, const ListNode<A>* const*... cells) {
    constexpr bool kHeldIn = kHeldFor<Mk, A...>;
    constexpr bool kEmbeds = kEmbedsFor<Mk, A...> && !kHeldIn;
    constexpr bool kFromValues = kFromValuesFor<Mk, A...>;
    constexpr std::size_t stride = strideOf(kTagFor<Mk, A...>);
    Head* run = newRun(static_cast<std::uint32_t>(n * (kEmbeds ? 2 : 1)), sizeof(Head) + n * stride);
    unsigned char* const base = reinterpret_cast<unsigned char*>(run + 1);
    L built = std::move(acc);
    // The deferred cells mk makes, in runs of their own; taken at the first.
    std::optional<CellBatch> batch;
    std::uint32_t unused = 0;  // element places left empty
    std::size_t place = n;
    try {
      while (place > 0) {
        if constexpr (kFromValues) {
          placeFromValues(mk, base, built, place, cells...);
          if (place == 0) break;
        }
        --place;
        // The general way: place is the position to make.
        unsigned char* at = base + place * stride;
        // Ask for the place written four places on: a block just taken is
        // often out of cache.
        if (place >= 4) __builtin_prefetch(at - 4 * stride, 1);
        if constexpr (kHeldIn) {
          if (mk.emplace(static_cast<void*>(at + kCellBytes), cells[place]->headRef().lazy()...)) {
            L::placeInCell(at, built, &kHeldOps[place]);
            continue;
          }
        }
        if constexpr (kEmbeds) {
          auto* e = ::new (at + kCellBytes) PlainCell<T>;
          if (mk.emplace(static_cast<void*>(&e->value), cells[place]->headRef().lazy()...)) {
            e->setStateUnshared(CellBase::Value);
            e->ops = &kWideOps[place].elem;
            L::placeCons(at, L::handleOf(e), built, &kWideOps[place].cell);
            continue;
          }
        }
        if (!batch) batch.emplace(static_cast<std::int64_t>(place + 1));
        L::placeCons(at, L::present(makeIn(mk, *batch, cells[place]->headRef().lazy()...)), built,
                     kHeldIn ? &kHeldOps[place] : kEmbeds ? &kWideOps[place].cell : &kOps[place]);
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

  // Whether a run of mk's positions over inputs of A... may be made front
  // first, as the inputs are walked (buildForward): two inputs, elements
  // made of the values.
  template <class Mk, class... A>
  static constexpr bool kForwardFor = sizeof...(A) == 2 && kFromValuesFor<Mk, A...>;

  // The positions after the inputs' cells taken so far, made front first
  // in a block of `places` places while every input's cell there is
  // evaluated and mk makes the element of the values, followed by
  // rest(full, rests...), full telling whether all places were made; the
  // inputs' cursors are left after the cells taken. For a run-ahead whose
  // inputs are likely evaluated far on (the last run was full): one walk
  // of the inputs, no table of their cells. The places left over leave
  // the run at once.
  template <class Mk, class A, class B, class Rest>
  static L buildForward(const Mk& mk, const Rest& rest, std::size_t places, RunInput<A>& x, RunInput<B>& y) {
    constexpr bool kHeldIn = kHeldFor<Mk, A, B>;
    constexpr bool kEmbeds = kEmbedsFor<Mk, A, B> && !kHeldIn;
    constexpr std::size_t stride = strideOf(kTagFor<Mk, A, B>);
    constexpr std::uint32_t perPlace = kEmbeds ? 2 : 1;
    Head* run = newRun(static_cast<std::uint32_t>(places * perPlace), sizeof(Head) + places * stride);
    unsigned char* base = reinterpret_cast<unsigned char*>(run + 1);
    std::size_t n = 0;
    // The rest of the last cell made (none yet): the next place, until the
    // walk ends.
    auto lastRest = [&]() -> L* {
      if (n == 0) return nullptr;
      return &std::launder(reinterpret_cast<typename L::NodeCell*>(base + (n - 1) * stride))->value.tail;
    };
    L r;
    auto unused = [&] { return static_cast<std::uint32_t>((places - n) * perPlace); };
    try {
      n = placeForward(mk, base, places, x.at, y.at, n);
      r = rest(n == places, *x.at, *y.at);
    } catch (...) {
      // The cells made end the list; they leave with it, after the places
      // left over.
      L made;
      if (L* last = lastRest()) {
        last->bits_ &= L::kHeadBits;
        made.bits_ = reinterpret_cast<std::uintptr_t>(base);
      }
      if (leave(run, unused())) freeRun(run);
      throw;
    }
    if (const std::uint32_t k = unused(); k > 0 && leave(run, k)) {
      // No cell was made: the run goes now.
      freeRun(run);
      return r;
    }
    L* last = lastRest();
    if (!last) return r;
    if (n < places) last = shrunk<kEmbeds, kHeldIn>(run, base, n, last);
    last->bits_ = (last->bits_ & L::kHeadBits) | r.bits_;
    r.bits_ = reinterpret_cast<std::uintptr_t>(base);
    return r;
  }

  // buildForward's walk: makes the places from the front while every
  // input's cell there is evaluated and mk makes the element of the values,
  // each cell's rest the next place; returns the number made (when making
  // an element throws: `made`, which is set then only), the cursors left
  // after the cells taken. Out of line with its cursors, counts and places
  // in locals, so that the loop keeps them all in registers.
  template <class Mk, class A, class B>
  [[gnu::noinline]] static std::size_t placeForward(const Mk& mk, unsigned char* const base, const std::size_t places,
                                                    const List<A>*& xat, const List<B>*& yat, std::size_t& made) {
    constexpr bool kHeldIn = kHeldFor<Mk, A, B>;
    constexpr bool kEmbeds = kEmbedsFor<Mk, A, B> && !kHeldIn;
    constexpr std::size_t stride = strideOf(kTagFor<Mk, A, B>);
    using RA = ConsRun<A>;
    using RB = ConsRun<B>;
    const List<A>* xa = xat;
    const List<B>* ya = yat;
    std::uintptr_t xw = RA::wordOf(xa);
    std::uintptr_t yw = RB::wordOf(ya);
    std::uintptr_t xs = RA::kFirstStep, ys = RB::kFirstStep;
    std::size_t n = 0;
    // Makes place n of the elements' values (null: not evaluated): false
    // when it is not made.
    auto place = [&](const A* a, const B* b) __attribute__((always_inline)) {
      unsigned char* at = base + n * stride;
      // The rest of the cell made here: the next place, named as a list
      // only while the cell is put together.
      L next;
      if constexpr (kHeldIn) {
        if (!mk.emplaceValues(static_cast<void*>(at + kCellBytes), a, b)) return false;
        next.bits_ = reinterpret_cast<std::uintptr_t>(at + stride);
        L::placeInCell(at, next, &kHeldOps[n]);
      } else if constexpr (kEmbeds) {
        auto* e = ::new (at + kCellBytes) PlainCell<T>;
        if (!mk.emplaceValues(static_cast<void*>(&e->value), a, b)) return false;
        e->setStateUnshared(CellBase::Value);
        e->ops = &kWideOps[n].elem;
        next.bits_ = reinterpret_cast<std::uintptr_t>(at + stride);
        L::placeCons(at, L::handleOf(e), next, &kWideOps[n].cell);
      } else {
        if (!a || !b) return false;
        Lazy<T> h = L::present(mk.ofValues(*a, *b));
        next.bits_ = reinterpret_cast<std::uintptr_t>(at + stride);
        L::placeCons(at, std::move(h), next, &kOps[n]);
      }
      // next now names the cell made, which the last one's rest holds.
      next.bits_ = 0;
      ++n;
      return true;
    };
    try {
      while (n < places) {
        std::uintptr_t xr, yr;
        const ListNode<A>* c = RA::evaluatedCellAt(xw, xr);
        if (!c) break;
        const ListNode<B>* d = RB::evaluatedCellAt(yw, yr);
        if (!d) break;
        // Mostly both rests hold no bits beside their addresses: one test
        // then tells that neither cell is the empty list's, where both
        // elements are, and that neither rest is its list itself.
        if (((xr & RA::kRestBits) | (yr & RB::kRestBits)) == 0) [[likely]] {
          if (!place(c->evaluatedPlain(), d->evaluatedPlain())) break;
          RA::stepPastPlain(c, xr, xa, xw, xs);
          RB::stepPastPlain(d, yr, ya, yw, ys);
          continue;
        }
        if ((xr & RA::kNoHead) || (yr & RB::kNoHead)) break;
        if (!place(c->evaluatedWith(xr), d->evaluatedWith(yr))) break;
        RA::stepPast(c, xr, xa, xw);
        RB::stepPast(d, yr, ya, yw);
      }
    } catch (...) {
      made = n;
      throw;
    }
    xat = xa;
    yat = ya;
    return n;
  }

  // The n places made front first in `run`'s block (`last`: the rest of
  // the last one), moved to a block of their own size when that is at most
  // half the block, so that a list's short last run keeps no page: run,
  // base and the last rest are then the new ones. The cells are not shared
  // yet; each list cell is made again in the new block, its element cell
  // (wide runs) copied as bytes. Stays when no block is to be had.
  template <bool kEmbeds, bool kHeldIn>
  static L* shrunk(Head*& run, unsigned char*& base, std::size_t n, L* last) noexcept {
    constexpr std::size_t stride = strideOf(kHeldIn ? kHeld : kEmbeds ? kWide : 0);
    if constexpr ((kEmbeds || kHeldIn) && !MovesAsBytesOf<T>) {
      return last;
    } else {
      const std::size_t bytes = sizeof(Head) + n * stride;
      if (2 * bytes > run->bytes) return last;
      Head* to;
      try {
        to = newRun(static_cast<std::uint32_t>(n * (kEmbeds ? 2 : 1)), bytes);
      } catch (...) {
        return last;
      }
      unsigned char* const at = reinterpret_cast<unsigned char*>(to + 1);
      L built;
      for (std::size_t i = n; i-- > 0;) {
        auto* from = std::launder(reinterpret_cast<typename L::NodeCell*>(base + i * stride));
        if constexpr (kHeldIn) {
          // Not shared yet: no cell was made for the element.
          std::memcpy(at + i * stride + kCellBytes, base + i * stride + kCellBytes, sizeof(T));
          L::placeInCell(at + i * stride, built, from->ops);
          continue;
        }
        Lazy<T> h;
        if constexpr (kEmbeds) {
          std::memcpy(at + i * stride + kCellBytes, base + i * stride + kCellBytes, kElemBytes);
          h = L::handleOf(std::launder(reinterpret_cast<Cell<T>*>(at + i * stride + kCellBytes)));
        } else {
          h = from->value.ownedHead();
        }
        L::placeCons(at + i * stride, std::move(h), built, from->ops);
      }
      // built names the first place; the caller links it.
      built.bits_ = 0;
      freeRun(run);
      run = to;
      base = at;
      return &std::launder(reinterpret_cast<typename L::NodeCell*>(at + (n - 1) * stride))->value.tail;
    }
  }

  // Makes the places before `place`, from the back, while mk makes their
  // elements of the inputs' values in the input cells; `place` is left at
  // the number of places not made (the last one tried failed). Out of line
  // and, for elements that copy as bytes, calling nothing, so the list
  // being built and the cursors stay in registers. When making an element
  // throws, `place` is left at the position being made, as build counts.
  template <class Mk, class... A>
  [[gnu::noinline]] static void placeFromValues(const Mk& mk, unsigned char* const base, L& acc, std::size_t& place,
                                                const ListNode<A>* const*... cells) {
    constexpr bool kHeldIn = kHeldFor<Mk, A...>;
    constexpr bool kEmbeds = kEmbedsFor<Mk, A...> && !kHeldIn;
    constexpr std::size_t stride = strideOf(kTagFor<Mk, A...>);
    L built = std::move(acc);
    std::size_t p = place;
    try {
      while (p > 0) {
        const std::size_t i = p - 1;
        unsigned char* at = base + i * stride;
        if (i >= 4) __builtin_prefetch(at - 4 * stride, 1);
        if constexpr (kHeldIn) {
          if (!mk.emplaceValues(static_cast<void*>(at + kCellBytes), cells[i]->evaluated()...)) break;
          L::placeInCell(at, built, &kHeldOps[i]);
        } else if constexpr (kEmbeds) {
          auto* e = ::new (at + kCellBytes) PlainCell<T>;
          if (!mk.emplaceValues(static_cast<void*>(&e->value), cells[i]->evaluated()...)) break;
          e->setStateUnshared(CellBase::Value);
          e->ops = &kWideOps[i].elem;
          L::placeCons(at, L::handleOf(e), built, &kWideOps[i].cell);
        } else {
          if (!placeValues(mk, at, built, &kOps[i], cells[i]->evaluated()...)) break;
        }
        p = i;
      }
    } catch (...) {
      acc = std::move(built);
      place = p - 1;
      throw;
    }
    acc = std::move(built);
    place = p;
  }

 private:
  // Puts mk.ofValues(x...) in front of acc at `at` when every x is there.
  template <class Mk, class... X>
  static bool placeValues(const Mk& mk, void* at, L& acc, const CellOps* ops, const X*... x) {
    if (!(x && ...)) return false;
    L::placeCons(at, L::present(mk.ofValues(*x...)), acc, ops);
    return true;
  }
  // mk(x...), its deferred cells made in the batch's runs when mk can.
  template <class Mk, class... X>
  static decltype(auto) makeIn(const Mk& mk, CellBatch& batch, const X&... x) {
    if constexpr (requires { mk(&batch, x...); })
      return mk(&batch, x...);
    else
      return mk(x...);
  }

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
  // A wide place's tables side by side, so that a loop making places keeps
  // one cursor for both.
  struct WideOps {
    CellOps cell;
    CellOps elem;
  };
  template <std::size_t... I>
  static constexpr std::array<WideOps, sizeof...(I)> wideOpsFor(std::index_sequence<I...>) {
    constexpr std::size_t cellTag = kInRun | kWide, elemTag = kElemInRun | kWide;
    return {WideOps{CellOps{nullptr, nullptr, &destroyInRun, 0, cellTag | (sizeof(Head) + I * strideOf(cellTag))},
                    CellOps{nullptr, nullptr, &destroyElemInRun, 0,
                            elemTag | (sizeof(Head) + I * strideOf(elemTag) + kCellBytes)}}...};
  }
  using Places = std::make_index_sequence<kZipRun>;
  using WidePlaces = std::make_index_sequence<kWideRun>;
  static constexpr auto kOps = opsFor<kInRun, &destroyInRun, 0>(Places());
  static constexpr auto kWideOps = wideOpsFor(WidePlaces());
  static constexpr auto kHeldOps = opsFor<kInRun | kHeld, &destroyInRun, 0>(WidePlaces());
};

// What a run-ahead knows of its inputs: nothing (a list's first), or
// whether the run before it was full.
enum class RunAfter : std::uint8_t { Start, Short, Full };
inline RunAfter runAfter(bool full) noexcept { return full ? RunAfter::Full : RunAfter::Short; }

// The result cell of the first position of the inputs, whose first cells
// are forced, followed by the positions where every input's cell is already
// evaluated (up to a run's places), as evaluated result cells, then
// rest(...) of the inputs' rests. Making those cells forces nothing and
// runs no user code (mk only wraps, pairs or defers the element handles),
// and saves a deferred cell and its count changes per position.
//
// rest is called as rest(full, rests...), full telling whether the run was
// full, which the next run-ahead over the rests gets (`after`): then the
// inputs are likely evaluated on, and it is made front first as they are
// walked (ConsRun::buildForward) when mk allows. So is a list's first
// run-ahead when every input's cell after its first is evaluated: counting
// the positions first and building them from the back costs about twice as
// much a position, and a short first run moves to a block of its size.
template <class U, class Mk, class Rest, class... A>
typename List<U>::Node runAhead(const Mk& mk, const Rest& rest, RunAfter after, RunInput<A>&&... in) {
  constexpr int places = ConsRun<U>::template kPlacesFor<Mk, A...>;
  if constexpr (ConsRun<U>::template kForwardFor<Mk, A...>) {
    if (after == RunAfter::Full || (after == RunAfter::Start && (in.at->evaluatedCell() && ...))) {
      List<U> r = ConsRun<U>::buildForward(mk, rest, places, in...);
      return List<U>::makeNode(mk(in.head->headRef().lazy()...), std::move(r));
    }
  }
  const int n = peekRun(places, in...);
  List<U> r = rest(n == places, *in.at...);
  if (n > 0) ConsRun<U>::build(mk, r, static_cast<std::size_t>(n), in.cells...);
  return List<U>::makeNode(mk(in.head->headRef().lazy()...), std::move(r));
}

// The list of mk(x) for the element handle at each position of xs.
template <class U, class Mk, class A>
List<U> mapCells(const Mk& mk, const List<A>& xs) {
  return List<U>::lazilyAfter(xs, [mk = mk, xs = xs]() -> typename List<U>::Node {
    const auto* c = xs.cell();
    if (!c) return {};
    return runAhead<U>(mk, [&mk](bool, const List<A>& r) { return mapCells<U>(mk, r); }, RunAfter::Short,
                       RunInput<A>(xs, c));
  });
}

template <class U, class G>
struct DeferCallOf {
  Shared<G> g;
  template <class... X>
  Lazy<U> operator()(const X&... x) const {
    return Platform::deferCall<U>(g, x...);
  }
  template <class... X>
  Lazy<U> operator()(CellBatch* batch, const X&... x) const {
    return Platform::deferCall<U>(batch, g, x...);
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
    return List<U>::makeNode(Platform::deferCall<U>(g, i, c->headRef().lazy()), imapFrom<U>(g, wrapAdd(i, 1), *xs.restOf(c)));
  });
}

namespace detail {

// The list of mk(x, y) for the element handles at each common position;
// after: what the run-ahead before it gave (runAhead).
template <class U, class Mk, class A, class B>
List<U> zipCells(const Mk& mk, const List<A>& xs, const List<B>& ys, RunAfter after = RunAfter::Start) {
  auto step = [mk = mk, xs = xs, ys = ys, after]() -> typename List<U>::Node {
    const auto* c = xs.cell();
    if (!c) return {};
    const auto* d = ys.cell();
    if (!d) return {};
    return runAhead<U>(
        mk, [&mk](bool f, const List<A>& xr, const List<B>& yr) { return zipCells<U>(mk, xr, yr, runAfter(f)); },
        after,
        RunInput<A>(xs, c), RunInput<B>(ys, d));
  };
  // xs is examined first, so it is the cell forced first; when its first
  // cell is already there, ys is next, and forcing it first changes nothing
  // but lets zips nested in the second list force in constant stack.
  if (xs.evaluatedCell()) return List<U>::lazilyAfter(ys, std::move(step));
  return List<U>::lazilyAfter(xs, std::move(step));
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
      decltype(auto) first = x.get();
      return P(first, y.get());
    });
  }
  // The pair of two evaluated elements.
  template <class A, class B>
  Lazy<std::pair<A, B>> ofValues(const A& a, const B& b) const {
    return Lazy<std::pair<A, B>>::value(std::pair<A, B>(a, b));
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

}  // namespace Platform
