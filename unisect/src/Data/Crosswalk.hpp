#pragma once
// Data.Crosswalk: traversals into an alignable container. crosswalk<F>(g, t)
// walks the container t, gives each element's result g x (a container of
// kind F) and aligns the results position by position: each position of the
// answer holds a t made of the results that have that position, in the
// order of the walked elements. bicrosswalk does the same for a value of two
// element types, with one function per side. F needs an Align
// implementation; only its nil, alignWith, align and fmap are used.
//
// A walked kind T is a traits struct Crosswalk<T> with crosswalk and
// sequenceL (each defaults to the other), like the align classes.
#include <type_traits>
#include <utility>
#include <vector>

#include <Data/Functor.hpp>
#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Maybe.hpp>
#include <Data/Sequence.hpp>
#include <Data/These.hpp>
#include <Data/Unisect/Internal.hpp>
#include <Data/Vector.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>
#include <Platform/Trait.hpp>

namespace Data::Crosswalk {

namespace UI = Data::Unisect::Internal;
using Data::Functor::App;
using Data::These::That;
using Data::These::These;
using Data::These::This;
using Platform::Lazy;
using Platform::List;

// The walked kinds that have no kind elsewhere: These a walked on its second
// side, and pairs (a, x) walked on their second component.
template <class A>
struct TheseK {
  template <class X>
  using Apply = These<A, X>;
};
template <class A>
struct PairK {
  template <class X>
  using Apply = std::pair<A, X>;
};

template <class T>
struct Crosswalk : Platform::Marker {};

template <class T, class Self = Crosswalk<T>>
struct CrosswalkDefaults {
  // crosswalk g = sequenceL . fmap g
  template <class F, class G, class C>
  static auto crosswalk(const G& g, const C& t) {
    return Self::template sequenceL<F>(Data::Functor::Functor<T>::fmap(g, t));
  }
  // sequenceL = crosswalk id
  template <class F, class C>
  static auto sequenceL(const C& t) {
    return Self::template crosswalk<F>(UI::detail::Identity{}, t);
  }
};

template <class T>
concept IsCrosswalk = Platform::Specialised<Crosswalk<T>>;

namespace detail {

using UI::detail::ElemT;

template <class F>
using AlignOfK = UI::detail::AlignOf<F>;
template <class F>
using UnisectOfK = UI::detail::UnisectOf<F>;
template <class F, class G, class X>
auto fmapF(const G& g, const X& x) {
  return Data::Functor::Functor<F>::fmap(g, x);
}

// One position of the fold: the element alone, the rest alone, or the
// element in front of the rest. The rest behind an element is collected only
// when the list is walked to it: forcing it here would collect a whole
// column, one nested call per walked element, before its first cell. The
// rest alone is taken as it stands (ThatGivesThere), so rows that lack a
// position add nothing to its column's chain.
struct ListCons {
  using ThatGivesThere = void;
  template <class B>
  List<B> operator()(const These<B, List<B>>& t) const {
    if (t.isThis()) return List<B>::cons(t.hereLazy(), List<B>());
    if (t.isThat()) return t.there();
    return List<B>::cons(t.hereLazy(), UI::detail::DeferredContainer<Platform::ListK>::of(t.thereLazy()));
  }
};

// The walked function's results are passed on deferred: g is applied to an
// element only when the alignment of F examines that result, in the order
// it examines them. The identity's result is the element itself.
template <class F>
using SecondFirst = UI::detail::AlignsSecondFirst<F>;

template <class R, class G, class X>
Lazy<R> resultOf(const Platform::Shared<G>& g, const X& x) {
  if constexpr (std::is_same_v<G, UI::detail::Identity> || std::is_same_v<G, UI::detail::Same>)
    return UI::detail::lazyOf(x);
  else
    return Platform::deferCall<R>(g, x);
}

// The walks over the ordered containers, front first: next gives the next
// element's handle as stored (nothing forced but a list's cells), or false
// at the end.
template <class X>
struct ListWalk {
  List<X> xs;
  bool next(Lazy<X>& x) {
    const auto* c = xs.cell();
    if (!c) return false;
    x = c->head();
    List<X> rest = *xs.restOf(c);
    xs = std::move(rest);
    return true;
  }
};
template <class X>
struct SeqWalk {
  Data::Sequence::Seq<X> s;
  Platform::Int i = 0;
  bool next(Lazy<X>& x) {
    if (i >= s.length()) return false;
    x = s.lazyAt(i++);
    return true;
  }
};
template <class X>
struct VectorWalk {
  Data::Vector::Vector<X> v;
  Platform::Int i = 0;
  bool next(Lazy<X>& x) {
    if (i >= v.length) return false;
    x = Data::Vector::Generic::Base::VectorImpl<Data::Vector::Vector<X>>::basicUnsafeIndexRef(v, i++);
    return true;
  }
};

// The right fold alignWith cons (g x1) (alignWith cons (g x2) (... nil))
// over the walk's elements, each g x and each rest of the fold deferred.
// What F's alignment examines decides how it runs:
// - its second container first, where F's container can stand for a
//   deferred one (a list): examining the answer examines every rest of the
//   fold, down to nil, before any result. So the whole walk is taken when
//   the answer is first examined, and the alignments are made from the back,
//   each declared after the rest it examines first: forcing the answer walks
//   along them rather than nesting one call per element. Results are made
//   from the last element's on, as the alignments examine them.
// - its first container first, or nothing (a proxy), where F's container can
//   stand for a deferred one: one step now, the rest of the fold deferred.
// - F's containers are values: every one is computed now. The second first:
//   the whole walk, then the results from the last element's on. The first
//   first: each result as its element is reached, then the alignments from
//   the back.
template <class F, class X, class G, class Walk>
auto foldResults(const Platform::Shared<G>& g, Walk walk) {
  using R = Platform::CallValue<G, const Lazy<X>&>;
  using B = detail::ElemT<R>;
  using Out = decltype(AlignOfK<F>::template nil<List<B>>());
  if constexpr (UI::detail::HoldsDeferred<F> && SecondFirst<F>::value) {
    return UI::detail::DeferredContainer<F>::of(Lazy<Out>::defer([g, walk]() mutable {
      std::vector<Lazy<X>> xs;
      for (Lazy<X> x; walk.next(x);) xs.push_back(std::move(x));
      Out acc = AlignOfK<F>::template nil<List<B>>();
      for (auto it = xs.rbegin(); it != xs.rend(); ++it)
        acc = UnisectOfK<F>::alignWith(ListCons{}, UI::detail::DeferredContainer<F>::of(resultOf<R>(g, *it)), acc);
      return acc;
    }));
  } else if constexpr (UI::detail::HoldsDeferred<F>) {
    Lazy<X> x;
    if (!walk.next(x)) return AlignOfK<F>::template nil<List<B>>();
    auto rest = Lazy<Out>::defer([g, walk]() mutable -> Out { return foldResults<F, X>(g, std::move(walk)); });
    return UI::detail::alignWithDeferred<F>(ListCons{}, resultOf<R>(g, x), rest);
  } else if constexpr (SecondFirst<F>::value) {
    std::vector<Lazy<X>> xs;
    for (Lazy<X> x; walk.next(x);) xs.push_back(std::move(x));
    Out acc = AlignOfK<F>::template nil<List<B>>();
    for (auto it = xs.rbegin(); it != xs.rend(); ++it)
      acc = UnisectOfK<F>::alignWith(ListCons{}, R(Platform::call(g.get(), *it)), acc);
    return acc;
  } else {
    std::vector<R> results;
    for (Lazy<X> x; walk.next(x);) results.push_back(R(Platform::call(g.get(), x)));
    Out acc = AlignOfK<F>::template nil<List<B>>();
    for (auto it = results.rbegin(); it != results.rend(); ++it) acc = UnisectOfK<F>::alignWith(ListCons{}, *it, acc);
    return acc;
  }
}

// A collected list as a sequence, and as a boxed array (by the list
// conversion's growth).
struct ListToSeq {
  template <class B>
  Data::Sequence::Seq<B> operator()(const List<B>& xs) const {
    std::vector<Lazy<B>> items;
    for (const List<B>* at = &xs; const auto* c = at->cell(); at = at->restOf(c)) items.push_back(c->head());
    return Data::Sequence::Seq<B>::fromLazies(std::move(items));
  }
};
struct ListToArray {
  template <class B>
  Data::Vector::Vector<B> operator()(const List<B>& xs) const {
    return Data::Vector::fromList(xs);
  }
};

}  // namespace detail

// Lists: the right fold over the elements, each position a list.
template <>
struct Crosswalk<Platform::ListK> : CrosswalkDefaults<Platform::ListK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const List<X>& xs) {
    return detail::foldResults<F, X>(Platform::Shared<G>(g), detail::ListWalk<X>{xs});
  }
};

