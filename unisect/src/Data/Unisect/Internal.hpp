#pragma once
// Data.Unisect.Internal: the align and zip classes, their defaults, the free
// functions built on them, and their implementations.
//
// A class is a traits struct over a container kind K (see Data/Functor.hpp),
// specialised per kind. Each class has a CRTP base of defaults that call back
// into the specialisation (Self), so a specialisation that supplies one
// operation of a pair gets the other from it; superclasses are reached as
// member aliases (UnisectImpl, ZipImpl, ...). An unspecialised class stops
// compilation with a message naming the trait to specialise, and each class
// has a concept (IsUnisect, IsZip, ...).
//
// Laziness: user functions go through the call adapter (Platform::call), so
// a function may take element values (forced left to right before the call)
// or Lazy handles (forced only if it reads them). Every result element is a
// deferred application, computed at most once, when it is first used.
//
//   class              superclasses                  operations
//   Unisect<K>         Functor<K>                    align, alignWith
//   Align<K>           Unisect<K>                    nil
//   Unalign<K>         Unisect<K>                    unalign, unalignWith
//   Zip<K>             Unisect<K>                    zip, zipWith
//   Repeat<K>          Zip<K>                        repeat
//   Unzip<K>           Zip<K>                        unzipWith, unzip
//   UnisectWithIndex<K>  FunctorWithIndex<K>, Unisect<K>   ialignWith
//   ZipWithIndex<K>      UnisectWithIndex<K>, Zip<K>       izipWith
//   RepeatWithIndex<K>   ZipWithIndex<K>, Repeat<K>        irepeat
#include <concepts>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <Control/Applicative/ZipList.hpp>
#include <Data/Functor.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Data/List/NonEmpty.hpp>
#include <Data/Semigroup.hpp>
#include <Data/Sequence.hpp>
#include <Data/These.hpp>
#include <Data/Tree.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>

