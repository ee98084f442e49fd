#pragma once
// Free functions built on alignment: the semigroup merge and the padding zips.
#include <new>
#include <optional>
#include <utility>

#include <Data/Semigroup.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>

namespace Data::Unisect::Internal {

namespace detail {

// One position of salign: x, y, or x <> y.
struct SemigroupMerge {
  template <class A>
  A operator()(const These<A, A>& t) const {
    if (t.isThis()) return t.here();
    if (t.isThat()) return t.there();
    // The left value is forced first, as a call's arguments are.
    decltype(auto) x = t.here();
    return Data::Semigroup::Semigroup<A>::combine(x, t.there());
  }
};

// One position of padZip: the values present, as optional values. It only
// takes its argument apart, so it may run on evaluated values at once.
struct Pad {
  using AppliesToValues = void;
  template <class A, class B>
  std::pair<std::optional<A>, std::optional<B>> operator()(const These<A, B>& t) const {
    std::optional<A> a;
    std::optional<B> b;
    if (t.hasHere()) a.emplace(t.here());
    if (t.hasThere()) b.emplace(t.there());
    return {std::move(a), std::move(b)};
  }
  // The same of the values present (null: the side has none), made at
  // `at`, each optional written where it lives.
  template <class A, class B>
  void emplaceValues(void* at, const A* a, const B* b) const {
    auto* p = ::new (at) std::pair<std::optional<A>, std::optional<B>>();
    try {
      if (a) p->first.emplace(*a);
      if (b) p->second.emplace(*b);
    } catch (...) {
      p->~pair();
      throw;
    }
  }
};

// g (Just x) y along ys, g Nothing y past the end of xs; stops with ys.
template <class U, class G, class A, class B>
List<U> lpadWalk(const Shared<G>& g, const List<A>& xs, const List<B>& ys) {
  auto step = [g, xs, ys]() -> typename List<U>::Node {
    const auto* d = ys.cell();
    if (!d) return {};
    const auto* c = xs.cell();
    if (!c) {
      auto nothing = Lazy<std::optional<A>>::value(std::nullopt);
      return Platform::map([g, nothing](const Lazy<B>& y) { return Platform::call(g.get(), nothing, y); }, ys)
          .forceNode();
    }
    return List<U>::makeNode(Platform::deferCall<U>(g, project(c->head(), Just{}), d->headRef().lazy()),
                             lpadWalk<U>(g, xs.tail(), ys.tail()));
  };
  // ys is examined first; when it has a first cell already, xs is next, and
  // forcing it first changes nothing but lets walks nested in xs force in
  // constant stack. (An empty ys ends the walk without examining xs.)
  if (ys.evaluatedCell()) return List<U>::lazilyAfter(xs, std::move(step));
  return List<U>::lazilyAfter(ys, std::move(step));
}

}  // namespace detail

inline namespace Aligning {

// alignWith with x <> y where both sides have a position (left first).
template <class K = void, class FA>
auto salign(const FA& a, const FA& b) {
  return alignWith<K>(detail::SemigroupMerge{}, a, b);
}
// The pair of optional values at every position of either side.
template <class K = void, class FA, class FB>
auto padZip(const FA& a, const FB& b) {
  return alignWith<K>(detail::Pad{}, a, b);
}
// g applied to the two optional values at every position of either side. Each
// optional is deferred on its own side of the position: g forces only what it
// uses.
template <class K = void, class G, class FA, class FB>
auto padZipWith(const G& g, const FA& a, const FB& b) {
  using Kind = detail::KindFor<K, FA>;
  return FunctorOf<Kind>::fmap(detail::CallOnPadded<G>{Shared<G>(g)}, align<Kind>(a, b));
}

// One element per element of ys: g (Just x) y where xs has a value at that
// position, g Nothing y past its end; elements of xs past the end of ys are
// dropped. ys is examined before xs at each position. The walk ends as soon
// as ys does, without reading the rest of xs, so an unbounded xs with a
// finite ys gives a finite result. The lists may be any input ranges.
template <class G, class XS, class YS>
auto lpadZipWith(const G& g, const XS& xs, const YS& ys) {
  auto lx = Platform::asList(xs);
  auto ly = Platform::asList(ys);
  using A = typename decltype(lx)::value_type;
  using B = typename decltype(ly)::value_type;
  using U = Platform::CallValue<G, const Lazy<std::optional<A>>&, const Lazy<B>&>;
  return detail::lpadWalk<U>(Shared<G>(g), lx, ly);
}
// The pairs (Just x, y), then (Nothing, y) past the end of xs.
template <class XS, class YS>
auto lpadZip(const XS& xs, const YS& ys) {
  return lpadZipWith(detail::MkPair{}, xs, ys);
}
// One element per element of xs: g x (Just y), then g x Nothing past the end
// of ys; xs is examined first at each position.
template <class G, class XS, class YS>
auto rpadZipWith(const G& g, const XS& xs, const YS& ys) {
  auto lx = Platform::asList(xs);
  auto ly = Platform::asList(ys);
  using A = typename decltype(lx)::value_type;
  using B = typename decltype(ly)::value_type;
  Shared<G> sg(g);
  return lpadZipWith([sg](const Lazy<std::optional<B>>& y, const Lazy<A>& x) { return Platform::call(sg.get(), x, y); },
                     ly, lx);
}
// The pairs (x, Just y), then (x, Nothing) past the end of ys.
template <class XS, class YS>
auto rpadZip(const XS& xs, const YS& ys) {
  return rpadZipWith(detail::MkPair{}, xs, ys);
}

}  // namespace Aligning

}  // namespace Data::Unisect::Internal
