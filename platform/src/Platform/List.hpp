#pragma once
// The lazy cons list (ListType.hpp) and its operations: building from ranges,
// maps, zips and their instances.
#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Platform/ListRun.hpp>

#include <iterator>
#include <memory>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {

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
    return List<T>::makeNode(c->head(), Platform::take(n - 1, *xs.restOf(c)));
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
  for (const List<T>* at = &xs; const auto* c = at->cell(); at = at->restOf(c)) out.push_back(c->get());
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
    if (!equalForced(*c, *d)) return false;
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