namespace Data::Unisect::Internal {

using Data::Functor::App;
using Data::Functor::WithIndex::FunctorWithIndex;
using Data::These::That;
using Data::These::These;
using Data::These::This;
using Platform::Int;
using Platform::Lazy;
using Platform::List;
using Platform::Shared;

template <class K>
using FunctorOf = Data::Functor::Functor<K>;

namespace detail {

// The kind named explicitly, or else the kind of the container type C.
template <class K, class C>
using KindFor = typename std::conditional_t<std::is_void_v<K>, Data::Functor::KindOf<std::remove_cvref_t<C>>,
                                            std::type_identity<K>>::type;

// Deferred projections of a deferred pair: the pair is examined only when a
// component is used.
template <class P>
Lazy<typename P::first_type> lazyFirst(const Lazy<P>& p) {
  using A = typename P::first_type;
  if (p.hasValue()) return Lazy<A>::value(p.get().first);
  return Lazy<A>::deferAfter(p, [p]() -> A { return p.get().first; });
}
template <class P>
Lazy<typename P::second_type> lazySecond(const Lazy<P>& p) {
  using B = typename P::second_type;
  if (p.hasValue()) return Lazy<B>::value(p.get().second);
  return Lazy<B>::deferAfter(p, [p]() -> B { return p.get().second; });
}

// The identity: the element itself, computed when the result is used.
struct Identity {
  template <class X>
  X operator()(const Lazy<X>& x) const {
    return x.get();
  }
};

// The pair constructor.
struct MkPair {
  template <class A, class B>
  std::pair<A, B> operator()(const A& a, const B& b) const {
    return std::pair<A, B>(a, b);
  }
};

// The first / second component of a pair.
struct First {
  template <class A, class B>
  A operator()(const std::pair<A, B>& p) const {
    return p.first;
  }
};
struct Second {
  template <class A, class B>
  B operator()(const std::pair<A, B>& p) const {
    return p.second;
  }
};

// g called with the two components of a pair, taken by deferred projections.
template <class G>
struct CallOnPair {
  Shared<G> g;
  template <class P>
  auto operator()(const Lazy<P>& p) const {
    return Platform::call(g.get(), lazyFirst(p), lazySecond(p));
  }
};

// g called with an index and the two components of a pair (deferred projections).
template <class G, class I>
struct CallOnIndexedPair {
  Shared<G> g;
  template <class P>
  auto operator()(const I& i, const Lazy<P>& p) const {
    return Platform::call(g.get(), i, lazyFirst(p), lazySecond(p));
  }
};

// A held function applied to its position.
template <class I>
struct ApplyToIndex {
  template <class H>
  auto operator()(const I& i, const H& h) const {
    return Platform::call(h, i);
  }
};

// Probes for the concepts.
struct ProbeThese {
  long operator()(const These<int, char>&) const;
};
struct ProbeSplit {
  These<int, char> operator()(long) const;
};
struct ProbeZip {
  long operator()(int, char) const;
};
struct ProbeUnzip {
  std::pair<int, char> operator()(long) const;
};
template <class I>
struct ProbeIThese {
  long operator()(const I&, const These<int, char>&) const;
};
template <class I>
struct ProbeIZip {
  long operator()(const I&, int, char) const;
};
template <class I>
struct ProbeIRepeat {
  long operator()(const I&) const;
};

}  // namespace detail

// The name of a class, for reflection: class name and module.
struct ClassRep {
  std::string_view name;
  std::string_view module;
};

// ---------------------------------------------------------------------------
// Unisect: alignment, keeping every position of either side.

template <class K>
struct Unisect {
  static_assert(Platform::dependentFalse<K>,
                "no Unisect implementation for this container kind: specialise "
                "Data::Unisect::Internal::Unisect<K>, deriving from UnisectDefaults<K, Unisect<K>>");
};

template <class K, class Self>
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
concept IsUnisect = Data::Functor::IsFunctor<K> && requires(const App<K, int>& a, const App<K, char>& b) {
  { Unisect<K>::align(a, b) } -> std::same_as<App<K, These<int, char>>>;
  { Unisect<K>::alignWith(detail::ProbeThese{}, a, b) } -> std::same_as<App<K, long>>;
};

// ---------------------------------------------------------------------------
// Align: alignment with an empty container.

template <class K>
struct Align {
  static_assert(Platform::dependentFalse<K>,
                "no Align implementation for this container kind: specialise "
                "Data::Unisect::Internal::Align<K>, deriving from AlignDefaults<K, Align<K>>");
};

template <class K, class Self>
struct AlignDefaults {
  using UnisectImpl = Unisect<K>;  // slot 0
  // nil has no default.
};

template <class K>
concept IsAlign = IsUnisect<K> && requires {
  { Align<K>::template nil<int>() } -> std::same_as<App<K, int>>;
};

// ---------------------------------------------------------------------------
// Unalign: the inverse of alignment.

template <class K>
struct Unalign {
  static_assert(Platform::dependentFalse<K>,
                "no Unalign implementation for this container kind: specialise "
                "Data::Unisect::Internal::Unalign<K>, deriving from UnalignDefaults<K, Unalign<K>>");
};

template <class K, class Self>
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
concept IsUnalign = IsUnisect<K> && requires(const App<K, These<int, char>>& t, const App<K, long>& c) {
  { Unalign<K>::unalign(t) } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
  { Unalign<K>::unalignWith(detail::ProbeSplit{}, c) } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
};

// ---------------------------------------------------------------------------
// Zip: the positions present on both sides.

template <class K>
struct Zip {
  static_assert(Platform::dependentFalse<K>,
                "no Zip implementation for this container kind: specialise "
                "Data::Unisect::Internal::Zip<K>, deriving from ZipDefaults<K, Zip<K>>");
};

template <class K, class Self>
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
concept IsZip = IsUnisect<K> && requires(const App<K, int>& a, const App<K, char>& b) {
  { Zip<K>::zip(a, b) } -> std::same_as<App<K, std::pair<int, char>>>;
  { Zip<K>::zipWith(detail::ProbeZip{}, a, b) } -> std::same_as<App<K, long>>;
};

// ---------------------------------------------------------------------------
// Repeat: a container with a value at every position.

template <class K>
struct Repeat {
  static_assert(Platform::dependentFalse<K>,
                "no Repeat implementation for this container kind: specialise "
                "Data::Unisect::Internal::Repeat<K>, deriving from RepeatDefaults<K, Repeat<K>>");
};

template <class K, class Self>
struct RepeatDefaults {
  using ZipImpl = Zip<K>;  // slot 0
  // repeat has no default.
};

template <class K>
concept IsRepeat = IsZip<K> && requires(const int& x) {
  { Repeat<K>::repeat(x) } -> std::same_as<App<K, int>>;
};

// ---------------------------------------------------------------------------
// Unzip: the inverse of zipping. (unzipWith comes before unzip.)

template <class K>
struct Unzip {
  static_assert(Platform::dependentFalse<K>,
                "no Unzip implementation for this container kind: specialise "
                "Data::Unisect::Internal::Unzip<K>, deriving from UnzipDefaults<K, Unzip<K>>");
};

template <class K, class Self>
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
concept IsUnzip = IsZip<K> && requires(const App<K, std::pair<int, char>>& p, const App<K, long>& c) {
  { Unzip<K>::unzipWith(detail::ProbeUnzip{}, c) } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
  { Unzip<K>::unzip(p) } -> std::same_as<std::pair<App<K, int>, App<K, char>>>;
};

// ---------------------------------------------------------------------------
// UnisectWithIndex: alignment passing each position's index.

template <class K>
struct UnisectWithIndex {
  static_assert(Platform::dependentFalse<K>,
                "no UnisectWithIndex implementation for this container kind: specialise "
                "Data::Unisect::Internal::UnisectWithIndex<K>, deriving from "
                "UnisectWithIndexDefaults<K, UnisectWithIndex<K>>");
};

template <class K, class Self>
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
    IsUnisect<K> && Data::Functor::WithIndex::IsFunctorWithIndex<K> &&
    requires(const App<K, int>& a, const App<K, char>& b) {
      {
        UnisectWithIndex<K>::ialignWith(detail::ProbeIThese<typename UnisectWithIndex<K>::Index>{}, a, b)
      } -> std::same_as<App<K, long>>;
    };

// ---------------------------------------------------------------------------
// ZipWithIndex: zipping passing each position's index.

template <class K>
struct ZipWithIndex {
  static_assert(Platform::dependentFalse<K>,
                "no ZipWithIndex implementation for this container kind: specialise "
                "Data::Unisect::Internal::ZipWithIndex<K>, deriving from ZipWithIndexDefaults<K, ZipWithIndex<K>>");
};

template <class K, class Self>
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
concept IsZipWithIndex = IsUnisectWithIndex<K> && IsZip<K> && requires(const App<K, int>& a, const App<K, char>& b) {
  {
    ZipWithIndex<K>::izipWith(detail::ProbeIZip<typename ZipWithIndex<K>::Index>{}, a, b)
  } -> std::same_as<App<K, long>>;
};

// ---------------------------------------------------------------------------
// RepeatWithIndex: a container holding g applied to each position's index.

template <class K>
struct RepeatWithIndex {
  static_assert(Platform::dependentFalse<K>,
                "no RepeatWithIndex implementation for this container kind: specialise "
                "Data::Unisect::Internal::RepeatWithIndex<K>, deriving from "
                "RepeatWithIndexDefaults<K, RepeatWithIndex<K>>");
};

template <class K, class Self>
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
concept IsRepeatWithIndex = IsZipWithIndex<K> && IsRepeat<K> && requires {
  {
    RepeatWithIndex<K>::irepeat(detail::ProbeIRepeat<typename RepeatWithIndex<K>::Index>{})
  } -> std::same_as<App<K, long>>;
};

// The class names, for reflection.
template <template <class> class C>
inline constexpr ClassRep classRep{};
template <>
inline constexpr ClassRep classRep<Unisect>{"Unisect", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Align>{"Align", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Unalign>{"Unalign", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Zip>{"Zip", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Repeat>{"Repeat", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<Unzip>{"Unzip", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<UnisectWithIndex>{"UnisectWithIndex", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<ZipWithIndex>{"ZipWithIndex", "Data.Unisect.Internal"};
template <>
inline constexpr ClassRep classRep<RepeatWithIndex>{"RepeatWithIndex", "Data.Unisect.Internal"};

// ---------------------------------------------------------------------------
// The operations as free functions. The kind comes from the first container
// argument unless it is named: align(xs, ys), nil<ListK, int>(),
// repeat<TreeK>(x).

// Every position of either side, tagged This / That / These.
template <class K = void, class FA, class FB>
auto align(const FA& a, const FB& b) {
  return Unisect<detail::KindFor<K, FA>>::align(a, b);
}
// g applied to the These value at every position of either side.
template <class K = void, class G, class FA, class FB>
auto alignWith(const G& g, const FA& a, const FB& b) {
  return Unisect<detail::KindFor<K, FA>>::alignWith(g, a, b);
}
// The empty container.
template <class K, class A>
auto nil() {
  return Align<K>::template nil<A>();
}
// The left and right values of a container of These values.
template <class K = void, class FT>
auto unalign(const FT& x) {
  return Unalign<detail::KindFor<K, FT>>::unalign(x);
}
template <class K = void, class G, class FC>
auto unalignWith(const G& g, const FC& x) {
  return Unalign<detail::KindFor<K, FC>>::unalignWith(g, x);
}
// The pairs at the positions present on both sides.
template <class K = void, class FA, class FB>
auto zip(const FA& a, const FB& b) {
  return Zip<detail::KindFor<K, FA>>::zip(a, b);
}
template <class K = void, class G, class FA, class FB>
auto zipWith(const G& g, const FA& a, const FB& b) {
  return Zip<detail::KindFor<K, FA>>::zipWith(g, a, b);
}
// x at every position.
template <class K, class X>
auto repeat(const X& x) {
  return Repeat<K>::repeat(x);
}
// The first and second components of g applied at every position.
template <class K = void, class G, class FC>
auto unzipWith(const G& g, const FC& x) {
  return Unzip<detail::KindFor<K, FC>>::unzipWith(g, x);
}
template <class K = void, class FP>
auto unzip(const FP& x) {
  return Unzip<detail::KindFor<K, FP>>::unzip(x);
}
// g applied to each position's index and These value.
template <class K = void, class G, class FA, class FB>
auto ialignWith(const G& g, const FA& a, const FB& b) {
  return UnisectWithIndex<detail::KindFor<K, FA>>::ialignWith(g, a, b);
}
// g applied to each common position's index and the two values.
template <class K = void, class G, class FA, class FB>
auto izipWith(const G& g, const FA& a, const FB& b) {
  return ZipWithIndex<detail::KindFor<K, FA>>::izipWith(g, a, b);
}
// g applied to each position's index, when the element is used.
template <class K, class G>
auto irepeat(const G& g) {
  return RepeatWithIndex<K>::irepeat(g);
}

// ---------------------------------------------------------------------------
// Free functions built on the classes.

namespace detail {

// One position of salign: x, y, or x <> y.
struct SemigroupMerge {
  template <class A>
  A operator()(const These<A, A>& t) const {
    if (t.isThis()) return t.here();
    if (t.isThat()) return t.there();
    return Data::Semigroup::Semigroup<A>::combine(t.here(), t.there());
  }
};

// One position of padZip: the values present, as optional values.
struct Pad {
  template <class A, class B>
  std::pair<std::optional<A>, std::optional<B>> operator()(const These<A, B>& t) const {
    std::optional<A> a;
    std::optional<B> b;
    if (t.hasHere()) a.emplace(t.here());
    if (t.hasThere()) b.emplace(t.there());
    return {std::move(a), std::move(b)};
  }
};

// An optional value deferred on its element.
template <class A>
Lazy<std::optional<A>> justLazy(const Lazy<A>& x) {
  if (x.hasValue()) return Lazy<std::optional<A>>::value(std::optional<A>(x.get()));
  return Lazy<std::optional<A>>::deferAfter(x, [x]() -> std::optional<A> { return std::optional<A>(x.get()); });
}

// g (Just x) y along ys, g Nothing y past the end of xs; stops with ys.
template <class U, class G, class A, class B>
List<U> lpadWalk(const Shared<G>& g, const List<A>& xs, const List<B>& ys) {
  return List<U>::lazilyAfter(ys, [g, xs, ys]() -> typename List<U>::Node {
    const auto* d = ys.cell();
    if (!d) return {};
    const auto* c = xs.cell();
    if (!c) {
      auto nothing = Lazy<std::optional<A>>::value(std::nullopt);
      return Platform::map([g, nothing](const Lazy<B>& y) { return Platform::call(g.get(), nothing, y); }, ys)
          .forceNode();
    }
    return List<U>::makeNode(Platform::deferCall<U>(g, justLazy(c->head), d->head),
                            lpadWalk<U>(g, xs.tail(), ys.tail()));
  });
}

}  // namespace detail

// alignWith with x <> y where both sides have a position (left first).
template <class K = void, class FA>
auto salign(const FA& a, const FA& b) {
  return alignWith<K>(detail::SemigroupMerge{}, a, b);
}
// The pair of optional values at every position of either side.
template <class K = void, class FA, class FB>
auto padZip(const FA& a, const FB& b) {
  return alignWith<K>(detail::Pad{}, a, b);
}
// g applied to the two optional values at every position of either side.
template <class K = void, class G, class FA, class FB>
auto padZipWith(const G& g, const FA& a, const FB& b) {
  using Kind = detail::KindFor<K, FA>;
  return FunctorOf<Kind>::fmap(detail::CallOnPair<G>{Shared<G>(g)}, padZip<Kind>(a, b));
}

// One element per element of ys: g (Just x) y where xs has a value at that
// position, g Nothing y past its end; elements of xs past the end of ys are
// dropped. ys is examined before xs at each position. The walk ends as soon
// as ys does, without reading the rest of xs, so an unbounded xs with a
// finite ys gives a finite result. The lists may be any input ranges.
template <class G, class XS, class YS>
auto lpadZipWith(const G& g, const XS& xs, const YS& ys) {
  auto lx = Platform::asList(xs);
  auto ly = Platform::asList(ys);
  using A = typename decltype(lx)::value_type;
  using B = typename decltype(ly)::value_type;
  using U = Platform::CallValue<G, const Lazy<std::optional<A>>&, const Lazy<B>&>;
  return detail::lpadWalk<U>(Shared<G>(g), lx, ly);
}
// The pairs (Just x, y), then (Nothing, y) past the end of xs.
template <class XS, class YS>
auto lpadZip(const XS& xs, const YS& ys) {
  return lpadZipWith(detail::MkPair{}, xs, ys);
}
// One element per element of xs: g x (Just y), then g x Nothing past the end
// of ys; xs is examined first at each position.
template <class G, class XS, class YS>
auto rpadZipWith(const G& g, const XS& xs, const YS& ys) {
  auto lx = Platform::asList(xs);
  auto ly = Platform::asList(ys);
  using A = typename decltype(lx)::value_type;
  using B = typename decltype(ly)::value_type;
  Shared<G> sg(g);
  return lpadZipWith([sg](const Lazy<std::optional<B>>& y, const Lazy<A>& x) { return Platform::call(sg.get(), x, y); },
                     ly, lx);
}
// The pairs (x, Just y), then (x, Nothing) past the end of ys.
template <class XS, class YS>
auto rpadZip(const XS& xs, const YS& ys) {
  return rpadZipWith(detail::MkPair{}, xs, ys);
}

// Each half by its own fmap of the projection: the container is traversed once
// for each half that is used.
template <class K = void, class FP>
auto unzipDefault(const FP& x) {
  using Kind = detail::KindFor<K, FP>;
  return std::pair(FunctorOf<Kind>::fmap(detail::First{}, x), FunctorOf<Kind>::fmap(detail::Second{}, x));
}

// ===========================================================================
// Lists.

namespace detail {

// The list alignment: ys is examined first; an empty ys gives This over xs;
// then xs, an empty xs gives That over ys; else These of the heads followed
// by the deferred alignment of the tails.
template <class A, class B>
List<These<A, B>> listAlign(const List<A>& xs, const List<B>& ys) {
  using T = These<A, B>;
  return List<T>::lazilyAfter(ys, [xs, ys]() -> typename List<T>::Node {
    const auto* d = ys.cell();
    if (!d) return Platform::map([](const Lazy<A>& x) { return T(This<A>(x)); }, xs).forceNode();
    const auto* c = xs.cell();
    if (!c) return Platform::map([](const Lazy<B>& y) { return T(That<B>(y)); }, ys).forceNode();
    return List<T>::makeNode(Lazy<T>::value(T(c->head, d->head)), listAlign(xs.tail(), ys.tail()));
  });
}

// The list unzip: examines xs's first cell and its pair now; the rest is one
// deferred computation shared by both halves.
template <class A, class B, class G, class T>
std::pair<List<A>, List<B>> listUnzipWith(const Shared<G>& g, const List<T>& xs) {
  using Halves = std::pair<List<A>, List<B>>;
  const auto* c = xs.cell();
  if (!c) return Halves();
  std::pair<A, B> p = Platform::call(g.get(), c->head);
  List<T> rest = xs.tail();
  Lazy<Halves> r = Lazy<Halves>::deferAfter(rest.node(), [g, rest]() -> Halves { return listUnzipWith<A, B>(g, rest); });
  return Halves(List<A>::cons(Lazy<A>::value(std::move(p.first)), List<A>::lazilyAfter(r, [r] { return r.get().first; })),
                List<B>::cons(Lazy<B>::value(std::move(p.second)), List<B>::lazilyAfter(r, [r] { return r.get().second; })));
}

template <class G, class T>
using UnzipPair = Platform::CallValue<G, const Lazy<T>&>;

}  // namespace detail

template <>
struct Unisect<Platform::ListK> : UnisectDefaults<Platform::ListK, Unisect<Platform::ListK>> {
  template <class A, class B>
  static List<These<A, B>> align(const List<A>& xs, const List<B>& ys) {
    return detail::listAlign(xs, ys);
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return Platform::map(g, detail::listAlign(xs, ys));
  }
};

template <>
struct Align<Platform::ListK> : AlignDefaults<Platform::ListK, Align<Platform::ListK>> {
  template <class A>
  static List<A> nil() {
    return List<A>();
  }
};

template <>
struct Zip<Platform::ListK> : ZipDefaults<Platform::ListK, Zip<Platform::ListK>> {
  template <class A, class B>
  static List<std::pair<A, B>> zip(const List<A>& xs, const List<B>& ys) {
    return Platform::zip(xs, ys);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return Platform::zipWith(g, xs, ys);
  }
};

template <>
struct Repeat<Platform::ListK> : RepeatDefaults<Platform::ListK, Repeat<Platform::ListK>> {
  template <class A>
  static List<A> repeat(const A& x) {
    return Platform::repeat(x);
  }
  template <class A>
  static List<A> repeat(const Lazy<A>& x) {
    return Platform::repeat(x);
  }
};

template <>
struct Unzip<Platform::ListK> : UnzipDefaults<Platform::ListK, Unzip<Platform::ListK>> {
  template <class G, class T>
  static auto unzipWith(const G& g, const List<T>& xs) {
    using P = detail::UnzipPair<G, T>;
    return detail::listUnzipWith<typename P::first_type, typename P::second_type>(Shared<G>(g), xs);
  }
  template <class A, class B>
  static std::pair<List<A>, List<B>> unzip(const List<std::pair<A, B>>& xs) {
    return unzipWith(detail::Identity{}, xs);
  }
};

template <>
struct UnisectWithIndex<Platform::ListK> : UnisectWithIndexDefaults<Platform::ListK, UnisectWithIndex<Platform::ListK>> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return Platform::imap(g, detail::listAlign(xs, ys));
  }
};

template <>
struct ZipWithIndex<Platform::ListK> : ZipWithIndexDefaults<Platform::ListK, ZipWithIndex<Platform::ListK>> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const List<A>& xs, const List<B>& ys) {
    return Platform::imap(detail::CallOnIndexedPair<G, Int>{Shared<G>(g)}, Platform::zip(xs, ys));
  }
};

template <>
struct RepeatWithIndex<Platform::ListK> : RepeatWithIndexDefaults<Platform::ListK, RepeatWithIndex<Platform::ListK>> {
  template <class G>
  static auto irepeat(const G& g) {
    return Platform::imap(detail::ApplyToIndex<Int>{}, Platform::repeat(g));
  }
};

// ===========================================================================
// Zip lists: the list's code, except their own zip and a lazy unzip.

template <>
struct Unisect<Control::Applicative::ZipListK>
    : UnisectDefaults<Control::Applicative::ZipListK, Unisect<Control::Applicative::ZipListK>> {
  template <class A, class B>
  static auto align(const Control::Applicative::ZipList<A>& xs, const Control::Applicative::ZipList<B>& ys) {
    return Control::Applicative::ZipList{detail::listAlign(xs.getZipList, ys.getZipList)};
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const Control::Applicative::ZipList<A>& xs,
                        const Control::Applicative::ZipList<B>& ys) {
    return Control::Applicative::ZipList{Platform::map(g, detail::listAlign(xs.getZipList, ys.getZipList))};
  }
};

template <>
struct Align<Control::Applicative::ZipListK>
    : AlignDefaults<Control::Applicative::ZipListK, Align<Control::Applicative::ZipListK>> {
  template <class A>
  static Control::Applicative::ZipList<A> nil() {
    return Control::Applicative::ZipList<A>{};
  }
};

template <>
struct Zip<Control::Applicative::ZipListK>
    : ZipDefaults<Control::Applicative::ZipListK, Zip<Control::Applicative::ZipListK>> {
  // Its own walk: xs first (an empty xs leaves ys unexamined), then ys.
  template <class A, class B>
  static Control::Applicative::ZipList<std::pair<A, B>> zip(const Control::Applicative::ZipList<A>& xs,
                                                            const Control::Applicative::ZipList<B>& ys) {
    return {Platform::zipWith(detail::MkPair{}, xs.getZipList, ys.getZipList)};
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const Control::Applicative::ZipList<A>& xs,
                      const Control::Applicative::ZipList<B>& ys) {
    return Control::Applicative::ZipList{Platform::zipWith(g, xs.getZipList, ys.getZipList)};
  }
};

template <>
struct Repeat<Control::Applicative::ZipListK>
    : RepeatDefaults<Control::Applicative::ZipListK, Repeat<Control::Applicative::ZipListK>> {
  template <class A>
  static Control::Applicative::ZipList<A> repeat(const A& x) {
    return {Platform::repeat(x)};
  }
  template <class A>
  static Control::Applicative::ZipList<A> repeat(const Lazy<A>& x) {
    return {Platform::repeat(x)};
  }
};

template <>
struct Unzip<Control::Applicative::ZipListK>
    : UnzipDefaults<Control::Applicative::ZipListK, Unzip<Control::Applicative::ZipListK>> {
  // The pair comes back at once; both halves read one shared deferred list unzip.
  template <class G, class T>
  static auto unzipWith(const G& g, const Control::Applicative::ZipList<T>& xs) {
    using P = detail::UnzipPair<G, T>;
    using A = typename P::first_type;
    using B = typename P::second_type;
    using Halves = std::pair<List<A>, List<B>>;
    Shared<G> sg(g);
    const List<T>& l = xs.getZipList;
    Lazy<Halves> s = Lazy<Halves>::deferAfter(l.node(), [sg, l]() -> Halves { return detail::listUnzipWith<A, B>(sg, l); });
    return std::pair<Control::Applicative::ZipList<A>, Control::Applicative::ZipList<B>>(
        {List<A>::lazilyAfter(s, [s] { return s.get().first; })},
        {List<B>::lazilyAfter(s, [s] { return s.get().second; })});
  }
  template <class A, class B>
  static auto unzip(const Control::Applicative::ZipList<std::pair<A, B>>& xs) {
    return unzipWith(detail::Identity{}, xs);
  }
};

template <>
struct UnisectWithIndex<Control::Applicative::ZipListK>
    : UnisectWithIndexDefaults<Control::Applicative::ZipListK, UnisectWithIndex<Control::Applicative::ZipListK>> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const Control::Applicative::ZipList<A>& xs,
                         const Control::Applicative::ZipList<B>& ys) {
    return Control::Applicative::ZipList{Platform::imap(g, detail::listAlign(xs.getZipList, ys.getZipList))};
  }
};

template <>
struct ZipWithIndex<Control::Applicative::ZipListK>
    : ZipWithIndexDefaults<Control::Applicative::ZipListK, ZipWithIndex<Control::Applicative::ZipListK>> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const Control::Applicative::ZipList<A>& xs,
                       const Control::Applicative::ZipList<B>& ys) {
    return Control::Applicative::ZipList{Platform::imap(detail::CallOnIndexedPair<G, Int>{Shared<G>(g)},
                                                        Zip<Control::Applicative::ZipListK>::zip(xs, ys).getZipList)};
  }
};

