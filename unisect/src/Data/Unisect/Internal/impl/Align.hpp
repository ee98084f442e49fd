#pragma once
// Alignment: Unisect (every position of either side), Align (the empty
// container) and Unalign (the inverse), with their free operations.
#include <concepts>
#include <utility>

#include <Data/Unisect/Internal/impl/Support.hpp>

namespace Data::Unisect::Internal {

inline namespace Aligning {

// ---------------------------------------------------------------------------
// Unisect: alignment, keeping every position of either side.

template <class K>
struct Unisect : Platform::Marker {};

template <class K, class Self = Unisect<K>>
struct UnisectDefaults {
  using FunctorImpl = FunctorOf<K>;  // slot 0

  // align a b = alignWith id a b
  template <class FA, class FB>
  static auto align(const FA& a, const FB& b) {
    return Self::alignWith(detail::Identity{}, a, b);
  }
  // alignWith g a b = fmap g (align a b)
  template <class G, class FA, class FB>
  static auto alignWith(const G& g, const FA& a, const FB& b) {
    return FunctorImpl::fmap(g, Self::align(a, b));
  }
};

template <class K>
concept IsUnisect = Platform::Specialised<Unisect<K>> && Data::Functor::IsFunctor<K> &&
                    requires(const App<K, int>& a, const App<K, char>& b) {
                      { Unisect<K>::align(a, b) } -> std::same_as<App<K, These<int, char>>>;
                      { Unisect<K>::alignWith(detail::ProbeThese{}, a, b) } -> std::same_as<App<K, long>>;
                    };

// ---------------------------------------------------------------------------
// Align: alignment with an empty container.

template <class K>
struct Align : Platform::Marker {};

template <class K, class Self = Align<K>>
struct AlignDefaults {
  using UnisectImpl = Unisect<K>;  // slot 0
  // nil has no default.
};

template <class K>
concept IsAlign = Platform::Specialised<Align<K>> && IsUnisect<K> && requires {
  { Align<K>::template nil<int>() } -> std::same_as<App<K, int>>;
};

// ---------------------------------------------------------------------------
// Unalign: the inverse of alignment.

template <class K>
struct Unalign : Platform::Marker {};

template <class K, class Self = Unalign<K>>
struct UnalignDefaults {
  using UnisectImpl = Unisect<K>;  // slot 0

  // unalign x = unalignWith id x
  template <class FT>
  static auto unalign(const FT& x) {
    return Self::unalignWith(detail::Identity{}, x);
  }
  // unalignWith g x = unalign (fmap g x)
  template <class G, class FC>
  static auto unalignWith(const G& g, const FC& x) {
    return Self::unalign(UnisectImpl::FunctorImpl::fmap(g, x));
  }
};

template <class K>
concept IsUnalign = Platform::Specialised<Unalign<K>> && IsUnisect<K> &&
                    requires(const App<K, These<int, char>>& t, const App<K, long>& c) {
                      { Unalign<K>::unalign(t) } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
                      {
                        Unalign<K>::unalignWith(detail::ProbeSplit{}, c)
                      } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
                    };

}  // namespace Aligning

namespace detail {

// The implementations the operations use: a kind without one stops here.
template <class K>
struct UnisectOf : Unisect<K> {
  static_assert(Platform::Specialised<Unisect<K>>,
                "no Unisect implementation for this container kind: specialise "
                "Data::Unisect::Internal::Unisect<K>, deriving from UnisectDefaults<K>");
};
template <class K>
struct AlignOf : Align<K> {
  static_assert(Platform::Specialised<Align<K>>,
                "no Align implementation for this container kind: specialise "
                "Data::Unisect::Internal::Align<K>, deriving from AlignDefaults<K>");
};
template <class K>
struct UnalignOf : Unalign<K> {
  static_assert(Platform::Specialised<Unalign<K>>,
                "no Unalign implementation for this container kind: specialise "
                "Data::Unisect::Internal::Unalign<K>, deriving from UnalignDefaults<K>");
};

// align / alignWith of kind K over two deferred containers, each computed
// only when the alignment examines it, in the order it examines them (both
// first, in that order, where K's containers are values).
template <class K, class FA, class FB>
auto alignDeferred(const Lazy<FA>& a, const Lazy<FB>& b) {
  return deferredSides<K>(a, b, [](const auto& x, const auto& y) { return UnisectOf<K>::align(x, y); });
}
template <class K, class G, class FA, class FB>
auto alignWithDeferred(const G& g, const Lazy<FA>& a, const Lazy<FB>& b) {
  return deferredSides<K>(a, b, [&g](const auto& x, const auto& y) { return UnisectOf<K>::alignWith(g, x, y); });
}

}  // namespace detail

// ---------------------------------------------------------------------------
// The operations as free functions. The kind comes from the first container
// argument unless it is named: align(xs, ys), nil<ListK, int>().

inline namespace Aligning {

// Every position of either side, tagged This / That / These.
template <class K = void, class FA, class FB>
auto align(const FA& a, const FB& b) {
  return detail::UnisectOf<detail::KindFor<K, FA>>::align(a, b);
}
// g applied to the These value at every position of either side.
template <class K = void, class G, class FA, class FB>
auto alignWith(const G& g, const FA& a, const FB& b) {
  return detail::UnisectOf<detail::KindFor<K, FA>>::alignWith(g, a, b);
}
// The empty container.
template <class K, class A>
auto nil() {
  return detail::AlignOf<K>::template nil<A>();
}
// The left and right values of a container of These values.
template <class K = void, class FT>
auto unalign(const FT& x) {
  return detail::UnalignOf<detail::KindFor<K, FT>>::unalign(x);
}
template <class K = void, class G, class FC>
auto unalignWith(const G& g, const FC& x) {
  return detail::UnalignOf<detail::KindFor<K, FC>>::unalignWith(g, x);
}

}  // namespace Aligning

}  // namespace Data::Unisect::Internal
