#pragma once
// Data.Zip: zipping, repetition and unzipping (Zip, Repeat, Unzip), and the
// position-wise wrapper Zippy.
//
// Zippy<K, A> wraps a container of kind K and combines position by
// position: x <> y is the container's zipWith of the elements' <>, mempty
// and pure are its repeat, <*> applies the functions at each position to the
// elements at the same position. It shows and reads as the record
// "Zippy {getZippy = ...}". The wrapper is the container itself: no
// operation copies it or adds to it.
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Functor.hpp>
#include <Data/List/NonEmpty.hpp>
#include <Data/Monoid.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Unisect/Internal.hpp>
#include <Platform/Call.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ord.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace Data::Zip {

using namespace Data::Unisect::Internal::Zipping;

namespace UI = Data::Unisect::Internal;
using Data::Functor::App;
using Platform::Int;
using Platform::Lazy;

template <class K, class A>
struct Zippy {
  using value_type = A;
  App<K, A> getZippy;

  friend bool operator==(const Zippy& a, const Zippy& b) { return a.getZippy == b.getZippy; }
};

template <class K>
struct ZippyK {
  template <class A>
  using Apply = Zippy<K, A>;
};

namespace detail {

template <class K, class X>
Zippy<K, UI::detail::ElemT<X>> wrap(X x) {
  return {std::move(x)};
}

// The elements' <>, and their mappend.
struct Combine {
  template <class A>
  A operator()(const A& x, const A& y) const {
    return Data::Semigroup::Semigroup<A>::combine(x, y);
  }
};
struct Mappend {
  template <class A>
  A operator()(const A& x, const A& y) const {
    return Data::Monoid::Monoid<A>::mappend(x, y);
  }
};
// f applied to x, f being the element of a container of functions.
struct Apply {
  template <class F, class X>
  auto operator()(const F& f, const Lazy<X>& x) const {
    return Platform::call(f, x);
  }
};
// The first / the second of two elements.
struct KeepLeft {
  template <class X, class Y>
  X operator()(const Lazy<X>& x, const Lazy<Y>&) const {
    return x.get();
  }
};
struct KeepRight {
  template <class X, class Y>
  Y operator()(const Lazy<X>&, const Lazy<Y>& y) const {
    return y.get();
  }
};

}  // namespace detail

// ---------------------------------------------------------------------------
// Combining (requires Zip of K and Semigroup of A; Repeat and Monoid for
// mempty and mconcat).

// The containers' zipWith of the elements' <>.
template <class K, class A>
Zippy<K, A> combine(const Zippy<K, A>& x, const Zippy<K, A>& y) {
  return {UI::detail::ZipOf<K>::zipWith(detail::Combine{}, x.getZippy, y.getZippy)};
}
namespace detail {

// The folds nest their zips to the right, each zipping an operand with the
// deferred fold of the operands after it. Forcing that deferred rest runs a
// loop: it reads ahead over the operands whose zip needs the next one as soon
// as its result is used (ZipLater::needsNext), in the order the nested zips
// would examine them, then zips them back to front, each with the evaluated
// fold after it. So the rest nests no force per operand, and reads no
// operand beyond the first whose zip does not need the next one.
template <class K, class C, class Op>
C zipBack(const Op& op, std::vector<C>& held, C acc) {
  while (!held.empty()) {
    acc = UI::detail::ZipOf<K>::zipWith(op, held.back(), acc);
    held.pop_back();
  }
  return acc;
}

// The fold of <> over the operands of the non-empty list xs: the rest is
// examined before each operand.
template <class K, class A>
App<K, A> sconcatFrom(const Platform::List<Zippy<K, A>>& xs) {
  using C = App<K, A>;
  using Later = UI::detail::ZipLater<K>;
  std::vector<C> held;
  Lazy<Zippy<K, A>> next = xs.headLazy();
  Platform::List<Zippy<K, A>> at = xs.tail();
  for (;;) {
    const auto* c = at.cell();
    C cur = next.get().getZippy;
    if (!c) return zipBack<K>(Combine{}, held, std::move(cur));
    if (!Later::needsNext(cur)) {
      auto rest = Lazy<C>::deferAfter(at.node(), [at] { return sconcatFrom(at); });
      return zipBack<K>(Combine{}, held, C(UI::detail::ZipOf<K>::zipWith(Combine{}, cur, rest)));
    }
    held.push_back(std::move(cur));
    next = c->head();
    at = *at.restOf(c);
  }
}

// The fold of mappend over the operands of xs, ending in mempty: each
// operand is examined before the rest after it.
template <class K, class A>
App<K, A> mconcatFrom(Platform::List<Zippy<K, A>> at) {
  using C = App<K, A>;
  using Later = UI::detail::ZipLater<K>;
  std::vector<C> held;
  for (;;) {
    const auto* c = at.cell();
    if (!c) return zipBack<K>(Mappend{}, held, C(UI::detail::RepeatOf<K>::repeat(Data::Monoid::Monoid<A>::mempty())));
    C cur = c->get().getZippy;
    at = *at.restOf(c);
    if (!Later::needsNext(cur)) {
      auto rest = Lazy<C>::deferAfter(at.node(), [at] { return mconcatFrom(at); });
      return zipBack<K>(Mappend{}, held, C(UI::detail::ZipOf<K>::zipWith(Mappend{}, cur, rest)));
    }
    held.push_back(std::move(cur));
  }
}

}  // namespace detail