template <>
struct RepeatWithIndex<Control::Applicative::ZipListK>
    : RepeatWithIndexDefaults<Control::Applicative::ZipListK, RepeatWithIndex<Control::Applicative::ZipListK>> {
  template <class G>
  static auto irepeat(const G& g) {
    return Control::Applicative::ZipList{RepeatWithIndex<Platform::ListK>::irepeat(g)};
  }
};

// ===========================================================================
// Non-empty lists (no Align: there is no empty one).

namespace detail {
namespace NE = Data::List::NonEmpty;
}

template <>
struct Unisect<Data::List::NonEmpty::NonEmptyK>
    : UnisectDefaults<Data::List::NonEmpty::NonEmptyK, Unisect<Data::List::NonEmpty::NonEmptyK>> {
  // These of the heads, then the list alignment of the tails.
  template <class A, class B>
  static detail::NE::NonEmpty<These<A, B>> align(const detail::NE::NonEmpty<A>& a, const detail::NE::NonEmpty<B>& b) {
    using T = These<A, B>;
    return detail::NE::NonEmpty<T>{Lazy<T>::value(T(a.head, b.head)), detail::listAlign(a.tail, b.tail)};
  }
  // g over the head of the alignment and the list map of g over its tail.
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::NE::NonEmpty<A>& a, const detail::NE::NonEmpty<B>& b) {
    using U = Platform::CallValue<G, const Lazy<These<A, B>>&>;
    auto t = align(a, b);
    Shared<G> sg(g);
    return detail::NE::NonEmpty<U>{Platform::deferCall<U>(sg, t.head), Platform::mapShared<U>(sg, t.tail)};
  }
};