// Sequences: the same fold in sequence order, each position a sequence.
template <>
struct Crosswalk<Data::Sequence::SeqK> : CrosswalkDefaults<Data::Sequence::SeqK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Sequence::Seq<X>& s) {
    return detail::fmapF<F>(detail::ListToSeq{}, detail::foldResults<F, X>(Platform::Shared<G>(g), detail::SeqWalk<X>{s}));
  }
};

// Boxed arrays: the fold over the elements as stored (an unwritten slot is
// the uninitialised element), each collected list turned into an array. The
// fold is made when the map over it examines it.
template <>
struct Crosswalk<UI::VectorK> : CrosswalkDefaults<UI::VectorK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Vector::Vector<X>& v) {
    auto fold = [g = Platform::Shared<G>(g), v] { return detail::foldResults<F, X>(g, detail::VectorWalk<X>{v}); };
    using W = decltype(fold());
    return UI::detail::fmapDeferred<F>(detail::ListToArray{}, Lazy<W>::defer(std::move(fold)));
  }
};

// Optional values: nil for Nothing, the result under Just.
template <>
struct Crosswalk<Data::Maybe::MaybeK> : CrosswalkDefaults<Data::Maybe::MaybeK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Maybe::Maybe<X>& m) {
    using R = Platform::CallValue<G, const Lazy<X>&>;
    using B = detail::ElemT<R>;
    if (m.isNothing()) return detail::AlignOfK<F>::template nil<Data::Maybe::Maybe<B>>();
    return UI::detail::fmapDeferred<F>([](const Lazy<B>& b) { return Data::Maybe::Maybe<B>(b); },
                                       detail::resultOf<R>(Platform::Shared<G>(g), m.lazyValue()));
  }
};

