#pragma once
// The implementations for sequences: alignment by lengths and splitting; no
// Repeat (they are finite).
#include <utility>

#include <Data/Sequence.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

namespace detail {

namespace Sq = Data::Sequence;
using Data::Sequence::Seq;
using Data::Sequence::SeqK;

// onlyRight that leaves the right side's elements as they stand.
struct AsTheyStand {};

// The alignment of two sequences with `both` over the common prefix and
// `onlyLeft` / `onlyRight` over the rest of the longer one.
template <class Both, class OnlyLeft, class OnlyRight, class A, class B>
auto seqAlign(const Both& both, const OnlyLeft& onlyLeft, const OnlyRight& onlyRight, const Seq<A>& xs,
              const Seq<B>& ys) {
  Int n = xs.length();
  Int m = ys.length();
  if (n == m) return Sq::zipWith(both, xs, ys);
  if (n < m) {
    auto [ys1, ys2] = ys.splitAt(n);
    if constexpr (std::is_same_v<OnlyRight, AsTheyStand>)
      return Sq::append(Sq::zipWith(both, xs, ys1), ys2);
    else
      return Sq::append(Sq::zipWith(both, xs, ys1), Sq::fmap(onlyRight, ys2));
  }
  auto [xs1, xs2] = xs.splitAt(m);
  return Sq::append(Sq::zipWith(both, xs1, ys), Sq::fmap(onlyLeft, xs2));
}

}  // namespace detail

template <>
struct Unisect<detail::SeqK> : UnisectDefaults<detail::SeqK> {
  // The constructors in place of g.
  template <class A, class B>
  static detail::Seq<These<A, B>> align(const detail::Seq<A>& xs, const detail::Seq<B>& ys) {
    return alignWith(detail::Same{}, xs, ys);
  }
  // g is applied inside the zip and the maps, with no separate pass.
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::Seq<A>& xs, const detail::Seq<B>& ys) {
    using T = These<A, B>;
    using U = Platform::CallValue<G, T>;
    Shared<G> sg(g);
    auto onlyRight = [&] {
      if constexpr (detail::KeepsThere<G, U, B>)
        return detail::AsTheyStand{};
      else
        return [sg](const Lazy<B>& y) -> U { return Platform::call(sg.get(), T(That<B>(y))); };
    }();
    return detail::seqAlign([sg](const Lazy<A>& x, const Lazy<B>& y) -> U { return Platform::call(sg.get(), T(x, y)); },
                            [sg](const Lazy<A>& x) -> U { return Platform::call(sg.get(), T(This<A>(x))); }, onlyRight,
                            xs, ys);
  }
};

template <>
struct Align<detail::SeqK> : AlignDefaults<detail::SeqK> {
  template <class A>
  static detail::Seq<A> nil() {
    return detail::Seq<A>();
  }
};

template <>
struct Zip<detail::SeqK> : ZipDefaults<detail::SeqK> {
  template <class A, class B>
  static detail::Seq<std::pair<A, B>> zip(const detail::Seq<A>& xs, const detail::Seq<B>& ys) {
    return detail::Sq::zip(xs, ys);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::Seq<A>& xs, const detail::Seq<B>& ys) {
    return detail::Sq::zipWith(g, xs, ys);
  }
};

template <>
struct Unzip<detail::SeqK> : UnzipDefaults<detail::SeqK> {
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::Seq<T>& s) {
    return detail::Sq::unzipWith(g, s);
  }
  template <class A, class B>
  static auto unzip(const detail::Seq<std::pair<A, B>>& s) {
    return detail::Sq::unzip(s);
  }
};

template <>
struct UnisectWithIndex<detail::SeqK> : UnisectWithIndexDefaults<detail::SeqK> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::Seq<A>& xs, const detail::Seq<B>& ys) {
    return detail::Sq::mapWithIndex(g, Unisect<detail::SeqK>::align(xs, ys));
  }
};

template <>
struct ZipWithIndex<detail::SeqK> : ZipWithIndexDefaults<detail::SeqK> {
  // Over the zip of deferred pairs: g forces only the components it uses.
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::Seq<A>& xs, const detail::Seq<B>& ys) {
    return detail::Sq::mapWithIndex(detail::CallOnIndexedPair<G, Int>{Shared<G>(g)},
                                    detail::Sq::zipWith(detail::MkLazyPair{}, xs, ys));
  }
};

}  // namespace Data::Unisect::Internal
