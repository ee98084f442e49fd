#pragma once
// What the classes and their implementations share: the kind of an argument,
// deferred projections, the small function objects the defaults pass to
// fmap and imap, and the probes of the concepts.
#include <optional>
#include <type_traits>
#include <utility>

#include <Data/Functor.hpp>
#include <Data/Functor/Compose.hpp>
#include <Data/Functor/WithIndex.hpp>
#include <Data/These.hpp>
#include <Platform/Call.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/List.hpp>
#include <Platform/Trait.hpp>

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

// f of the deferred value x, itself deferred: x is examined only when the
// result is used (at once when x already holds its value, so f must force
// nothing beyond x).
template <class F, class X>
auto project(const Lazy<X>& x, F f) {
  using R = std::invoke_result_t<const F&, const X&>;
  if (x.hasValue()) return Lazy<R>::value(f(x.get()));
  return Lazy<R>::deferAfter(x, [x, f]() -> R { return f(x.get()); });
}

// The element type of a container: its value_type, unless its kind's module
// says otherwise (a boxed array's is its parameter).
template <class C>
struct ElemType {
  using type = typename C::value_type;
};
template <class C>
using ElemT = typename ElemType<C>::type;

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

// A present value as an optional one.
struct Just {
  template <class A>
  std::optional<A> operator()(const A& x) const {
    return std::optional<A>(x);
  }
};

// Deferred projections of a deferred pair: the pair is examined only when a
// component is used.
template <class P>
auto lazyFirst(const Lazy<P>& p) {
  return project(p, First{});
}
template <class P>
auto lazySecond(const Lazy<P>& p) {
  return project(p, Second{});
}

// The identity on deferred elements: the element itself, computed when the
// result is used.
struct Identity {
  template <class X>
  X operator()(const Lazy<X>& x) const {
    return x.get();
  }
};

// The identity on values.
struct Same {
  template <class X>
  X operator()(const X& x) const {
    return x;
  }
};

// The pair constructor.
struct MkPair {
  template <class A, class B>
  std::pair<A, B> operator()(const A& a, const B& b) const {
    return std::pair<A, B>(a, b);
  }
};

// The pair of two deferred elements, neither of them examined.
struct MkLazyPair {
  template <class A, class B>
  std::pair<Lazy<A>, Lazy<B>> operator()(const Lazy<A>& a, const Lazy<B>& b) const {
    return {a, b};
  }
};

// g called with the two components of a pair, taken by deferred projections,
// so that a component is forced only when g uses it.
template <class G>
struct CallOnPair {
  Shared<G> g;
  template <class P>
  auto operator()(const Lazy<P>& p) const {
    return Platform::call(g.get(), lazyFirst(p), lazySecond(p));
  }
};

// The same with an index first. A pair of deferred elements is taken apart
// directly (forcing such a pair forces neither element).
template <class G, class I>
struct CallOnIndexedPair {
  Shared<G> g;
  template <class P>
  auto operator()(const I& i, const Lazy<P>& p) const {
    return Platform::call(g.get(), i, lazyFirst(p), lazySecond(p));
  }
  template <class A, class B>
  auto operator()(const I& i, const std::pair<Lazy<A>, Lazy<B>>& p) const {
    return Platform::call(g.get(), i, p.first, p.second);
  }
};

// One side of a deferred These as a deferred optional value: using it
// examines the These and then only that side's element.
template <bool Left, class A, class B>
auto lazySide(const Lazy<These<A, B>>& t) {
  using R = std::optional<std::conditional_t<Left, A, B>>;
  auto pick = [](const These<A, B>& v) -> Lazy<R> {
    if (!(Left ? v.hasHere() : v.hasThere())) return Lazy<R>::value(std::nullopt);
    if constexpr (Left)
      return project(v.hereLazy(), Just{});
    else
      return project(v.thereLazy(), Just{});
  };
  if (t.hasValue()) return pick(t.get());
  return Lazy<R>::deferAfter(t, [t, pick]() -> R { return pick(t.get()).get(); });
}

