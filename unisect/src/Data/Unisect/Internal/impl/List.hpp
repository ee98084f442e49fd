#pragma once
// The implementations for lists, and the list machinery that the other
// list-based kinds reuse: alignment, the unzip whose rest is shared by both
// halves, and the zip whose pairs keep their elements deferred.
#include <concepts>
#include <new>
#include <utility>

#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

namespace detail {

// The These value of a position where only xs has an element (ThisAt),
// only ys (ThatAt), or both (TheseAt): made of the element handles, or,
// for both, of their values (a This or That made of a value goes through
// a handle on the stack, which reads back slower than the input's handle
// is copied); here / there give a position's left / right value (null:
// the side has none) from the elements' values.
template <class A, class B>
struct ThisAt {
  using Value = These<A, B>;
  Value operator()(const Lazy<A>& x) const { return Value(This<A>(x)); }
  static const A* here(const A* x) noexcept { return x; }
  static const B* there(const A*) noexcept { return nullptr; }
};
template <class A, class B>
struct ThatAt {
  using Value = These<A, B>;
  Value operator()(const Lazy<B>& y) const { return Value(That<B>(y)); }
  static const A* here(const B*) noexcept { return nullptr; }
  static const B* there(const B* y) noexcept { return y; }
};
template <class A, class B>
struct TheseAt {
  using Value = These<A, B>;
  Value operator()(const Lazy<A>& x, const Lazy<B>& y) const { return Value(x, y); }
  static Value ofValues(const A& x, const B& y) { return Value(x, y); }
  static const A* here(const A* x, const B*) noexcept { return x; }
  static const B* there(const A*, const B* y) noexcept { return y; }
};

// The element at an aligned position, made of its These value t: t itself.
struct TheseItself {
  template <class A, class B>
  Lazy<These<A, B>> operator()(These<A, B> t) const {
    return Lazy<These<A, B>>::value(std::move(t));
  }
  // make(x...) made at `at` (a list builds it in the result cell's block),
  // with no temporary to move from and destroy.
  template <class Make, class... X>
  bool emplace(void* at, const Make& make, const X&... x) const {
    ::new (at) decltype(make(x...))(make(x...));
    return true;
  }
  // The same of the values themselves (null: not evaluated yet; false:
  // not made), where a handle holds such a value in itself: a new handle
  // is then the same as a copy of the input's.
  template <class Make, class... X>
    requires(Platform::detail::storedInline<X> && ...) && requires(const X&... v) { Make::ofValues(v...); }
  bool emplaceValues(void* at, const Make&, const X*... x) const {
    if (!(x && ...)) return false;
    ::new (at) typename Make::Value(Make::ofValues(*x...));
    return true;
  }
};

// The same, g applied to t as a deferred application of the one shared g.
// A g that only takes t apart (AppliesToValues: it runs no user function
// and cannot fail) is applied at once when t's present values are
// evaluated, as nothing then tells the two apart.
template <class U, class G>
struct TheseApplied {
  Shared<G> g;
  template <class A, class B>
  Lazy<U> operator()(These<A, B> t) const {
    return (*this)(static_cast<Platform::CellBatch*>(nullptr), std::move(t));
  }
  // The same, a deferred application made in the batch's runs (none: a
  // block of its own).
  template <class A, class B>
  Lazy<U> operator()(Platform::CellBatch* batch, These<A, B> t) const {
    // A g that gives a That position the value there unchanged: the element
    // is that handle itself.
    if constexpr (KeepsThere<G, U, B>) {
      if (t.isThat()) return t.thereLazy();
    }
    if constexpr (requires { typename G::AppliesToValues; }) {
      if ((!t.hasHere() || t.hereLazy().hasValue()) && (!t.hasThere() || t.thereLazy().hasValue()))
        return Lazy<U>::value(Platform::call(g.get(), t));
    }
    return Platform::deferCall<U>(batch, g, Lazy<These<A, B>>::value(std::move(t)));
  }
  // g applied at once to t = make(x...), made at `at`, when it only takes t
  // apart and t's present values are evaluated; false: not made. A g that
  // can write its result in place does (a copy of a value just built field
  // by field, optionals above all, stalls on reading it back whole).
  template <class Make, class... X>
    requires requires { typename G::AppliesToValues; }
  bool emplace(void* at, const Make& make, const X&... x) const {
    const auto t = make(x...);
    const auto* a = t.hasHere() ? t.hereLazy().evaluated() : nullptr;
    const auto* b = t.hasThere() ? t.thereLazy().evaluated() : nullptr;
    if ((t.hasHere() && !a) || (t.hasThere() && !b)) return false;
    if constexpr (requires { g.get().emplaceValues(at, a, b); })
      g.get().emplaceValues(at, a, b);
    else
      ::new (at) U(Platform::call(g.get(), t));
    return true;
  }
  // The same of the inputs' values themselves (null: not evaluated yet),
  // for a g that writes its result of the values present: no These value
  // is made at all.
  template <class Make, class... X>
    requires requires(const G& f, void* p) {
      typename G::AppliesToValues;
      f.emplaceValues(p, Make::here(static_cast<const X*>(nullptr)...), Make::there(static_cast<const X*>(nullptr)...));
    }
  bool emplaceValues(void* at, const Make&, const X*... x) const {
    if (!(x && ...)) return false;
    g.get().emplaceValues(at, Make::here(x...), Make::there(x...));
    return true;
  }
};

// A run-ahead's element maker: el applied to the These value that make
// builds of a position's element handles, made in place when el can.
template <class El, class Make>
struct TheseOf {
  El el;
  Make make;
  template <class... X>
    requires std::invocable<const Make&, const X&...>
  auto operator()(const X&... x) const {
    return el(make(x...));
  }
  // The same, a deferred element made in the batch's runs when el can.
  template <class... X>
    requires std::invocable<const Make&, const X&...> &&
             requires(const El& e, Platform::CellBatch* b, const Make& m, const X&... x) { e(b, m(x...)); }
  auto operator()(Platform::CellBatch* batch, const X&... x) const {
    return el(batch, make(x...));
  }
  template <class... X>
    requires requires(const El& e, const Make& m, void* p, const X&... x) {
      { e.emplace(p, m, x...) } -> std::same_as<bool>;
    }
  bool emplace(void* at, const X&... x) const {
    return el.emplace(at, make, x...);
  }
  // The same of the elements' values (null: not evaluated yet).
  template <class... X>
    requires requires(const El& e, const Make& m, void* p, const X*... x) {
      { e.emplaceValues(p, m, x...) } -> std::same_as<bool>;
    }
  bool emplaceValues(void* at, const X*... x) const {
    return el.emplaceValues(at, make, x...);
  }
};
template <class El, class Make>
TheseOf(El, Make) -> TheseOf<El, Make>;

// Whether forcing the first cell of xs would run nothing: it holds a cell
// or is the empty list (a failed cell runs nothing either, but raises, so it
// is not there).
template <class T>
bool cellThere(const List<T>& xs) noexcept {
  if (xs.evaluatedCell()) return true;
  const auto n = xs.node();
  return n.empty() || n.hasValue();
}

// The list alignment, each position's These value made an element by el:
// ys is examined first; an empty ys gives This over xs; then xs, an empty
// xs gives That over ys; else These of the heads followed by the deferred
// alignment of the tails. The positions after the first whose cells are
// already evaluated on both sides (or on the one side left) are made at once
// (Platform::detail::runAhead), which forces nothing; after: what the
// run-ahead before it gave.
template <class U, class El, class A, class B>
List<U> alignCells(const El& el, const List<A>& xs, const List<B>& ys,
                   Platform::detail::RunAfter after = Platform::detail::RunAfter::Start) {
  namespace PD = Platform::detail;
  // Initialised captures: members that moves of the closure move, not copy.
  auto step = [el = el, xs = xs, ys = ys, after]() -> typename List<U>::Node {
    const auto* d = ys.cell();
    if (!d) return PD::mapCells<U>(TheseOf{el, ThisAt<A, B>{}}, xs).forceNode();
    const auto* c = xs.cell();
    if (!c) return PD::mapCells<U>(TheseOf{el, ThatAt<A, B>{}}, ys).forceNode();
    return PD::runAhead<U>(
        TheseOf{el, TheseAt<A, B>{}},
        [&el](bool f, const List<A>& xr, const List<B>& yr) { return alignCells<U>(el, xr, yr, PD::runAfter(f)); },
        after,
        PD::RunInput<A>(xs, c), PD::RunInput<B>(ys, d));
  };
  // ys is examined first, so it is the cell forced first; when its first
  // cell is already there (the empty list's too), xs is next, and forcing it
  // first changes nothing but lets alignments nested in the first list (a
  // left fold of them) force in constant stack.
  if (cellThere(ys)) return List<U>::lazilyAfter(xs, std::move(step));
  return List<U>::lazilyAfter(ys, std::move(step));
}

template <class A, class B>
List<These<A, B>> listAlign(const List<A>& xs, const List<B>& ys) {
  return alignCells<These<A, B>>(TheseItself{}, xs, ys);
}

// The list alignment examines its second list first.
template <>
struct AlignsSecondFirst<Platform::ListK> : std::true_type {};

// A list stands for a deferred one: its first cell forces it.
template <>
struct DeferredContainer<Platform::ListK> {
  template <class T>
  static List<T> of(const Lazy<List<T>>& l) {
    return listLater(l, [](const List<T>& xs) -> const List<T>& { return xs; });
  }
};

// The list zip examines nothing until its result is used; its first cell
// then needs the second list when the first has a cell.
template <>
struct ZipLater<Platform::ListK> {
  template <class XA, class XB, class Kont>
  static auto zipping(const XA& a, const XB& b, const Kont& k) {
    return k(laterOf<Platform::ListK>(a), laterOf<Platform::ListK>(b));
  }
  template <class T>
  static bool needsNext(const List<T>& xs) {
    return !xs.null();
  }
};

// The two halves of a deferred pair of lists, each read from it when used.
template <class A, class B>
std::pair<List<A>, List<B>> splitLater(const Lazy<std::pair<List<A>, List<B>>>& r) {
  return {List<A>::lazilyAfter(r, [r] { return r.get().first; }), List<B>::lazilyAfter(r, [r] { return r.get().second; })};
}

// The list unzip: examines xs's first cell and its pair now; the rest is one
// deferred computation shared by both halves.
template <class A, class B, class G, class T>
std::pair<List<A>, List<B>> listUnzipWith(const Shared<G>& g, const List<T>& xs) {
  using Halves = std::pair<List<A>, List<B>>;
  const auto* c = xs.cell();
  if (!c) return Halves();
  std::pair<A, B> p = Platform::call(g.get(), c->headRef().lazy());
  List<T> rest = xs.tail();
  auto [as, bs] = splitLater(
      Lazy<Halves>::deferAfter(rest.node(), [g, rest]() -> Halves { return listUnzipWith<A, B>(g, rest); }));
  return Halves(List<A>::cons(Lazy<A>::value(std::move(p.first)), std::move(as)),
                List<B>::cons(Lazy<B>::value(std::move(p.second)), std::move(bs)));
}

// The pair type g gives for an element of type T.
template <class G, class T>
using UnzipPair = Platform::CallValue<G, const Lazy<T>&>;

// The list zip of deferred pairs: xs's cell is examined first; the elements
// stay deferred, so a function given one component never forces the other.
template <class A, class B>
List<std::pair<Lazy<A>, Lazy<B>>> zipLazy(const List<A>& xs, const List<B>& ys) {
  return Platform::zipWith(MkLazyPair{}, xs, ys);
}

// izipWith over lists: g i x y with positions counted from `from`.
template <class G, class A, class B>
auto listIzipWith(const Shared<G>& g, Int from, const List<A>& xs, const List<B>& ys) {
  using Step = CallOnIndexedPair<G, Int>;
  using U = Platform::CallValue<Step, const Int&, const Lazy<std::pair<Lazy<A>, Lazy<B>>>&>;
  return Platform::imapFrom<U>(Shared<Step>(Step{g}), from, zipLazy(xs, ys));
}

}  // namespace detail