// Identity: the result, each position wrapped.
template <>
struct Crosswalk<Data::Functor::Identity::IdentityK> : CrosswalkDefaults<Data::Functor::Identity::IdentityK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Functor::Identity::Identity<X>& x) {
    using R = Platform::CallValue<G, const Lazy<X>&>;
    return sequenceL<F>(Data::Functor::Identity::Identity<R>(detail::resultOf<R>(Platform::Shared<G>(g), x.runIdentity)));
  }
  template <class F, class Y>
  static auto sequenceL(const Data::Functor::Identity::Identity<Y>& x) {
    using B = detail::ElemT<Y>;
    return UI::detail::fmapDeferred<F>([](const Lazy<B>& b) { return Data::Functor::Identity::Identity<B>(b); },
                                       x.runIdentity);
  }
};

// These a: nil for This, the result tagged That, or These a with a kept.
template <class A>
struct Crosswalk<TheseK<A>> : CrosswalkDefaults<TheseK<A>> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const These<A, X>& t) {
    using R = Platform::CallValue<G, const Lazy<X>&>;
    using B = detail::ElemT<R>;
    using T = These<A, B>;
    if (t.isThis()) return detail::AlignOfK<F>::template nil<T>();
    const Lazy<R> r = detail::resultOf<R>(Platform::Shared<G>(g), t.thereLazy());
    if (t.isThat()) return UI::detail::fmapDeferred<F>([](const Lazy<B>& b) { return T(That<B>(b)); }, r);
    return UI::detail::fmapDeferred<F>([a = t.hereLazy()](const Lazy<B>& b) { return T(a, b); }, r);
  }
};

// Pairs (a, x): the result, each position paired with a.
template <class A>
struct Crosswalk<PairK<A>> : CrosswalkDefaults<PairK<A>> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const std::pair<A, X>& p) {
    using R = Platform::CallValue<G, const X&>;
    using B = detail::ElemT<R>;
    return UI::detail::fmapDeferred<F>([a = p.first](const B& b) { return std::pair<A, B>(a, b); },
                                       detail::resultOf<R>(Platform::Shared<G>(g), p.second));
  }
  template <class F, class Y>
  static auto sequenceL(const std::pair<A, Y>& p) {
    return crosswalk<F>(UI::detail::Same{}, p);
  }
};

// Compositions: the outer walk with the inner walk as its function; each
// position re-wrapped.
template <class T1, class T2>
struct Crosswalk<Data::Functor::Compose::ComposeK<T1, T2>> : CrosswalkDefaults<Data::Functor::Compose::ComposeK<T1, T2>> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Functor::Compose::Compose<T1, T2, X>& c) {
    auto inner = [g](const App<T2, X>& x) { return Crosswalk<T2>::template crosswalk<F>(g, x); };
    auto outer = Crosswalk<T1>::template crosswalk<F>(inner, c.getCompose);
    using O = detail::ElemT<decltype(outer)>;  // App<T1, App<T2, B>>
    using B = detail::ElemT<detail::ElemT<O>>;
    return detail::fmapF<F>([](const O& o) { return Data::Functor::Compose::Compose<T1, T2, B>{o}; }, outer);
  }
};