// g called with the two sides of a These as optional values, each deferred on
// its own: a side is forced only when g uses it.
template <class G>
struct CallOnPadded {
  Shared<G> g;
  template <class T>
  auto operator()(const Lazy<T>& t) const {
    return Platform::call(g.get(), lazySide<true>(t), lazySide<false>(t));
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

// Whether g gives a That position its right value unchanged, U being the
// right side's type (the crosswalk's cons does): such a position takes the
// right side's handle itself, so a run of them shares one value rather than
// chaining cells that each force the next.
template <class G, class U, class B>
concept KeepsThere = requires { typename G::ThatGivesThere; } && std::is_same_v<U, B>;

// Whether the alignment of kind K examines its second container before its
// first (the list's does; each such kind says so beside its alignment).
// Where both containers are computed first, they are computed in the order
// the alignment examines them.
template <class K>
struct AlignsSecondFirst : std::false_type {};

// The two sides of t, forced in the order the alignment of kind K examines
// them, given to k.
template <class K, class A, class B, class Kont>
decltype(auto) forcedSides(const These<A, B>& t, const Kont& k) {
  if constexpr (AlignsSecondFirst<K>::value) {
    decltype(auto) y = t.there();
    return k(t.here(), y);
  } else {
    decltype(auto) x = t.here();
    return k(x, t.there());
  }
}

// How a container of kind K stands for a deferred one, where it can: of(l)
// is a container that computes l only when it is itself examined (a list
// whose first cell forces l), or one that no operation examines (a proxy).
// Unspecialised: K's container is a plain value, computed before it is
// passed on.
template <class K>
struct DeferredContainer : Platform::Marker {};

template <class K>
concept HoldsDeferred = Platform::Specialised<DeferredContainer<K>>;

// The list p gives of l's value, whose first cell forces l: the list itself
// when l is evaluated.
template <class C, class P>
auto listLater(const Lazy<C>& l, P p) {
  using L = std::remove_cvref_t<std::invoke_result_t<const P&, const C&>>;
  if (l.hasValue()) return L(p(l.get()));
  return L::lazilyAfter(l, [l, p]() -> L { return p(l.get()); });
}

// A composition is its outer container, and stands for a deferred one
// where that does.
template <class F, class G>
  requires HoldsDeferred<F>
struct DeferredContainer<Data::Functor::Compose::ComposeK<F, G>> {
  template <class A>
  static auto of(const Lazy<Data::Functor::Compose::Compose<F, G, A>>& l) {
    using C = Data::Functor::Compose::Compose<F, G, A>;
    return C{DeferredContainer<F>::of(project(l, [](const C& c) { return c.getCompose; }))};
  }
};

// A container of kind K as it is, or a deferred one as the container that
// stands for it.
template <class K, class X>
auto laterOf(const X& x) {
  if constexpr (Platform::IsLazy<X>)
    return DeferredContainer<K>::of(x);
  else
    return x;
}

// Two deferred containers of kind K given to k: each computed only when k's
// operation examines it, or, where K's containers are values, both computed
// first, in the order K's alignment examines them.
template <class K, class FA, class FB, class Kont>
decltype(auto) deferredSides(const Lazy<FA>& a, const Lazy<FB>& b, const Kont& k) {
  if constexpr (HoldsDeferred<K>)
    return k(DeferredContainer<K>::of(a), DeferredContainer<K>::of(b));
  else
    return forcedSides<K>(These<FA, FB>(a, b), k);
}

// fmap of kind K over a deferred container, computed when the map examines
// it (at once, where K's container is a value).
template <class K, class G, class C>
auto fmapDeferred(const G& g, const Lazy<C>& x) {
  if constexpr (HoldsDeferred<K>)
    return FunctorOf<K>::fmap(g, DeferredContainer<K>::of(x));
  else
    return FunctorOf<K>::fmap(g, x.get());
}

// A deferred handle for a plain or deferred value.
template <class X>
Lazy<Platform::ValueOf<X>> lazyOf(const X& x) {
  if constexpr (Platform::IsLazy<X>)
    return x;
  else
    return Lazy<X>::value(x);
}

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

}  // namespace Data::Unisect::Internal