template <>
struct Unisect<Platform::ListK> : UnisectDefaults<Platform::ListK> {
  template <class A, class B>
  static List<These<A, B>> align(const List<A>& xs, const List<B>& ys) {
    return detail::listAlign(xs, ys);
  }
  // The alignment and the map of g in one walk: one cell per position.
  template <class G, class A, class B>
  static auto alignWith(const G& g, const List<A>& xs, const List<B>& ys) {
    using U = Platform::CallValue<G, const Lazy<These<A, B>>&>;
    return detail::alignCells<U>(detail::TheseApplied<U, G>{Shared<G>(g)}, xs, ys);
  }
};

template <>
struct Align<Platform::ListK> : AlignDefaults<Platform::ListK> {
  template <class A>
  static List<A> nil() {
    return List<A>();
  }
};

template <>
struct Zip<Platform::ListK> : ZipDefaults<Platform::ListK> {
  template <class A, class B>
  static List<std::pair<A, B>> zip(const List<A>& xs, const List<B>& ys) {
    return Platform::zip(xs, ys);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return Platform::zipWith(g, xs, ys);
  }
};

template <>
struct Repeat<Platform::ListK> : RepeatDefaults<Platform::ListK> {
  template <class X>
  static auto repeat(const X& x) {
    return Platform::repeat(detail::lazyOf(x));
  }
};

template <>
struct Unzip<Platform::ListK> : UnzipDefaults<Platform::ListK> {
  template <class G, class T>
  static auto unzipWith(const G& g, const List<T>& xs) {
    using P = detail::UnzipPair<G, T>;
    return detail::listUnzipWith<typename P::first_type, typename P::second_type>(Shared<G>(g), xs);
  }
  template <class A, class B>
  static std::pair<List<A>, List<B>> unzip(const List<std::pair<A, B>>& xs) {
    return unzipWith(detail::Identity{}, xs);
  }
};

template <>
struct UnisectWithIndex<Platform::ListK> : UnisectWithIndexDefaults<Platform::ListK> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return Platform::imap(g, detail::listAlign(xs, ys));
  }
};

template <>
struct ZipWithIndex<Platform::ListK> : ZipWithIndexDefaults<Platform::ListK> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return detail::listIzipWith(Shared<G>(g), 0, xs, ys);
  }
};

template <>
struct RepeatWithIndex<Platform::ListK> : RepeatWithIndexDefaults<Platform::ListK> {
  template <class G>
  static auto irepeat(const G& g) {
    return Platform::imap(detail::ApplyToIndex<Int>{}, Platform::repeat(g));
  }
};

}  // namespace Data::Unisect::Internal
