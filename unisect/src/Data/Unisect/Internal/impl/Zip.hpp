#pragma once
// Zipping: Zip (the positions present on both sides), Repeat (a value at every
// position) and Unzip (the inverse), with their free operations.
#include <concepts>
#include <type_traits>
#include <utility>

#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>

namespace Data::Unisect::Internal {

inline namespace Zipping {

// ---------------------------------------------------------------------------
// Zip: the positions present on both sides.

template <class K>
struct Zip : Platform::Marker {};

template <class K, class Self = Zip<K>>
struct ZipDefaults {
  using UnisectImpl = Unisect<K>;  // slot 0

  // zip a b = zipWith (,) a b
  template <class FA, class FB>
  static auto zip(const FA& a, const FB& b) {
    return Self::zipWith(detail::MkPair{}, a, b);
  }
  // zipWith g a b = fmap (\p -> g (fst p) (snd p)) (zip a b), the pair examined
  // only when g uses a component.
  template <class G, class FA, class FB>
  static auto zipWith(const G& g, const FA& a, const FB& b) {
    return UnisectImpl::FunctorImpl::fmap(detail::CallOnPair<G>{Shared<G>(g)}, Self::zip(a, b));
  }
};

template <class K>
concept IsZip = Platform::Specialised<Zip<K>> && IsUnisect<K> && requires(const App<K, int>& a, const App<K, char>& b) {
  { Zip<K>::zip(a, b) } -> std::same_as<App<K, std::pair<int, char>>>;
  { Zip<K>::zipWith(detail::ProbeZip{}, a, b) } -> std::same_as<App<K, long>>;
};

// ---------------------------------------------------------------------------
// Repeat: a container with a value at every position.

template <class K>
struct Repeat : Platform::Marker {};

template <class K, class Self = Repeat<K>>
struct RepeatDefaults {
  using ZipImpl = Zip<K>;  // slot 0
  // repeat has no default.
};

template <class K>
concept IsRepeat = Platform::Specialised<Repeat<K>> && IsZip<K> && requires(const int& x) {
  { Repeat<K>::repeat(x) } -> std::same_as<App<K, int>>;
};

// ---------------------------------------------------------------------------
// Unzip: the inverse of zipping. (unzipWith comes before unzip.)

template <class K>
struct Unzip : Platform::Marker {};

template <class K, class Self = Unzip<K>>
struct UnzipDefaults {
  using ZipImpl = Zip<K>;  // slot 0

  // unzipWith g x = unzip (fmap g x)
  template <class G, class FC>
  static auto unzipWith(const G& g, const FC& x) {
    return Self::unzip(ZipImpl::UnisectImpl::FunctorImpl::fmap(g, x));
  }
  // unzip x = unzipWith id x
  template <class FP>
  static auto unzip(const FP& x) {
    return Self::unzipWith(detail::Identity{}, x);
  }
};

template <class K>
concept IsUnzip = Platform::Specialised<Unzip<K>> && IsZip<K> &&
                  requires(const App<K, std::pair<int, char>>& p, const App<K, long>& c) {
                    {
                      Unzip<K>::unzipWith(detail::ProbeUnzip{}, c)
                    } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
                    { Unzip<K>::unzip(p) } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
                  };

}  // namespace Zipping

namespace detail {

// ---------------------------------------------------------------------------
// Deferred operands (a fold's deferred rest, a product's fields, the inner
// containers of a composition): each kind takes them as its zip examines them.

// The container itself, or a deferred one forced.
template <class X>
decltype(auto) forced(const X& x) {
  if constexpr (Platform::IsLazy<X>)
    return x.get();
  else
    return (x);
}

// Whether the zip of kind K examines its second container before its first
// (the hash map's does).
template <class K>
struct ZipsSecondFirst : std::false_type {};

// How kind K zips operands that may be deferred (Lazy of the container):
// zipping(a, b, k) gives k the two containers, each forced only where and
// when the kind's zip examines it. By default both are forced at once, in
// the order the zip examines them. needsNext(a): whether the zip of a with
// a deferred operand needs that operand as soon as its result is used (what
// it examines to know is examined); a fold then reads ahead over such
// operands in a loop rather than forcing one nested in the other. A kind
// whose containers can stand for deferred ones says so by its
// DeferredContainer.
template <class K>
struct ZipLater {
  template <class XA, class XB, class Kont>
  static auto zipping(const XA& a, const XB& b, const Kont& k) {
    if constexpr (ZipsSecondFirst<K>::value) {
      decltype(auto) y = forced(b);
      return k(forced(a), y);
    } else {
      decltype(auto) x = forced(a);
      return k(x, forced(b));
    }
  }
  template <class FA>
  static bool needsNext(const FA&) {
    return true;
  }
};

// The implementations the operations use: a kind without one stops here.
// A deferred second operand goes through the kind's ZipLater.
template <class K>
struct ZipOf : Zip<K> {
  static_assert(Platform::Specialised<Zip<K>>,
                "no Zip implementation for this container kind: specialise "
                "Data::Unisect::Internal::Zip<K>, deriving from ZipDefaults<K>");
  using Zip<K>::zip;
  using Zip<K>::zipWith;
  template <class FA, class FB>
  static auto zip(const FA& a, const Lazy<FB>& b) {
    return ZipLater<K>::zipping(a, b, [](const auto& x, const auto& y) { return Zip<K>::zip(x, y); });
  }
  template <class G, class FA, class FB>
  static auto zipWith(const G& g, const FA& a, const Lazy<FB>& b) {
    return ZipLater<K>::zipping(a, b, [&g](const auto& x, const auto& y) { return Zip<K>::zipWith(g, x, y); });
  }
};
template <class K>
struct RepeatOf : Repeat<K> {
  static_assert(Platform::Specialised<Repeat<K>>,
                "no Repeat implementation for this container kind: specialise "
                "Data::Unisect::Internal::Repeat<K>, deriving from RepeatDefaults<K>");
};
template <class K>
struct UnzipOf : Unzip<K> {
  static_assert(Platform::Specialised<Unzip<K>>,
                "no Unzip implementation for this container kind: specialise "
                "Data::Unisect::Internal::Unzip<K>, deriving from UnzipDefaults<K>");
};

}  // namespace detail

// ---------------------------------------------------------------------------
// The operations as free functions: zip(xs, ys), repeat<TreeK>(x).

inline namespace Zipping {

// The pairs at the positions present on both sides. The second operand may
// be deferred (Lazy): it is then forced only where the kind's zip examines it.
template <class K = void, class FA, class FB>
auto zip(const FA& a, const FB& b) {
  return detail::ZipOf<detail::KindFor<K, FA>>::zip(a, b);
}
template <class K = void, class G, class FA, class FB>
auto zipWith(const G& g, const FA& a, const FB& b) {
  return detail::ZipOf<detail::KindFor<K, FA>>::zipWith(g, a, b);
}
// x at every position.
template <class K, class X>
auto repeat(const X& x) {
  return detail::RepeatOf<K>::repeat(x);
}
// The first and second components of g applied at every position.
template <class K = void, class G, class FC>
auto unzipWith(const G& g, const FC& x) {
  return detail::UnzipOf<detail::KindFor<K, FC>>::unzipWith(g, x);
}
template <class K = void, class FP>
auto unzip(const FP& x) {
  return detail::UnzipOf<detail::KindFor<K, FP>>::unzip(x);
}

// Each half by its own fmap of the projection: the container is traversed once
// for each half that is used.
template <class K = void, class FP>
auto unzipDefault(const FP& x) {
  using Kind = detail::KindFor<K, FP>;
  return std::pair(FunctorOf<Kind>::fmap(detail::First{}, x), FunctorOf<Kind>::fmap(detail::Second{}, x));
}

}  // namespace Zipping

}  // namespace Data::Unisect::Internal