template <>
struct Zip<Data::List::NonEmpty::NonEmptyK>
    : ZipDefaults<Data::List::NonEmpty::NonEmptyK, Zip<Data::List::NonEmpty::NonEmptyK>> {
  template <class A, class B>
  static detail::NE::NonEmpty<std::pair<A, B>> zip(const detail::NE::NonEmpty<A>& a, const detail::NE::NonEmpty<B>& b) {
    return detail::NE::zip(a, b);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::NE::NonEmpty<A>& a, const detail::NE::NonEmpty<B>& b) {
    return detail::NE::zipWith(g, a, b);
  }
};

template <>
struct Repeat<Data::List::NonEmpty::NonEmptyK>
    : RepeatDefaults<Data::List::NonEmpty::NonEmptyK, Repeat<Data::List::NonEmpty::NonEmptyK>> {
  template <class A>
  static detail::NE::NonEmpty<A> repeat(const A& x) {
    return detail::NE::repeat(x);
  }
  template <class A>
  static detail::NE::NonEmpty<A> repeat(const Lazy<A>& x) {
    return detail::NE::repeat(x);
  }
};

template <>
struct Unzip<Data::List::NonEmpty::NonEmptyK>
    : UnzipDefaults<Data::List::NonEmpty::NonEmptyK, Unzip<Data::List::NonEmpty::NonEmptyK>> {
  // g runs once per element: its results are shared by both halves.
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::NE::NonEmpty<T>& ne) {
    using P = detail::UnzipPair<G, T>;
    using A = typename P::first_type;
    using B = typename P::second_type;
    Shared<G> sg(g);
    Lazy<P> p = Platform::deferCall<P>(sg, ne.head);
    List<P> l = Platform::mapShared<P>(sg, ne.tail);
    return std::pair<detail::NE::NonEmpty<A>, detail::NE::NonEmpty<B>>(
        {detail::lazyFirst(p), Platform::map(detail::First{}, l)},
        {detail::lazySecond(p), Platform::map(detail::Second{}, l)});
  }
  template <class A, class B>
  static std::pair<detail::NE::NonEmpty<A>, detail::NE::NonEmpty<B>> unzip(
      const detail::NE::NonEmpty<std::pair<A, B>>& ne) {
    return {{detail::lazyFirst(ne.head), Platform::map(detail::First{}, ne.tail)},
            {detail::lazySecond(ne.head), Platform::map(detail::Second{}, ne.tail)}};
  }
};