// x1 <> (x2 <> (... <> xn)), the rest examined first: one element is
// returned as it is; otherwise x1 is zipped with the deferred fold of the
// rest, which is forced only where the zip examines it.
template <class K, class A>
Zippy<K, A> sconcat(const Data::List::NonEmpty::NonEmpty<Zippy<K, A>>& xs) {
  using C = App<K, A>;
  const auto* c = xs.tail.cell();
  if (!c) return xs.head.get();
  const Platform::List<Zippy<K, A>>& rest = xs.tail;
  return {UI::detail::ZipOf<K>::zipWith(detail::Combine{}, xs.head.get().getZippy,
                                        Lazy<C>::defer([rest] { return detail::sconcatFrom(rest); }))};
}
// x combined with itself n times; n must be at least 1. By repeated
// doubling, as for any semigroup: O(log n) combinations, so a huge count
// costs no more than a small one.
template <class K, class A>
Zippy<K, A> stimes(Int n, const Zippy<K, A>& x) {
  return Data::Semigroup::stimes(n, x);
}
// The container's repeat of the elements' mempty.
template <class K, class A>
Zippy<K, A> mempty() {
  return {UI::detail::RepeatOf<K>::repeat(Data::Monoid::Monoid<A>::mempty())};
}
// The containers' zipWith of the elements' mappend.
template <class K, class A>
Zippy<K, A> mappend(const Zippy<K, A>& x, const Zippy<K, A>& y) {
  return {UI::detail::ZipOf<K>::zipWith(detail::Mappend{}, x.getZippy, y.getZippy)};
}
// x1 `mappend` (x2 `mappend` (... `mappend` mempty)): always ends in mempty.
// xs is any input range (a Platform::List, a std::vector, an unbounded
// view); the list is examined, and x1 zipped with the deferred fold of the
// rest, which is forced only where the zip examines it.
template <class K, class A, class R>
Zippy<K, A> mconcat(R&& xs) {
  using C = App<K, A>;
  using L = Platform::List<Zippy<K, A>>;
  const L all = [&xs]() -> L {
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, L>)
      return xs;
    else
      return Platform::fromRange(std::forward<R>(xs));
  }();
  const auto* c = all.cell();
  if (!c) return mempty<K, A>();
  Platform::List<Zippy<K, A>> rest = *all.restOf(c);
  return {UI::detail::ZipOf<K>::zipWith(detail::Mappend{}, c->get().getZippy,
                                        Lazy<C>::deferAfter(rest.node(), [rest] { return detail::mconcatFrom(rest); }))};
}

// ---------------------------------------------------------------------------
// Mapping and application (requires Functor of K; Zip for apply, Repeat for
// pure).

