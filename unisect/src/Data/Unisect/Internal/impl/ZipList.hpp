#pragma once
// The implementations for zip lists: the list's code on the wrapped list,
// except their own zip and an unzip that returns its pair at once.
#include <utility>

#include <Control/Applicative/ZipList.hpp>
#include <Data/Unisect/Internal/impl/List.hpp>

namespace Data::Unisect::Internal {

namespace detail {

using Control::Applicative::ZipList;
using Control::Applicative::ZipListK;

// The list a zip list wraps, and a list wrapped.
template <class T>
const List<T>& unwrap(const ZipList<T>& xs) {
  return xs.getZipList;
}
template <class T>
ZipList<T> wrap(List<T> xs) {
  return ZipList<T>{std::move(xs)};
}

// The list's alignment: the second list first.
template <>
struct AlignsSecondFirst<ZipListK> : std::true_type {};

// A zip list stands for a deferred one as its list does.
template <>
struct DeferredContainer<ZipListK> {
  template <class T>
  static ZipList<T> of(const Lazy<ZipList<T>>& l) {
    return wrap(listLater(l, [](const ZipList<T>& xs) -> const List<T>& { return unwrap(xs); }));
  }
};

}  // namespace detail

template <>
struct Unisect<detail::ZipListK> : UnisectDefaults<detail::ZipListK> {
  template <class A, class B>
  static auto align(const detail::ZipList<A>& xs, const detail::ZipList<B>& ys) {
    return detail::wrap(Unisect<Platform::ListK>::align(detail::unwrap(xs), detail::unwrap(ys)));
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::ZipList<A>& xs, const detail::ZipList<B>& ys) {
    return detail::wrap(Unisect<Platform::ListK>::alignWith(g, detail::unwrap(xs), detail::unwrap(ys)));
  }
};

template <>
struct Align<detail::ZipListK> : AlignDefaults<detail::ZipListK> {
  template <class A>
  static detail::ZipList<A> nil() {
    return detail::ZipList<A>{};
  }
};

template <>
struct Zip<detail::ZipListK> : ZipDefaults<detail::ZipListK> {
  // Its own walk: xs first (an empty xs leaves ys unexamined), then ys.
  template <class A, class B>
  static detail::ZipList<std::pair<A, B>> zip(const detail::ZipList<A>& xs, const detail::ZipList<B>& ys) {
    return detail::wrap(Platform::zipWith(detail::MkPair{}, detail::unwrap(xs), detail::unwrap(ys)));
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::ZipList<A>& xs, const detail::ZipList<B>& ys) {
    return detail::wrap(Platform::zipWith(g, detail::unwrap(xs), detail::unwrap(ys)));
  }
};

template <>
struct Repeat<detail::ZipListK> : RepeatDefaults<detail::ZipListK> {
  template <class X>
  static auto repeat(const X& x) {
    return detail::wrap(Repeat<Platform::ListK>::repeat(x));
  }
};

template <>
struct Unzip<detail::ZipListK> : UnzipDefaults<detail::ZipListK> {
  // The pair comes back at once; both halves read one shared deferred list unzip.
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::ZipList<T>& xs) {
    using P = detail::UnzipPair<G, T>;
    using A = typename P::first_type;
    using B = typename P::second_type;
    using Halves = std::pair<List<A>, List<B>>;
    Shared<G> sg(g);
    const List<T>& l = detail::unwrap(xs);
    auto [as, bs] = detail::splitLater(
        Lazy<Halves>::deferAfter(l.node(), [sg, l]() -> Halves { return detail::listUnzipWith<A, B>(sg, l); }));
    return std::pair(detail::wrap(std::move(as)), detail::wrap(std::move(bs)));
  }
  template <class A, class B>
  static auto unzip(const detail::ZipList<std::pair<A, B>>& xs) {
    return unzipWith(detail::Identity{}, xs);
  }
};

template <>
struct UnisectWithIndex<detail::ZipListK> : UnisectWithIndexDefaults<detail::ZipListK> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::ZipList<A>& xs, const detail::ZipList<B>& ys) {
    return detail::wrap(UnisectWithIndex<Platform::ListK>::ialignWith(g, detail::unwrap(xs), detail::unwrap(ys)));
  }
};

template <>
struct ZipWithIndex<detail::ZipListK> : ZipWithIndexDefaults<detail::ZipListK> {
  // Over the zip list's own zip (xs first), with deferred pairs.
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::ZipList<A>& xs, const detail::ZipList<B>& ys) {
    return detail::wrap(detail::listIzipWith(Shared<G>(g), 0, detail::unwrap(xs), detail::unwrap(ys)));
  }
};

template <>
struct RepeatWithIndex<detail::ZipListK> : RepeatWithIndexDefaults<detail::ZipListK> {
  template <class G>
  static auto irepeat(const G& g) {
    return detail::wrap(RepeatWithIndex<Platform::ListK>::irepeat(g));
  }
};

}  // namespace Data::Unisect::Internal