template <>
struct UnisectWithIndex<Data::List::NonEmpty::NonEmptyK>
    : UnisectWithIndexDefaults<Data::List::NonEmpty::NonEmptyK, UnisectWithIndex<Data::List::NonEmpty::NonEmptyK>> {
  // g 0 on the head of the alignment, then 1, 2, ... along its tail.
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::NE::NonEmpty<A>& a, const detail::NE::NonEmpty<B>& b) {
    using U = Platform::CallValue<G, const Int&, const Lazy<These<A, B>>&>;
    auto t = Unisect<Data::List::NonEmpty::NonEmptyK>::align(a, b);
    Shared<G> sg(g);
    return detail::NE::NonEmpty<U>{Platform::deferCall<U>(sg, Int{0}, t.head),
                                   Platform::imapFrom<U>(sg, 1, t.tail)};
  }
};

template <>
struct ZipWithIndex<Data::List::NonEmpty::NonEmptyK>
    : ZipWithIndexDefaults<Data::List::NonEmpty::NonEmptyK, ZipWithIndex<Data::List::NonEmpty::NonEmptyK>> {
  // g 0 with the heads, then 1, 2, ... along the list zip of the tails.
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::NE::NonEmpty<A>& a, const detail::NE::NonEmpty<B>& b) {
    using U = Platform::CallValue<G, const Int&, const Lazy<A>&, const Lazy<B>&>;
    Shared<G> sg(g);
    using Step = detail::CallOnIndexedPair<G, Int>;
    Shared<Step> step(Step{sg});
    List<std::pair<A, B>> tails = Platform::zip(a.tail, b.tail);
    return detail::NE::NonEmpty<U>{Platform::deferCall<U>(sg, Int{0}, a.head, b.head),
                                   Platform::imapFrom<U>(step, 1, tails)};
  }
};