template <class G, class K, class A>
auto fmap(const G& g, const Zippy<K, A>& x) {
  return detail::wrap<K>(Data::Functor::Functor<K>::fmap(g, x.getZippy));
}
// y at every position of x.
template <class K, class A, class Y>
auto replaceAll(const Y& y, const Zippy<K, A>& x) {
  return detail::wrap<K>(Data::Functor::Functor<K>::fmap([y](const Lazy<A>&) { return y; }, x.getZippy));
}
// The function at each position applied to the element at that position.
template <class K, class F, class X>
auto apply(const Zippy<K, F>& fs, const Zippy<K, X>& xs) {
  return detail::wrap<K>(UI::detail::ZipOf<K>::zipWith(detail::Apply{}, fs.getZippy, xs.getZippy));
}
// b's elements at the positions zipWith keeps / a's.
template <class K, class A, class B>
auto applyRight(const Zippy<K, A>& a, const Zippy<K, B>& b) {
  return detail::wrap<K>(UI::detail::ZipOf<K>::zipWith(detail::KeepRight{}, a.getZippy, b.getZippy));
}
template <class K, class A, class B>
auto applyLeft(const Zippy<K, A>& a, const Zippy<K, B>& b) {
  return detail::wrap<K>(UI::detail::ZipOf<K>::zipWith(detail::KeepLeft{}, a.getZippy, b.getZippy));
}
template <class G, class K, class A, class B>
auto liftF2(const G& g, const Zippy<K, A>& a, const Zippy<K, B>& b) {
  return detail::wrap<K>(UI::detail::ZipOf<K>::zipWith(g, a.getZippy, b.getZippy));
}
// x at every position.
template <class K, class X>
auto pure(const X& x) {
  return detail::wrap<K>(UI::detail::RepeatOf<K>::repeat(x));
}
template <class K, class F, class X>
auto ap(const Zippy<K, F>& fs, const Zippy<K, X>& xs) {
  return apply(fs, xs);
}
template <class G, class K, class A, class B>
auto liftA2(const G& g, const Zippy<K, A>& a, const Zippy<K, B>& b) {
  return liftF2(g, a, b);
}
template <class K, class A, class B>
auto apRight(const Zippy<K, A>& a, const Zippy<K, B>& b) {
  return applyRight(a, b);
}
template <class K, class A, class B>
auto apLeft(const Zippy<K, A>& a, const Zippy<K, B>& b) {
  return applyLeft(a, b);
}

}  // namespace Data::Zip

namespace Data::Functor {
template <class K, class T>
struct KindOf<Data::Zip::Zippy<K, T>> {
  using type = Data::Zip::ZippyK<K>;
};
template <class K>
struct Functor<Data::Zip::ZippyK<K>> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Zip::Zippy<K, T>& x) {
    return Data::Zip::fmap(g, x);
  }
};
}  // namespace Data::Functor

template <class K, class A>
  requires Data::Semigroup::IsSemigroup<A>
struct Data::Semigroup::Semigroup<Data::Zip::Zippy<K, A>> {
  static Data::Zip::Zippy<K, A> combine(const Data::Zip::Zippy<K, A>& x, const Data::Zip::Zippy<K, A>& y) {
    return Data::Zip::combine(x, y);
  }
};

template <class K, class A>
  requires Data::Monoid::IsMonoid<A>
struct Data::Monoid::Monoid<Data::Zip::Zippy<K, A>> {
  static Data::Zip::Zippy<K, A> mempty() { return Data::Zip::mempty<K, A>(); }
  static Data::Zip::Zippy<K, A> mappend(const Data::Zip::Zippy<K, A>& x, const Data::Zip::Zippy<K, A>& y) {
    return Data::Zip::mappend(x, y);
  }
};

// The record form: Zippy {getZippy = x}, in parentheses from precedence 11.
template <class K, class A>
  requires Platform::Showable<Data::Functor::App<K, A>>
struct Platform::Show<Data::Zip::Zippy<K, A>> {
  static void showsPrec(int d, const Data::Zip::Zippy<K, A>& z, std::string& out) {
    Platform::showParen(d >= 11, out, [&] {
      out += "Zippy {getZippy = ";
      Platform::showsPrec(0, z.getZippy, out);
      out += '}';
    });
  }
};

// Reads the record form, in any parentheses; outside them only up to
// precedence 11.
template <class K, class A>
  requires Platform::Readable<Data::Functor::App<K, A>>
struct Platform::Read<Data::Zip::Zippy<K, A>> {
  using Z = Data::Zip::Zippy<K, A>;
  static Parses<Z> readsPrec(int d, std::string_view s) {
    return detail::withParens<Z>(d, s, [](int e, std::string_view in) {
      Parses<Z> out;
      if (e > 11) return out;
      std::string_view t = in;
      if (!detail::expectWord(t, "Zippy") || !detail::expectChar(t, '{') || !detail::expectWord(t, "getZippy") ||
          !detail::expectChar(t, '='))
        return out;
      for (auto& [x, rest] : Platform::readsPrec<Data::Functor::App<K, A>>(0, t)) {
        std::string_view r = rest;
        if (detail::expectChar(r, '}')) out.emplace_back(Z{std::move(x)}, r);
      }
      return out;
    });
  }
};

// The containers' ordering.
template <class K, class A>
  requires Platform::OrdOf<Data::Functor::App<K, A>>
struct Platform::Ord<Data::Zip::Zippy<K, A>> {
  using Z = Data::Zip::Zippy<K, A>;
  using O = Platform::Ord<Data::Functor::App<K, A>>;
  static Ordering compare(const Z& x, const Z& y) { return O::compare(x.getZippy, y.getZippy); }
  static Z max(const Z& x, const Z& y) { return {O::max(x.getZippy, y.getZippy)}; }
  static Z min(const Z& x, const Z& y) { return {O::min(x.getZippy, y.getZippy)}; }
};
