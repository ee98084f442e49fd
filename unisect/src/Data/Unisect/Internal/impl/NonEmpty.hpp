#pragma once
// The implementations for non-empty lists: the heads, then the list code over
// the tails. No Align: there is no empty one.
#include <utility>

#include <Data/List/NonEmpty.hpp>
#include <Data/Unisect/Internal/impl/List.hpp>

namespace Data::Unisect::Internal {

namespace detail {

using Data::List::NonEmpty::NonEmpty;
using Data::List::NonEmpty::NonEmptyK;

}  // namespace detail

template <>
struct Unisect<detail::NonEmptyK> : UnisectDefaults<detail::NonEmptyK> {
  // These of the heads, then the list alignment of the tails.
  template <class A, class B>
  static detail::NonEmpty<These<A, B>> align(const detail::NonEmpty<A>& a, const detail::NonEmpty<B>& b) {
    using T = These<A, B>;
    return detail::NonEmpty<T>{Lazy<T>::value(T(a.head, b.head)), detail::listAlign(a.tail, b.tail)};
  }
  // g over the head of the alignment and the list map of g over its tail.
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::NonEmpty<A>& a, const detail::NonEmpty<B>& b) {
    using U = Platform::CallValue<G, const Lazy<These<A, B>>&>;
    auto t = align(a, b);
    Shared<G> sg(g);
    return detail::NonEmpty<U>{Platform::deferCall<U>(sg, t.head), Platform::mapShared<U>(sg, t.tail)};
  }
};

template <>
struct Zip<detail::NonEmptyK> : ZipDefaults<detail::NonEmptyK> {
  template <class A, class B>
  static detail::NonEmpty<std::pair<A, B>> zip(const detail::NonEmpty<A>& a, const detail::NonEmpty<B>& b) {
    return Data::List::NonEmpty::zip(a, b);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::NonEmpty<A>& a, const detail::NonEmpty<B>& b) {
    return Data::List::NonEmpty::zipWith(g, a, b);
  }
};

template <>
struct Repeat<detail::NonEmptyK> : RepeatDefaults<detail::NonEmptyK> {
  template <class X>
  static auto repeat(const X& x) {
    return Data::List::NonEmpty::repeat(detail::lazyOf(x));
  }
};

template <>
struct Unzip<detail::NonEmptyK> : UnzipDefaults<detail::NonEmptyK> {
  // g runs once per element: its results are shared by both halves.
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::NonEmpty<T>& ne) {
    using P = detail::UnzipPair<G, T>;
    Shared<G> sg(g);
    return unzip(detail::NonEmpty<P>{Platform::deferCall<P>(sg, ne.head), Platform::mapShared<P>(sg, ne.tail)});
  }
  // Nothing is examined until a part is used.
  template <class A, class B>
  static std::pair<detail::NonEmpty<A>, detail::NonEmpty<B>> unzip(const detail::NonEmpty<std::pair<A, B>>& ne) {
    return {{detail::lazyFirst(ne.head), Platform::map(detail::First{}, ne.tail)},
            {detail::lazySecond(ne.head), Platform::map(detail::Second{}, ne.tail)}};
  }
};

template <>
struct UnisectWithIndex<detail::NonEmptyK> : UnisectWithIndexDefaults<detail::NonEmptyK> {
  // g 0 on the head of the alignment, then 1, 2, ... along its tail.
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::NonEmpty<A>& a, const detail::NonEmpty<B>& b) {
    using U = Platform::CallValue<G, const Int&, const Lazy<These<A, B>>&>;
    auto t = Unisect<detail::NonEmptyK>::align(a, b);
    Shared<G> sg(g);
    return detail::NonEmpty<U>{Platform::deferCall<U>(sg, Int{0}, t.head), Platform::imapFrom<U>(sg, 1, t.tail)};
  }
};

template <>
struct ZipWithIndex<detail::NonEmptyK> : ZipWithIndexDefaults<detail::NonEmptyK> {
  // g 0 with the heads, then 1, 2, ... along the list zip of the tails, whose
  // pairs keep their elements deferred.
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::NonEmpty<A>& a, const detail::NonEmpty<B>& b) {
    using U = Platform::CallValue<G, const Int&, const Lazy<A>&, const Lazy<B>&>;
    Shared<G> sg(g);
    return detail::NonEmpty<U>{Platform::deferCall<U>(sg, Int{0}, a.head, b.head),
                               detail::listIzipWith(sg, 1, a.tail, b.tail)};
  }
};

template <>
struct RepeatWithIndex<detail::NonEmptyK> : RepeatWithIndexDefaults<detail::NonEmptyK> {
  // g 0, then the held g applied to 1, 2, ...
  template <class G>
  static auto irepeat(const G& g) {
    using U = Platform::CallValue<G, const Int&>;
    using Step = detail::ApplyToIndex<Int>;
    Shared<G> sg(g);
    return detail::NonEmpty<U>{Platform::deferCall<U>(sg, Int{0}),
                               Platform::imapFrom<U>(Shared<Step>(Step{}), 1, Platform::repeat(g))};
  }
};

}  // namespace Data::Unisect::Internal
