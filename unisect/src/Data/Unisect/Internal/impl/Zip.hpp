#pragma once
// Zipping: Zip (the positions present on both sides), Repeat (a value at every
// position) and Unzip (the inverse), with their free operations.
#include <concepts>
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

// The implementations the operations use: a kind without one stops here.
template <class K>
struct ZipOf : Zip<K> {
  static_assert(Platform::Specialised<Zip<K>>,
                "no Zip implementation for this container kind: specialise "
                "Data::Unisect::Internal::Zip<K>, deriving from ZipDefaults<K>");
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

// The pairs at the positions present on both sides.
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
