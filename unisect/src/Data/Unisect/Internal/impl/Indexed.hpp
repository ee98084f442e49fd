#pragma once
// The indexed forms: UnisectWithIndex, ZipWithIndex and RepeatWithIndex pass
// each position's index to the function, with their free operations.
#include <concepts>

#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

inline namespace Indexing {

// ---------------------------------------------------------------------------
// UnisectWithIndex: alignment passing each position's index.

template <class K>
struct UnisectWithIndex : Platform::Marker {};

template <class K, class Self = UnisectWithIndex<K>>
struct UnisectWithIndexDefaults {
  using FunctorWithIndexImpl = FunctorWithIndex<K>;  // slot 0
  using UnisectImpl = Unisect<K>;                    // slot 1
  using Index = typename FunctorWithIndexImpl::Index;

  // ialignWith g a b = imap g (align a b)
  template <class G, class FA, class FB>
  static auto ialignWith(const G& g, const FA& a, const FB& b) {
    return FunctorWithIndexImpl::imap(g, UnisectImpl::align(a, b));
  }
};

template <class K>
concept IsUnisectWithIndex =
    Platform::Specialised<UnisectWithIndex<K>> && IsUnisect<K> && Data::Functor::WithIndex::IsFunctorWithIndex<K> &&
    requires(const App<K, int>& a, const App<K, char>& b) {
      {
        UnisectWithIndex<K>::ialignWith(detail::ProbeIThese<typename UnisectWithIndex<K>::Index>{}, a, b)
      } -> std::same_as<App<K, long>>;
    };

// ---------------------------------------------------------------------------
// ZipWithIndex: zipping passing each position's index.

template <class K>
struct ZipWithIndex : Platform::Marker {};

template <class K, class Self = ZipWithIndex<K>>
struct ZipWithIndexDefaults {
  using UnisectWithIndexImpl = UnisectWithIndex<K>;  // slot 0
  using ZipImpl = Zip<K>;                            // slot 1
  using Index = typename UnisectWithIndexImpl::Index;

  // izipWith g a b = imap (\i p -> g i (fst p) (snd p)) (zip a b), the pair
  // examined only when g uses a component.
  template <class G, class FA, class FB>
  static auto izipWith(const G& g, const FA& a, const FB& b) {
    return UnisectWithIndexImpl::FunctorWithIndexImpl::imap(detail::CallOnIndexedPair<G, Index>{Shared<G>(g)},
                                                            ZipImpl::zip(a, b));
  }
};

template <class K>
concept IsZipWithIndex = Platform::Specialised<ZipWithIndex<K>> && IsUnisectWithIndex<K> && IsZip<K> &&
                         requires(const App<K, int>& a, const App<K, char>& b) {
                           {
                             ZipWithIndex<K>::izipWith(detail::ProbeIZip<typename ZipWithIndex<K>::Index>{}, a, b)
                           } -> std::same_as<App<K, long>>;
                         };

// ---------------------------------------------------------------------------
// RepeatWithIndex: a container holding g applied to each position's index.

template <class K>
struct RepeatWithIndex : Platform::Marker {};

template <class K, class Self = RepeatWithIndex<K>>
struct RepeatWithIndexDefaults {
  using ZipWithIndexImpl = ZipWithIndex<K>;  // slot 0
  using RepeatImpl = Repeat<K>;              // slot 1
  using Index = typename ZipWithIndexImpl::Index;

  // irepeat g = imap (\i h -> h i) (repeat g): each position calls g with its
  // index when the element is used.
  template <class G>
  static auto irepeat(const G& g) {
    return ZipWithIndexImpl::UnisectWithIndexImpl::FunctorWithIndexImpl::imap(detail::ApplyToIndex<Index>{},
                                                                               RepeatImpl::repeat(g));
  }
};

template <class K>
concept IsRepeatWithIndex = Platform::Specialised<RepeatWithIndex<K>> && IsZipWithIndex<K> && IsRepeat<K> && requires {
  {
    RepeatWithIndex<K>::irepeat(detail::ProbeIRepeat<typename RepeatWithIndex<K>::Index>{})
  } -> std::same_as<App<K, long>>;
};

}  // namespace Indexing

namespace detail {

// The implementations the operations use: a kind without one stops here.
template <class K>
struct UnisectWithIndexOf : UnisectWithIndex<K> {
  static_assert(Platform::Specialised<UnisectWithIndex<K>>,
                "no UnisectWithIndex implementation for this container kind: specialise "
                "Data::Unisect::Internal::UnisectWithIndex<K>, deriving from UnisectWithIndexDefaults<K>");
};
template <class K>
struct ZipWithIndexOf : ZipWithIndex<K> {
  static_assert(Platform::Specialised<ZipWithIndex<K>>,
                "no ZipWithIndex implementation for this container kind: specialise "
                "Data::Unisect::Internal::ZipWithIndex<K>, deriving from ZipWithIndexDefaults<K>");
};
template <class K>
struct RepeatWithIndexOf : RepeatWithIndex<K> {
  static_assert(Platform::Specialised<RepeatWithIndex<K>>,
                "no RepeatWithIndex implementation for this container kind: specialise "
                "Data::Unisect::Internal::RepeatWithIndex<K>, deriving from RepeatWithIndexDefaults<K>");
};

}  // namespace detail

// ---------------------------------------------------------------------------
// The operations as free functions: izipWith(g, xs, ys), irepeat<ListK>(g).

inline namespace Indexing {

// g applied to each position's index and These value.
template <class K = void, class G, class FA, class FB>
auto ialignWith(const G& g, const FA& a, const FB& b) {
  return detail::UnisectWithIndexOf<detail::KindFor<K, FA>>::ialignWith(g, a, b);
}
// g applied to each common position's index and the two values.
template <class K = void, class G, class FA, class FB>
auto izipWith(const G& g, const FA& a, const FB& b) {
  return detail::ZipWithIndexOf<detail::KindFor<K, FA>>::izipWith(g, a, b);
}
// g applied to each position's index, when the element is used.
template <class K, class G>
auto irepeat(const G& g) {
  return detail::RepeatWithIndexOf<K>::irepeat(g);
}

}  // namespace Indexing

}  // namespace Data::Unisect::Internal
