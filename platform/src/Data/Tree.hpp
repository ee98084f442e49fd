#pragma once
// Tree: a rose tree, a node (constructor Node) with a root label and a lazy
// list of subtrees, its children. Labels are deferred; children are produced
// as the list is walked, so trees may be unbounded in breadth and depth.
#include <initializer_list>
#include <utility>

#include <Data/Functor.hpp>
#include <Platform/Call.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace Data::Tree {

using Platform::Lazy;

template <class T>
struct Tree {
  using value_type = T;
  Lazy<T> rootLabel;
  Platform::List<Tree<T>> subForest;

  Tree(Lazy<T> x, Platform::List<Tree<T>> ts) : rootLabel(std::move(x)), subForest(std::move(ts)) {}
  Tree(T x, Platform::List<Tree<T>> ts) : rootLabel(Lazy<T>::value(std::move(x))), subForest(std::move(ts)) {}

  // Equal labels and equal children, compared depth first (recursion per level).
  friend bool operator==(const Tree& a, const Tree& b) {
    return Platform::equalForced(a.rootLabel, b.rootLabel) && a.subForest == b.subForest;
  }
};

template <class T>
using Forest = Platform::List<Tree<T>>;

// The node with this label and these children.
template <class T>
Tree<T> Node(T x, Forest<T> ts) {
  return Tree<T>(std::move(x), std::move(ts));
}
template <class T>
Tree<T> Node(T x, std::initializer_list<Tree<T>> ts) {
  return Tree<T>(std::move(x), Forest<T>(ts));
}
template <class T>
Tree<T> Node(Lazy<T> x, Forest<T> ts) {
  return Tree<T>(std::move(x), std::move(ts));
}

// The kind of trees.
struct TreeK {
  template <class A>
  using Apply = Tree<A>;
};

namespace detail {
template <class U, class G, class T>
Tree<U> mapTree(const Platform::Shared<G>& g, const Tree<T>& t) {
  return Tree<U>(Platform::deferCall<U>(g, t.rootLabel),
                 Platform::map([g](const Tree<T>& c) { return mapTree<U>(g, c); }, t.subForest));
}
}  // namespace detail

// g applied to every label, each application deferred; children are mapped
// as they are reached.
template <class G, class T>
auto fmap(const G& g, const Tree<T>& t) {
  using U = Platform::CallValue<G, const Lazy<T>&>;
  return detail::mapTree<U>(Platform::Shared<G>(g), t);
}

}  // namespace Data::Tree

namespace Data::Functor {
template <class T>
struct KindOf<Data::Tree::Tree<T>> {
  using type = Data::Tree::TreeK;
};
template <>
struct Functor<Data::Tree::TreeK> {
  template <class G, class T>
  static auto fmap(const G& g, const Data::Tree::Tree<T>& t) {
    return Data::Tree::fmap(g, t);
  }
};
}  // namespace Data::Functor
