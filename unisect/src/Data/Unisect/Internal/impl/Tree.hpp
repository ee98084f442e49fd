/*
 * Aligns, zips, repeats and unzips trees whose labels are deferred values. Alignment pairs the two
 * roots as a These and aligns the child lists with listAlign; where both trees have a child it
 * recurses, and a lone subtree has every label wrapped as This or That. Zip applies g, deferred,
 * to each pair of roots and recurses into the zipped child lists. Unzip calls g once per label and
 * shares the resulting pair between both output trees. Each child list's unzip is deferred until a
 * half's children are examined.
 */
#pragma once
// The implementations for trees: the roots, then the children matched by
// place (no nil, no indices).
#include <utility>

#include <Data/Tree.hpp>
#include <Data/Unisect/Internal/impl/List.hpp>

namespace Data::Unisect::Internal {

namespace detail {

namespace Tr = Data::Tree;
using Data::Tree::Tree;
using Data::Tree::TreeK;

template <class A, class B>
Tree<These<A, B>> treeAlign(const Tree<A>& s, const Tree<B>& t) {
  using T = These<A, B>;
  // Each element of listAlign's result is a These of two subtrees; this lambda turns it into an
  // aligned subtree.
  auto children = Platform::map(
      [](const These<Tree<A>, Tree<B>>& p) -> Tree<T> {
        if (p.isThese()) {
          // The first subtree is examined first.
          const Tree<A>& u = p.here();
          return treeAlign(u, p.there());
        }
        // A subtree with no partner is kept in shape, with each of its labels wrapped as This
        // (here) or That (below).
        if (p.isThis()) return Tr::fmap([](const Lazy<A>& x) { return T(This<A>(x)); }, p.here());
        return Tr::fmap([](const Lazy<B>& y) { return T(That<B>(y)); }, p.there());
      },
      listAlign(s.subForest, t.subForest));
  // Both roots always exist, so the root is always a both-sided These holding the two label
  // handles.
  return Tree<T>(Lazy<T>::value(T(s.rootLabel, t.rootLabel)), std::move(children));
}

template <class U, class G, class A, class B>
Tree<U> treeZipWith(const Shared<G>& g, const Tree<A>& s, const Tree<B>& t) {
  auto children = Platform::zipWith([g](const Tree<A>& u, const Tree<B>& v) { return treeZipWith<U>(g, u, v); },
                                    s.subForest, t.subForest);
  // The root label is g applied to both labels only when it is used, so zipping never forces a
  // label.
  return Tree<U>(Platform::deferCall<U>(g, s.rootLabel, t.rootLabel), std::move(children));
}

// A tree whose every child is the whole tree again: each level is made when
// it is reached, so nothing refers back to itself.
template <class T>
Tree<T> treeRepeat(const Lazy<T>& x) {
  // The child is deferred, so building one level never calls treeRepeat again; without this the
  // recursion would never end.
  Lazy<Tree<T>> child = Lazy<Tree<T>>::defer([x] { return treeRepeat(x); });
  return Tree<T>(x, List<Tree<T>>::repeat(std::move(child)));
}

template <class A, class B>
using ForestHalves = std::pair<Tr::Forest<A>, Tr::Forest<B>>;

template <class A, class B, class G, class T>
std::pair<Tree<A>, Tree<B>> treeUnzipWith(const Shared<G>& g, const Tree<T>& t);

// The child-list unzip: the first child now, the rest deferred.
template <class A, class B, class G, class T>
ForestHalves<A, B> forestUnzipWith(const Shared<G>& g, const Tr::Forest<T>& cs) {
  using Halves = ForestHalves<A, B>;
  const auto* c = cs.cell();
  // A null cell is the empty forest, which unzips to two empty forests.
  if (!c) return Halves();
  auto [ua, ub] = treeUnzipWith<A, B>(g, c->get());
  Tr::Forest<T> rest = cs.tail();
  // The rest's unzip is one deferred computation split into two halves, so it runs at most once
  // whichever half is walked first.
  auto [ra, rb] = splitLater(
      Lazy<Halves>::deferAfter(rest.node(), [g, rest]() -> Halves { return forestUnzipWith<A, B>(g, rest); }));
  return Halves(Tr::Forest<A>::cons(std::move(ua), std::move(ra)), Tr::Forest<B>::cons(std::move(ub), std::move(rb)));
}

// g on the root label, shared by both trees; the children's unzip deferred
// and shared.
template <class A, class B, class G, class T>
std::pair<Tree<A>, Tree<B>> treeUnzipWith(const Shared<G>& g, const Tree<T>& t) {
  using P = std::pair<A, B>;
  using Halves = ForestHalves<A, B>;
  // g runs at most once per root: both trees project their labels from this one shared deferred
  // pair.
  Lazy<P> p = Platform::deferCall<P>(g, t.rootLabel);
  const Tr::Forest<T>& cs = t.subForest;
  auto [fa, fb] =
      splitLater(Lazy<Halves>::deferAfter(cs.node(), [g, cs]() -> Halves { return forestUnzipWith<A, B>(g, cs); }));
  return {Tree<A>(lazyFirst(p), std::move(fa)), Tree<B>(lazySecond(p), std::move(fb))};
}

}  // namespace detail

template <>
struct Unisect<detail::TreeK> : UnisectDefaults<detail::TreeK> {
  template <class A, class B>
  static detail::Tree<These<A, B>> align(const detail::Tree<A>& s, const detail::Tree<B>& t) {
    return detail::treeAlign(s, t);
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::Tree<A>& s, const detail::Tree<B>& t) {
    // Aligns into These labels first, then maps g over every label.
    return detail::Tr::fmap(g, detail::treeAlign(s, t));
  }
};

template <>
struct Zip<detail::TreeK> : ZipDefaults<detail::TreeK> {
  template <class A, class B>
  static detail::Tree<std::pair<A, B>> zip(const detail::Tree<A>& s, const detail::Tree<B>& t) {
    return zipWith(detail::MkPair{}, s, t);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::Tree<A>& s, const detail::Tree<B>& t) {
    using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
    return detail::treeZipWith<U>(Shared<G>(g), s, t);
  }
};

template <>
struct Repeat<detail::TreeK> : RepeatDefaults<detail::TreeK> {
  template <class X>
  static auto repeat(const X& x) {
    return detail::treeRepeat(detail::lazyOf(x));
  }
};

template <>
struct Unzip<detail::TreeK> : UnzipDefaults<detail::TreeK> {
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::Tree<T>& t) {
    using P = detail::UnzipPair<G, T>;
    return detail::treeUnzipWith<typename P::first_type, typename P::second_type>(Shared<G>(g), t);
  }
  template <class A, class B>
  static std::pair<detail::Tree<A>, detail::Tree<B>> unzip(const detail::Tree<std::pair<A, B>>& t) {
    // Identity forces each deferred pair label, and the shared projections split it.
    return unzipWith(detail::Identity{}, t);
  }
};

}  // namespace Data::Unisect::Internal
