/*
 * Gives the alignment, zip, repeat and unzip classes, plain and indexed, their instances for
 * optional values, for identity and tagged wrappers, for proxies and for functions from E.
 * Identity and tagged share generic OneSlot* bases that reach the single value only through
 * OneSlot<K>::get and OneSlot<K>::wrap. Elements stay deferred throughout: lazyPair, both and
 * later build Lazy values, so a combining function runs only when its result is forced. Optional
 * values examine which sides are Just, proxies carry only result types, and functions combine
 * their results pointwise at each argument. The index is Unit for one-position containers and the
 * argument itself for functions.
 */
#pragma once
// The implementations for containers of at most one position (optional
// values, identity and tagged wrappers, proxies) and for functions, whose
// positions are their arguments.
#include <utility>

#include <Data/Function.hpp>
#include <Data/Functor/Identity.hpp>
#include <Data/Maybe.hpp>
#include <Data/Proxy.hpp>
#include <Data/Tagged.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>

namespace Data::Unisect::Internal {

namespace detail {

using Data::Function::Fn;
using Data::Function::FunctionK;
using Data::Functor::Identity::IdentityK;
using Data::Maybe::Maybe;
using Data::Maybe::MaybeK;
using Data::Proxy::Proxy;
using Data::Proxy::ProxyK;
using Data::Tagged::Tagged;
using Data::Tagged::TaggedK;
using Platform::Unit;

// The pair of two deferred elements, deferred itself: made now when both are
// evaluated, else forcing x, then y, when used.
template <class A, class B>
Lazy<std::pair<A, B>> lazyPair(const Lazy<A>& x, const Lazy<B>& y) {
  return Platform::detail::PairOf{}(x, y);
}

// The These of two deferred sides, evaluated (its sides stay deferred).
template <class A, class B>
Lazy<These<A, B>> both(const Lazy<A>& x, const Lazy<B>& y) {
  // Only the These wrapper is built now; both sides are the given Lazy values and are not forced.
  // The result always has both sides, so a caller asking which sides exist forces nothing.
  return Lazy<These<A, B>>::value(These<A, B>(x, y));
}

// g applied later to the deferred arguments, g shared by nothing else.
template <class G, class... X>
auto later(const G& g, const X&... x) {
  using U = Platform::CallValue<G, const X&...>;
  // CallValue over const X&... gives the result type U. The deferred call holds g through Shared,
  // so it does not depend on the caller's reference to g staying alive.
  return Platform::deferCall<U>(Shared<G>(g), x...);
}

// How the wrappers of exactly one value hold it.
template <class K>
struct OneSlot;
template <>
struct OneSlot<IdentityK> {
  template <class A>
  static const Lazy<A>& get(const Data::Functor::Identity::Identity<A>& x) {
    // Returns the stored deferred value by reference; nothing is forced.
    return x.runIdentity;
  }
  template <class A>
  static auto wrap(Lazy<A> x) {
    // Takes the deferred value by value and moves it into the wrapper.
    return Data::Functor::Identity::Identity<A>(std::move(x));
  }
};
template <class S>
struct OneSlot<TaggedK<S>> {
  template <class A>
  static const Lazy<A>& get(const Tagged<S, A>& x) {
    // Reads the unTagged field by reference, leaving the value deferred; the tag S plays no part
    // in the value.
    return x.unTagged;
  }
  template <class A>
  static Tagged<S, A> wrap(Lazy<A> x) {
    return Tagged<S, A>(std::move(x));
  }
};

// The classes of a one-value wrapper: nothing is examined; every result is
// the wrapped (deferred) combination of the wrapped values.
template <class K>
struct OneSlotUnisect : UnisectDefaults<K, Unisect<K>> {
  using W = OneSlot<K>;
  template <class FA, class FB>
  static auto align(const FA& a, const FB& b) {
    // Both sides always exist in a one-value wrapper, so the result is always the two-sided These,
    // never This or That.
    return W::wrap(both(W::get(a), W::get(b)));
  }
  template <class G, class FA, class FB>
  static auto alignWith(const G& g, const FA& a, const FB& b) {
    // g receives the deferred These built by both, and its call is itself deferred by later.
    return W::wrap(later(g, both(W::get(a), W::get(b))));
  }
};
template <class K>
struct OneSlotZip : ZipDefaults<K, Zip<K>> {
  using W = OneSlot<K>;
  template <class FA, class FB>
  static auto zip(const FA& a, const FB& b) {
    // The wrapped pair is deferred, so neither side is forced until the pair is used.
    return W::wrap(lazyPair(W::get(a), W::get(b)));
  }
  template <class G, class FA, class FB>
  static auto zipWith(const G& g, const FA& a, const FB& b) {
    // g is not called here; it receives the two deferred values when the wrapped result is forced.
    return W::wrap(later(g, W::get(a), W::get(b)));
  }
};
template <class K>
struct OneSlotRepeat : RepeatDefaults<K, Repeat<K>> {
  template <class X>
  static auto repeat(const X& x) {
    // lazyOf turns x into the single deferred value the wrapper holds.
    return OneSlot<K>::wrap(lazyOf(x));
  }
};
template <class K>
struct OneSlotUnzip : UnzipDefaults<K, Unzip<K>> {
  using W = OneSlot<K>;
  // One deferred g x, shared by both halves.
  template <class G, class FC>
  static auto unzipWith(const G& g, const FC& x) {
    return unzip(W::wrap(later(g, W::get(x))));
  }
  template <class FP>
  static auto unzip(const FP& p) {
    // Both halves project from the same deferred pair W::get(p); neither projection forces it
    // here.
    return std::pair(W::wrap(lazyFirst(W::get(p))), W::wrap(lazySecond(W::get(p))));
  }
};
template <class K>
struct OneSlotUnisectWithIndex : UnisectWithIndexDefaults<K, UnisectWithIndex<K>> {
  using W = OneSlot<K>;
  template <class G, class FA, class FB>
  static auto ialignWith(const G& g, const FA& a, const FB& b) {
    // The single position has the index Unit{}, passed before the deferred These.
    return W::wrap(later(g, Unit{}, both(W::get(a), W::get(b))));
  }
};
template <class K>
struct OneSlotZipWithIndex : ZipWithIndexDefaults<K, ZipWithIndex<K>> {
  using W = OneSlot<K>;
  template <class G, class FA, class FB>
  static auto izipWith(const G& g, const FA& a, const FB& b) {
    // Same Unit index as ialignWith, followed by the two deferred values rather than a These.
    return W::wrap(later(g, Unit{}, W::get(a), W::get(b)));
  }
};
template <class K>
struct OneSlotRepeatWithIndex : RepeatWithIndexDefaults<K, RepeatWithIndex<K>> {
  template <class G>
  static auto irepeat(const G& g) {
    // The single element is g at index Unit, deferred until used.
    return OneSlot<K>::wrap(later(g, Unit{}));
  }
};

// The pair of two Nothing values.
template <class A, class B>
std::pair<Maybe<A>, Maybe<B>> nothings() {
  // Value-initializes both Maybe members.
  return {};
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Optional values: one position, present in a Just.

template <>
struct Unisect<detail::MaybeK> : UnisectDefaults<detail::MaybeK> {
  // a is examined, then b, in every case; the elements are not.
  template <class A, class B>
  static detail::Maybe<These<A, B>> align(const detail::Maybe<A>& a, const detail::Maybe<B>& b) {
    using T = These<A, B>;
    // Each side's presence is read once; the elements themselves are not forced in any branch.
    const bool l = a.isJust(), r = b.isJust();
    // Example: a = Just x, b = Just y gives Just of These(x, y); Just x with Nothing gives This x;
    // Nothing with Just y gives That y; two Nothings fall through to the empty result.
    if (l && r) return detail::Maybe<T>(detail::both(a.lazyValue(), b.lazyValue()));
    if (l) return detail::Maybe<T>(Lazy<T>::value(T(This<A>(a.lazyValue()))));
    if (r) return detail::Maybe<T>(Lazy<T>::value(T(That<B>(b.lazyValue()))));
    return {};
  }
  template <class G, class A, class B>
  static auto alignWith(const G& g, const detail::Maybe<A>& a, const detail::Maybe<B>& b) {
    using U = Platform::CallValue<G, const Lazy<These<A, B>>&>;
    // When KeepsThere holds for g, the case Nothing / Just y returns y's deferred value directly
    // as a Maybe<U>, skipping g; this needs Lazy<B> to build a Maybe<U>. Every other case falls
    // through to the general path.
    if constexpr (detail::KeepsThere<G, U, B>)
      if (a.isNothing() && b.isJust()) return detail::Maybe<U>(b.lazyValue());
    // General path: align first, then map g over the one possible These.
    return Data::Maybe::fmap(g, align(a, b));
  }
};

template <>
struct Align<detail::MaybeK> : AlignDefaults<detail::MaybeK> {
  template <class A>
  static detail::Maybe<A> nil() {
    return {};
  }
};

template <>
struct Unalign<detail::MaybeK> : UnalignDefaults<detail::MaybeK> {
  // The These of a Just is examined; its sides stay deferred.
  template <class A, class B>
  static std::pair<detail::Maybe<A>, detail::Maybe<B>> unalign(const detail::Maybe<These<A, B>>& m) {
    // An empty input gives two Nothings, with no These to examine.
    if (m.isNothing()) return detail::nothings<A, B>();
    const These<A, B>& t = m.fromJust();
    std::pair<detail::Maybe<A>, detail::Maybe<B>> r;
    // A side that is absent leaves its member default-constructed; e.g. a These with only a here
    // side gives (Just x, Nothing).
    if (t.hasHere()) r.first = detail::Maybe<A>(t.hereLazy());
    if (t.hasThere()) r.second = detail::Maybe<B>(t.thereLazy());
    return r;
  }
  // g runs once, at once, on the element of a Just.
  template <class G, class C>
  static auto unalignWith(const G& g, const detail::Maybe<C>& m) {
    using T = Platform::CallValue<G, const Lazy<C>&>;
    // Nothing becomes an empty Maybe of g's result type T, which unalign then splits; T must be a
    // These for that call to resolve.
    if (m.isNothing()) return unalign(detail::Maybe<T>());
    // The result of g is wrapped as an already-computed Lazy, so g is not deferred here, unlike
    // the zip paths.
    return unalign(detail::Maybe<T>(Lazy<T>::value(Platform::call(g, m.lazyValue()))));
  }
};

template <>
struct Zip<detail::MaybeK> : ZipDefaults<detail::MaybeK> {
  // a is examined first; a Nothing leaves b unexamined.
  template <class A, class B>
  static detail::Maybe<std::pair<A, B>> zip(const detail::Maybe<A>& a, const detail::Maybe<B>& b) {
    // The || stops at a Nothing in a, so b's presence is read only when a is Just.
    if (a.isNothing() || b.isNothing()) return {};
    return detail::Maybe<std::pair<A, B>>(detail::lazyPair(a.lazyValue(), b.lazyValue()));
  }
  template <class G, class A, class B>
  static auto zipWith(const G& g, const detail::Maybe<A>& a, const detail::Maybe<B>& b) {
    using U = Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>;
    if (a.isNothing() || b.isNothing()) return detail::Maybe<U>();
    // g is not called now; later defers it over the two deferred elements.
    return detail::Maybe<U>(detail::later(g, a.lazyValue(), b.lazyValue()));
  }
};

// A deferred operand of the optional zip: a is examined first, and a
// Nothing leaves b unexamined.
template <>
struct detail::ZipLater<detail::MaybeK> {
  template <class XA, class XB, class Kont>
  static auto zipping(const XA& a, const XB& b, const Kont& k) {
    // Only a is forced at first; when it is Nothing, k receives a default-constructed ValueOf<XB>
    // in place of b, so b is never forced.
    decltype(auto) x = forced(a);
    if (x.isNothing()) return k(x, Platform::ValueOf<XB>());
    return k(x, forced(b));
  }
  template <class A>
  static bool needsNext(const detail::Maybe<A>& a) {
    // Only a Just needs the next operand, matching the short-circuit in zipping.
    return a.isJust();
  }
};

template <>
struct Repeat<detail::MaybeK> : RepeatDefaults<detail::MaybeK> {
  template <class X>
  static auto repeat(const X& x) {
    // The single position of a repeated optional is always present, so the result is always Just.
    return detail::Maybe<Platform::ValueOf<X>>(detail::lazyOf(x));
  }
};

template <>
struct Unzip<detail::MaybeK> : UnzipDefaults<detail::MaybeK> {
  // One deferred g c, shared by both halves.
  template <class G, class C>
  static auto unzipWith(const G& g, const detail::Maybe<C>& m) {
    // fmap applies g inside the Just; the pair it yields is split by unzip.
    return unzip(Data::Maybe::fmap(g, m));
  }
  template <class A, class B>
  static std::pair<detail::Maybe<A>, detail::Maybe<B>> unzip(const detail::Maybe<std::pair<A, B>>& m) {
    if (m.isNothing()) return detail::nothings<A, B>();
    // Both Justs project the same deferred pair, m.lazyValue(); a Nothing gives a Nothing in each
    // half.
    return {detail::Maybe<A>(detail::lazyFirst(m.lazyValue())), detail::Maybe<B>(detail::lazySecond(m.lazyValue()))};
  }
};

template <>
struct UnisectWithIndex<detail::MaybeK> : UnisectWithIndexDefaults<detail::MaybeK> {
  template <class G, class A, class B>
  static auto ialignWith(const G& g, const detail::Maybe<A>& a, const detail::Maybe<B>& b) {
    // The aligned Maybe is built first, then imap supplies the index to g.
    return FunctorWithIndexImpl::imap(g, Unisect<detail::MaybeK>::align(a, b));
  }
};

template <>
struct ZipWithIndex<detail::MaybeK> : ZipWithIndexDefaults<detail::MaybeK> {
  template <class G, class A, class B>
  static auto izipWith(const G& g, const detail::Maybe<A>& a, const detail::Maybe<B>& b) {
    using U = Platform::CallValue<G, const detail::Unit&, const Lazy<A>&, const Lazy<B>&>;
    // Either side a Nothing gives Nothing, with g never called; a is read first.
    if (a.isNothing() || b.isNothing()) return detail::Maybe<U>();
    // The single position's index is Unit, passed ahead of the two deferred elements.
    return detail::Maybe<U>(detail::later(g, detail::Unit{}, a.lazyValue(), b.lazyValue()));
  }
};

template <>
struct RepeatWithIndex<detail::MaybeK> : RepeatWithIndexDefaults<detail::MaybeK> {
  template <class G>
  static auto irepeat(const G& g) {
    // g is deferred at index Unit; the Maybe's element type is read back from the deferred value's
    // value_type.
    auto x = detail::later(g, detail::Unit{});
    return detail::Maybe<typename decltype(x)::value_type>(std::move(x));
  }
};

// ---------------------------------------------------------------------------
// Identity and tagged values: exactly one position; nothing is examined.

template <>
struct Unisect<detail::IdentityK> : detail::OneSlotUnisect<detail::IdentityK> {};
template <>
struct Zip<detail::IdentityK> : detail::OneSlotZip<detail::IdentityK> {};
template <>
struct Repeat<detail::IdentityK> : detail::OneSlotRepeat<detail::IdentityK> {};
template <>
struct Unzip<detail::IdentityK> : detail::OneSlotUnzip<detail::IdentityK> {};
template <>
struct UnisectWithIndex<detail::IdentityK> : detail::OneSlotUnisectWithIndex<detail::IdentityK> {};
template <>
struct ZipWithIndex<detail::IdentityK> : detail::OneSlotZipWithIndex<detail::IdentityK> {};
template <>
struct RepeatWithIndex<detail::IdentityK> : detail::OneSlotRepeatWithIndex<detail::IdentityK> {};

// Every tag S reuses the same one-slot bases, with OneSlot<TaggedK<S>> reading and writing the
// unTagged field.
template <class S>
struct Unisect<detail::TaggedK<S>> : detail::OneSlotUnisect<detail::TaggedK<S>> {};
template <class S>
struct Zip<detail::TaggedK<S>> : detail::OneSlotZip<detail::TaggedK<S>> {};
template <class S>
struct Repeat<detail::TaggedK<S>> : detail::OneSlotRepeat<detail::TaggedK<S>> {};
template <class S>
struct Unzip<detail::TaggedK<S>> : detail::OneSlotUnzip<detail::TaggedK<S>> {};
template <class S>
struct UnisectWithIndex<detail::TaggedK<S>> : detail::OneSlotUnisectWithIndex<detail::TaggedK<S>> {};
template <class S>
struct ZipWithIndex<detail::TaggedK<S>> : detail::OneSlotZipWithIndex<detail::TaggedK<S>> {};
template <class S>
struct RepeatWithIndex<detail::TaggedK<S>> : detail::OneSlotRepeatWithIndex<detail::TaggedK<S>> {};

// ---------------------------------------------------------------------------
// Proxies: no positions; every operation ignores its arguments.

template <>
struct Unisect<detail::ProxyK> : UnisectDefaults<detail::ProxyK> {
  template <class A, class B>
  static detail::Proxy<These<A, B>> align(const detail::Proxy<A>&, const detail::Proxy<B>&) {
    // A proxy holds no elements, so the result is a default proxy of the These type.
    return {};
  }
  template <class G, class A, class B>
  static auto alignWith(const G&, const detail::Proxy<A>&, const detail::Proxy<B>&) {
    // g is never called; CallValue only fixes the proxy's element type.
    return detail::Proxy<Platform::CallValue<G, const Lazy<These<A, B>>&>>{};
  }
};

namespace detail {
// No operation examines a proxy: a deferred one is never computed.
template <>
struct DeferredContainer<ProxyK> {
  template <class A>
  static Proxy<A> of(const Lazy<Proxy<A>>&) {
    // The deferred proxy is ignored and never forced; a fresh proxy of the same type stands for
    // it.
    return {};
  }
};
}  // namespace detail

template <>
struct Align<detail::ProxyK> : AlignDefaults<detail::ProxyK> {
  template <class A>
  static detail::Proxy<A> nil() {
    return {};
  }
};
template <>
struct Unalign<detail::ProxyK> : UnalignDefaults<detail::ProxyK> {
  template <class A, class B>
  static std::pair<detail::Proxy<A>, detail::Proxy<B>> unalign(const detail::Proxy<These<A, B>>&) {
    return {};
  }
  template <class G, class C>
  static auto unalignWith(const G&, const detail::Proxy<C>&) {
    using T = Platform::CallValue<G, const Lazy<C>&>;
    // g's result type must provide first_type and second_type, which give the two proxies' element
    // types; g is never called.
    return std::pair<detail::Proxy<typename T::first_type>, detail::Proxy<typename T::second_type>>{};
  }
};
template <>
struct Zip<detail::ProxyK> : ZipDefaults<detail::ProxyK> {
  template <class A, class B>
  static detail::Proxy<std::pair<A, B>> zip(const detail::Proxy<A>&, const detail::Proxy<B>&) {
    return {};
  }
  template <class G, class A, class B>
  static auto zipWith(const G&, const detail::Proxy<A>&, const detail::Proxy<B>&) {
    return detail::Proxy<Platform::CallValue<G, const Lazy<A>&, const Lazy<B>&>>{};
  }
};
template <>
struct Repeat<detail::ProxyK> : RepeatDefaults<detail::ProxyK> {
  template <class X>
  static detail::Proxy<Platform::ValueOf<X>> repeat(const X&) {
    return {};
  }
};
template <>
struct Unzip<detail::ProxyK> : UnzipDefaults<detail::ProxyK> {
  template <class G, class C>
  static auto unzipWith(const G&, const detail::Proxy<C>&) {
    using P = Platform::CallValue<G, const Lazy<C>&>;
    // As in unalignWith, only g's result type is used, split through first_type and second_type.
    return std::pair<detail::Proxy<typename P::first_type>, detail::Proxy<typename P::second_type>>{};
  }
  template <class A, class B>
  static std::pair<detail::Proxy<A>, detail::Proxy<B>> unzip(const detail::Proxy<std::pair<A, B>>&) {
    return {};
  }
};
template <>
struct UnisectWithIndex<detail::ProxyK> : UnisectWithIndexDefaults<detail::ProxyK> {
  template <class G, class A, class B>
  static auto ialignWith(const G&, const detail::Proxy<A>&, const detail::Proxy<B>&) {
    // The index type used for the result type is Index.
    return detail::Proxy<Platform::CallValue<G, const Index&, const Lazy<These<A, B>>&>>{};
  }
};
template <>
struct ZipWithIndex<detail::ProxyK> : ZipWithIndexDefaults<detail::ProxyK> {
  template <class G, class A, class B>
  static auto izipWith(const G&, const detail::Proxy<A>&, const detail::Proxy<B>&) {
    return detail::Proxy<Platform::CallValue<G, const Index&, const Lazy<A>&, const Lazy<B>&>>{};
  }
};
template <>
struct RepeatWithIndex<detail::ProxyK> : RepeatWithIndexDefaults<detail::ProxyK> {
  template <class G>
  static auto irepeat(const G&) {
    // Only the result type of g at an Index is used; g is never called.
    return detail::Proxy<Platform::CallValue<G, const Index&>>{};
  }
};

// ---------------------------------------------------------------------------
// Functions from E: pointwise; each application deferred.

template <class E>
struct Unisect<detail::FunctionK<E>> : UnisectDefaults<detail::FunctionK<E>> {
  template <class A, class B>
  static detail::Fn<E, These<A, B>> align(const detail::Fn<E, A>& f, const detail::Fn<E, B>& g) {
    // At each argument x, both functions are applied and their results form a two-sided These,
    // since both always have a value there.
    return detail::Fn<E, These<A, B>>::of([f, g](const E& x) { return These<A, B>(f.at(x), g.at(x)); });
  }
  template <class H, class A, class B>
  static auto alignWith(const H& h, const detail::Fn<E, A>& f, const detail::Fn<E, B>& g) {
    using U = Platform::CallValue<H, const Lazy<These<A, B>>&>;
    // h runs each time the result is applied to x, receiving the deferred These from both over
    // f.at(x) and g.at(x).
    return detail::Fn<E, U>::of([h, f, g](const E& x) { return Platform::call(h, detail::both(f.at(x), g.at(x))); });
  }
};
template <class E>
struct Zip<detail::FunctionK<E>> : ZipDefaults<detail::FunctionK<E>> {
  template <class A, class B>
  static detail::Fn<E, std::pair<A, B>> zip(const detail::Fn<E, A>& f, const detail::Fn<E, B>& g) {
    // The pair at each argument is built by lazyPair from the two results at x.
    return detail::Fn<E, std::pair<A, B>>::of([f, g](const E& x) { return detail::lazyPair(f.at(x), g.at(x)); });
  }
  template <class H, class A, class B>
  static auto zipWith(const H& h, const detail::Fn<E, A>& f, const detail::Fn<E, B>& g) {
    using U = Platform::CallValue<H, const Lazy<A>&, const Lazy<B>&>;
    // h is called with the two results at x each time the new function is applied.
    return detail::Fn<E, U>::of([h, f, g](const E& x) { return Platform::call(h, f.at(x), g.at(x)); });
  }
};
template <class E>
struct Repeat<detail::FunctionK<E>> : RepeatDefaults<detail::FunctionK<E>> {
  // The constant function.
  template <class X>
  static auto repeat(const X& x) {
    // The deferred value v is made once by lazyOf and captured; every argument returns that same
    // v.
    return detail::Fn<E, Platform::ValueOf<X>>::of([v = detail::lazyOf(x)](const E&) { return v; });
  }
};
template <class E>
struct UnisectWithIndex<detail::FunctionK<E>> : UnisectWithIndexDefaults<detail::FunctionK<E>> {
  template <class H, class A, class B>
  static auto ialignWith(const H& h, const detail::Fn<E, A>& f, const detail::Fn<E, B>& g) {
    using U = Platform::CallValue<H, const E&, const Lazy<These<A, B>>&>;
    // The index passed to h is the argument x itself, followed by the deferred These of the two
    // results at x.
    return detail::Fn<E, U>::of(
        [h, f, g](const E& x) { return Platform::call(h, x, detail::both(f.at(x), g.at(x))); });
  }
};
template <class E>
struct ZipWithIndex<detail::FunctionK<E>> : ZipWithIndexDefaults<detail::FunctionK<E>> {
  template <class H, class A, class B>
  static auto izipWith(const H& h, const detail::Fn<E, A>& f, const detail::Fn<E, B>& g) {
    using U = Platform::CallValue<H, const E&, const Lazy<A>&, const Lazy<B>&>;
    // As ialignWith, with x as the index and the two results at x passed separately.
    return detail::Fn<E, U>::of([h, f, g](const E& x) { return Platform::call(h, x, f.at(x), g.at(x)); });
  }
};
template <class E>
struct RepeatWithIndex<detail::FunctionK<E>> : RepeatWithIndexDefaults<detail::FunctionK<E>> {
  // g itself.
  template <class G>
  static auto irepeat(const G& g) {
    // Since the index of each position is its argument, the function g from indices is already the
    // repeated result.
    return detail::Fn<E, Platform::CallValue<G, const E&>>::of(g);
  }
};

}  // namespace Data::Unisect::Internal