// The free forms. F, the alignable kind, is the kind of g's results unless
// it is named.
template <class F = void, class G, class C>
auto crosswalk(const G& g, const C& t) {
  using T = Data::Functor::KindOfT<C>;
  using X = detail::ElemT<C>;
  using R = Platform::CallValue<G, const Lazy<X>&>;
  using FK = std::conditional_t<std::is_void_v<F>, Data::Functor::KindOfT<R>, F>;
  static_assert(IsCrosswalk<T>, "no Crosswalk implementation for this container kind: specialise Data::Crosswalk::Crosswalk<T>");
  return Crosswalk<T>::template crosswalk<FK>(g, t);
}
template <class F = void, class C>
auto sequenceL(const C& t) {
  using T = Data::Functor::KindOfT<C>;
  using FK = std::conditional_t<std::is_void_v<F>, Data::Functor::KindOfT<detail::ElemT<C>>, F>;
  static_assert(IsCrosswalk<T>, "no Crosswalk implementation for this container kind: specialise Data::Crosswalk::Crosswalk<T>");
  return Crosswalk<T>::template sequenceL<FK>(t);
}

// ---------------------------------------------------------------------------
// Bicrosswalk: Either and These, one function per side.

// Left x: the result of g tagged Left; Right y: of h, tagged Right. The
// results are passed on deferred, as crosswalk's are.
template <class F, class G, class H, class A, class B>
auto bicrosswalk(const G& g, const H& h, const Platform::Either<A, B>& e) {
  using RA = Platform::CallValue<G, const A&>;
  using RB = Platform::CallValue<H, const B&>;
  using E = Platform::Either<detail::ElemT<RA>, detail::ElemT<RB>>;
  if (e.isLeft())
    return UI::detail::fmapDeferred<F>([](const detail::ElemT<RA>& c) { return E::left(c); },
                                       detail::resultOf<RA>(Platform::Shared<G>(g), e.fromLeft()));
  return UI::detail::fmapDeferred<F>([](const detail::ElemT<RB>& d) { return E::right(d); },
                                     detail::resultOf<RB>(Platform::Shared<H>(h), e.fromRight()));
}
// This x / That y: the one result tagged; These x y: the two results
// aligned, each made when the alignment examines it.
template <class F, class G, class H, class A, class B>
auto bicrosswalk(const G& g, const H& h, const These<A, B>& t) {
  using RA = Platform::CallValue<G, const Lazy<A>&>;
  using RB = Platform::CallValue<H, const Lazy<B>&>;
  using C = detail::ElemT<RA>;
  using D = detail::ElemT<RB>;
  using T = These<C, D>;
  if (t.isThis())
    return UI::detail::fmapDeferred<F>([](const Lazy<C>& c) { return T(This<C>(c)); },
                                       detail::resultOf<RA>(Platform::Shared<G>(g), t.hereLazy()));
  if (t.isThat())
    return UI::detail::fmapDeferred<F>([](const Lazy<D>& d) { return T(That<D>(d)); },
                                       detail::resultOf<RB>(Platform::Shared<H>(h), t.thereLazy()));
  return UI::detail::alignDeferred<F>(detail::resultOf<RA>(Platform::Shared<G>(g), t.hereLazy()),
                                      detail::resultOf<RB>(Platform::Shared<H>(h), t.thereLazy()));
}
template <class F, class A, class B>
auto bisequenceL(const Platform::Either<A, B>& e) {
  return bicrosswalk<F>(UI::detail::Same{}, UI::detail::Same{}, e);
}
template <class F, class A, class B>
auto bisequenceL(const These<A, B>& t) {
  return bicrosswalk<F>(UI::detail::Identity{}, UI::detail::Identity{}, t);
}

}  // namespace Data::Crosswalk

// The walked pairs and These values hold their second component's type.
template <class A, class X>
struct Data::Unisect::Internal::detail::ElemType<std::pair<A, X>> {
  using type = X;
};
template <class A, class X>
struct Data::Unisect::Internal::detail::ElemType<Data::These::These<A, X>> {
  using type = X;
};

namespace Data::Functor {
template <class A, class X>
struct KindOf<Data::These::These<A, X>> {
  using type = Data::Crosswalk::TheseK<A>;
};
template <class A, class X>
struct KindOf<std::pair<A, X>> {
  using type = Data::Crosswalk::PairK<A>;
};
}  // namespace Data::Functor