template <>
struct RepeatWithIndex<Data::List::NonEmpty::NonEmptyK>
    : RepeatWithIndexDefaults<Data::List::NonEmpty::NonEmptyK, RepeatWithIndex<Data::List::NonEmpty::NonEmptyK>> {
  // g 0, then the held g applied to 1, 2, ...
  template <class G>
  static auto irepeat(const G& g) {
    using U = Platform::CallValue<G, const Int&>;
    using Step = detail::ApplyToIndex<Int>;
    Shared<G> sg(g);
    return detail::NE::NonEmpty<U>{Platform::deferCall<U>(sg, Int{0}),
                                   Platform::imapFrom<U>(Shared<Step>(Step{}), 1, Platform::repeat(g))};
  }
};

// ===========================================================================
// Sequences: alignment by lengths and splitting; no Repeat (they are finite).

namespace detail {
namespace Sq = Data::Sequence;

// The alignment of two sequences with `both` over the common prefix and
// `onlyLeft` / `onlyRight` over the rest of the longer one.
template <class Both, class OnlyLeft, class OnlyRight, class A, class B>
auto seqAlign(const Both& both, const OnlyLeft& onlyLeft, const OnlyRight& onlyRight, const Sq::Seq<A>& xs,
              const Sq::Seq<B>& ys) {
  Int n = xs.length();
  Int m = ys.length();
  if (n == m) return Sq::zipWith(both, xs, ys);
  if (n < m) {
    auto [ys1, ys2] = ys.splitAt(n);
    return Sq::append(Sq::zipWith(both, xs, ys1), Sq::fmap(onlyRight, ys2));
  }
  auto [xs1, xs2] = xs.splitAt(m);
  return Sq::append(Sq::zipWith(both, xs1, ys), Sq::fmap(onlyLeft, xs2));
}
}  // namespace detail

