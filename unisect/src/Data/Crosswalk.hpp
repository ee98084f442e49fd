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
    const Lazy<List<B>>& rest = t.thereLazy();
    if (rest.hasValue()) return List<B>::cons(t.hereLazy(), rest.get());
    return List<B>::cons(t.hereLazy(), List<B>::lazilyAfter(rest, [rest] { return rest.get(); }));
  }
};

// The walked function's results are made in the order the alignment of F
// examines them.
template <class F>
using SecondFirst = UI::detail::AlignsSecondFirst<F>;

// The right fold of the results of g over the elements (deferred handles, in
// order): alignWith cons (g x1) (alignWith cons (g x2) (... nil)). An
// alignment that examines its first container first takes g x1 before the
// rest of the fold, so the results are made front first; one that examines
// the rest first reaches g xn first, so they are made from the back.
template <class F, class G, class X>
auto foldResults(const G& g, const std::vector<Lazy<X>>& xs) {
  using R = Platform::CallValue<G, const Lazy<X>&>;
  using B = detail::ElemT<R>;
  auto acc = AlignOfK<F>::template nil<List<B>>();
  if constexpr (SecondFirst<F>::value) {
    for (auto it = xs.rbegin(); it != xs.rend(); ++it)
      acc = UnisectOfK<F>::alignWith(ListCons{}, R(Platform::call(g, *it)), acc);
  } else {
    std::vector<R> results;
    results.reserve(xs.size());
    for (const Lazy<X>& x : xs) results.push_back(R(Platform::call(g, x)));
    for (auto it = results.rbegin(); it != results.rend(); ++it) acc = UnisectOfK<F>::alignWith(ListCons{}, *it, acc);
  }
  return acc;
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
    std::vector<Lazy<X>> items;
    for (const List<X>* at = &xs; const auto* c = at->cell(); at = at->restOf(c)) items.push_back(c->head());
    return detail::foldResults<F>(g, items);
  }
};

// Sequences: the same fold in sequence order, each position a sequence.
template <>
struct Crosswalk<Data::Sequence::SeqK> : CrosswalkDefaults<Data::Sequence::SeqK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Sequence::Seq<X>& s) {
    std::vector<Lazy<X>> items;
    for (Platform::Int i = 0; i < s.length(); ++i) items.push_back(s.lazyAt(i));
    return detail::fmapF<F>(detail::ListToSeq{}, detail::foldResults<F>(g, items));
  }
};

// Boxed arrays: the fold over the elements as stored (an unwritten slot is
// the uninitialised element), each collected list turned into an array.
template <>
struct Crosswalk<UI::VectorK> : CrosswalkDefaults<UI::VectorK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Vector::Vector<X>& v) {
    using Impl = Data::Vector::Generic::Base::VectorImpl<Data::Vector::Vector<X>>;
    std::vector<Lazy<X>> items;
    for (Platform::Int i = 0; i < v.length; ++i) items.push_back(Impl::basicUnsafeIndexRef(v, i));
    return detail::fmapF<F>(detail::ListToArray{}, detail::foldResults<F>(g, items));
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
    return detail::fmapF<F>([](const Lazy<B>& b) { return Data::Maybe::Maybe<B>(b); }, R(Platform::call(g, m.lazyValue())));
  }
};

// Identity: the result, each position wrapped.
template <>
struct Crosswalk<Data::Functor::Identity::IdentityK> : CrosswalkDefaults<Data::Functor::Identity::IdentityK> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const Data::Functor::Identity::Identity<X>& x) {
    using R = Platform::CallValue<G, const Lazy<X>&>;
    using B = detail::ElemT<R>;
    return detail::fmapF<F>([](const Lazy<B>& b) { return Data::Functor::Identity::Identity<B>(b); },
                            R(Platform::call(g, x.runIdentity)));
  }
  template <class F, class Y>
  static auto sequenceL(const Data::Functor::Identity::Identity<Y>& x) {
    using B = detail::ElemT<Y>;
    return detail::fmapF<F>([](const Lazy<B>& b) { return Data::Functor::Identity::Identity<B>(b); }, x.runIdentity.get());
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
    if (t.isThat()) return detail::fmapF<F>([](const Lazy<B>& b) { return T(That<B>(b)); }, R(Platform::call(g, t.thereLazy())));
    return detail::fmapF<F>([a = t.hereLazy()](const Lazy<B>& b) { return T(a, b); }, R(Platform::call(g, t.thereLazy())));
  }
};

// Pairs (a, x): the result, each position paired with a.
template <class A>
struct Crosswalk<PairK<A>> : CrosswalkDefaults<PairK<A>> {
  template <class F, class G, class X>
  static auto crosswalk(const G& g, const std::pair<A, X>& p) {
    using R = Platform::CallValue<G, const X&>;
    using B = detail::ElemT<R>;
    return detail::fmapF<F>([a = p.first](const B& b) { return std::pair<A, B>(a, b); }, R(Platform::call(g, p.second)));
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

// Left x: the result of g tagged Left; Right y: of h, tagged Right.
template <class F, class G, class H, class A, class B>
auto bicrosswalk(const G& g, const H& h, const Platform::Either<A, B>& e) {
  using RA = Platform::CallValue<G, const A&>;
  using RB = Platform::CallValue<H, const B&>;
  using E = Platform::Either<detail::ElemT<RA>, detail::ElemT<RB>>;
  if (e.isLeft())
    return detail::fmapF<F>([](const detail::ElemT<RA>& c) { return E::left(c); }, RA(Platform::call(g, e.fromLeft())));
  return detail::fmapF<F>([](const detail::ElemT<RB>& d) { return E::right(d); }, RB(Platform::call(h, e.fromRight())));
}
// This x / That y: the one result tagged; These x y: the two results aligned.
template <class F, class G, class H, class A, class B>
auto bicrosswalk(const G& g, const H& h, const These<A, B>& t) {
  using RA = Platform::CallValue<G, const Lazy<A>&>;
  using RB = Platform::CallValue<H, const Lazy<B>&>;
  using C = detail::ElemT<RA>;
  using D = detail::ElemT<RB>;
  using T = These<C, D>;
  if (t.isThis()) return detail::fmapF<F>([](const Lazy<C>& c) { return T(This<C>(c)); }, RA(Platform::call(g, t.hereLazy())));
  if (t.isThat()) return detail::fmapF<F>([](const Lazy<D>& d) { return T(That<D>(d)); }, RB(Platform::call(h, t.thereLazy())));
  // The two results in the order the alignment examines them.
  if constexpr (detail::SecondFirst<F>::value) {
    const RB d(Platform::call(h, t.thereLazy()));
    return detail::UnisectOfK<F>::align(RA(Platform::call(g, t.hereLazy())), d);
  } else {
    const RA c(Platform::call(g, t.hereLazy()));
    return detail::UnisectOfK<F>::align(c, RB(Platform::call(h, t.thereLazy())));
  }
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