template <>
struct Unisect<Data::Sequence::SeqK> : UnisectDefaults<Data::Sequence::SeqK, Unisect<Data::Sequence::SeqK>> {
  template <class A, class B>
  static detail::Sq::Seq<These<A, B>> align(const detail::Sq::Seq<A>& xs, const detail::Sq::Seq<B>& ys) {
    using T = These<A, B>;
    return detail::seqAlign([](const Lazy<A>& x, const Lazy<B>& y) { return T(x, y); },
                            [](const Lazy<A>& x) { return T(This<A>(x)); },
                            [](const Lazy<B>& y) { return T(That<B>(y)); }, xs, ys);
  }
  // g is applied inside the zip and the maps, with no separate pass.
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::Sq::Seq<A>& xs, const detail::Sq::Seq<B>& ys) {
    using T = These<A, B>;
    using U = Platform::CallValue<G, T>;
    Shared<G> sg(g);
    return detail::seqAlign([sg](const Lazy<A>& x, const Lazy<B>& y) -> U { return Platform::call(sg.get(), T(x, y)); },
                            [sg](const Lazy<A>& x) -> U { return Platform::call(sg.get(), T(This<A>(x))); },
                            [sg](const Lazy<B>& y) -> U { return Platform::call(sg.get(), T(That<B>(y))); }, xs, ys);
  }
};

template <>
struct Align<Data::Sequence::SeqK> : AlignDefaults<Data::Sequence::SeqK, Align<Data::Sequence::SeqK>> {
  template <class A>
  static detail::Sq::Seq<A> nil() {
    return detail::Sq::Seq<A>();
  }
};

template <>
struct Zip<Data::Sequence::SeqK> : ZipDefaults<Data::Sequence::SeqK, Zip<Data::Sequence::SeqK>> {
  template <class A, class B>
  static detail::Sq::Seq<std::pair<A, B>> zip(const detail::Sq::Seq<A>& xs, const detail::Sq::Seq<B>& ys) {
    return detail::Sq::zip(xs, ys);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::Sq::Seq<A>& xs, const detail::Sq::Seq<B>& ys) {
    return detail::Sq::zipWith(g, xs, ys);
  }
};

template <>
struct Unzip<Data::Sequence::SeqK> : UnzipDefaults<Data::Sequence::SeqK, Unzip<Data::Sequence::SeqK>> {
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::Sq::Seq<T>& s) {
    return detail::Sq::unzipWith(g, s);
  }
  template <class A, class B>
  static auto unzip(const detail::Sq::Seq<std::pair<A, B>>& s) {
    return detail::Sq::unzip(s);
  }
};

template <>
struct UnisectWithIndex<Data::Sequence::SeqK>
    : UnisectWithIndexDefaults<Data::Sequence::SeqK, UnisectWithIndex<Data::Sequence::SeqK>> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::Sq::Seq<A>& xs, const detail::Sq::Seq<B>& ys) {
    return detail::Sq::mapWithIndex(g, Unisect<Data::Sequence::SeqK>::align(xs, ys));
  }
};

template <>
struct ZipWithIndex<Data::Sequence::SeqK>
    : ZipWithIndexDefaults<Data::Sequence::SeqK, ZipWithIndex<Data::Sequence::SeqK>> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::Sq::Seq<A>& xs, const detail::Sq::Seq<B>& ys) {
    return detail::Sq::mapWithIndex(detail::CallOnIndexedPair<G, Int>{Shared<G>(g)},
                                    detail::Sq::zipWith(detail::MkPair{}, xs, ys));
  }
};

// ===========================================================================
// Trees: the roots, then the children matched by place (no nil, no indices).

namespace detail {
namespace Tr = Data::Tree;

template <class A, class B>
Tr::Tree<These<A, B>> treeAlign(const Tr::Tree<A>& s, const Tr::Tree<B>& t) {
  using T = These<A, B>;
  auto children = Platform::map(
      [](const These<Tr::Tree<A>, Tr::Tree<B>>& p) -> Tr::Tree<T> {
        if (p.isThese()) return treeAlign(p.here(), p.there());
        if (p.isThis()) return Tr::fmap([](const Lazy<A>& x) { return T(This<A>(x)); }, p.here());
        return Tr::fmap([](const Lazy<B>& y) { return T(That<B>(y)); }, p.there());
      },
      listAlign(s.subForest, t.subForest));
  return Tr::Tree<T>(Lazy<T>::value(T(s.rootLabel, t.rootLabel)), std::move(children));
}

template <class U, class G, class A, class B>
Tr::Tree<U> treeZipWith(const Shared<G>& g, const Tr::Tree<A>& s, const Tr::Tree<B>& t) {
  auto children = Platform::zipWith(
      [g](const Tr::Tree<A>& u, const Tr::Tree<B>& v) { return treeZipWith<U>(g, u, v); }, s.subForest, t.subForest);
  return Tr::Tree<U>(Platform::deferCall<U>(g, s.rootLabel, t.rootLabel), std::move(children));
}

// A tree whose every child is the whole tree again: each level is made when
// it is reached, so nothing refers back to itself.
template <class T>
Tr::Tree<T> treeRepeat(const Lazy<T>& x) {
  Lazy<Tr::Tree<T>> child = Lazy<Tr::Tree<T>>::defer([x] { return treeRepeat(x); });
  return Tr::Tree<T>(x, List<Tr::Tree<T>>::repeat(std::move(child)));
}

template <class A, class B>
using ForestHalves = std::pair<Tr::Forest<A>, Tr::Forest<B>>;

template <class A, class B, class G, class T>
std::pair<Tr::Tree<A>, Tr::Tree<B>> treeUnzipWith(const Shared<G>& g, const Tr::Tree<T>& t);

// The child-list unzip: the first child now, the rest deferred.
template <class A, class B, class G, class T>
ForestHalves<A, B> forestUnzipWith(const Shared<G>& g, const Tr::Forest<T>& cs) {
  using Halves = ForestHalves<A, B>;
  const auto* c = cs.cell();
  if (!c) return Halves();
  auto [ua, ub] = treeUnzipWith<A, B>(g, c->head.get());
  Tr::Forest<T> rest = cs.tail();
  Lazy<Halves> r = Lazy<Halves>::deferAfter(rest.node(), [g, rest]() -> Halves { return forestUnzipWith<A, B>(g, rest); });
  return Halves(Tr::Forest<A>::cons(std::move(ua), Tr::Forest<A>::lazilyAfter(r, [r] { return r.get().first; })),
                Tr::Forest<B>::cons(std::move(ub), Tr::Forest<B>::lazilyAfter(r, [r] { return r.get().second; })));
}

// g on the root label, shared by both trees; the children's unzip deferred
// and shared.
template <class A, class B, class G, class T>
std::pair<Tr::Tree<A>, Tr::Tree<B>> treeUnzipWith(const Shared<G>& g, const Tr::Tree<T>& t) {
  using P = std::pair<A, B>;
  using Halves = ForestHalves<A, B>;
  Lazy<P> p = Platform::deferCall<P>(g, t.rootLabel);
  const Tr::Forest<T>& cs = t.subForest;
  Lazy<Halves> f = Lazy<Halves>::deferAfter(cs.node(), [g, cs]() -> Halves { return forestUnzipWith<A, B>(g, cs); });
  return {Tr::Tree<A>(lazyFirst(p), Tr::Forest<A>::lazilyAfter(f, [f] { return f.get().first; })),
          Tr::Tree<B>(lazySecond(p), Tr::Forest<B>::lazilyAfter(f, [f] { return f.get().second; }))};
}
}  // namespace detail

template <>
struct Unisect<Data::Tree::TreeK> : UnisectDefaults<Data::Tree::TreeK, Unisect<Data::Tree::TreeK>> {
  template <class A, class B>
  static detail::Tr::Tree<These<A, B>> align(const detail::Tr::Tree<A>& s, const detail::Tr::Tree<B>& t) {
    return detail::treeAlign(s, t);
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::Tr::Tree<A>& s, const detail::Tr::Tree<B>& t) {
    return detail::Tr::fmap(g, detail::treeAlign(s, t));
  }
};

template <>
struct Zip<Data::Tree::TreeK> : ZipDefaults<Data::Tree::TreeK, Zip<Data::Tree::TreeK>> {
  template <class A, class B>
  static detail::Tr::Tree<std::pair<A, B>> zip(const detail::Tr::Tree<A>& s, const detail::Tr::Tree<B>& t) {
    return zipWith(detail::MkPair{}, s, t);
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::Tr::Tree<A>& s, const detail::Tr::Tree<B>& t) {
    using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
    return detail::treeZipWith<U>(Shared<G>(g), s, t);
  }
};

template <>
struct Repeat<Data::Tree::TreeK> : RepeatDefaults<Data::Tree::TreeK, Repeat<Data::Tree::TreeK>> {
  template <class A>
  static detail::Tr::Tree<A> repeat(const A& x) {
    return detail::treeRepeat(Lazy<A>::value(x));
  }
  template <class A>
  static detail::Tr::Tree<A> repeat(const Lazy<A>& x) {
    return detail::treeRepeat(x);
  }
};

template <>
struct Unzip<Data::Tree::TreeK> : UnzipDefaults<Data::Tree::TreeK, Unzip<Data::Tree::TreeK>> {
  template <class G, class T>
  static auto unzipWith(const G& g, const detail::Tr::Tree<T>& t) {
    using P = detail::UnzipPair<G, T>;
    return detail::treeUnzipWith<typename P::first_type, typename P::second_type>(Shared<G>(g), t);
  }
  template <class A, class B>
  static std::pair<detail::Tr::Tree<A>, detail::Tr::Tree<B>> unzip(const detail::Tr::Tree<std::pair<A, B>>& t) {
    return unzipWith(detail::Identity{}, t);
  }
};

}  // namespace Data::Unisect::Internal
