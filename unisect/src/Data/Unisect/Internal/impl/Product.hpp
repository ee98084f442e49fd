/*
 * Alignment, zip, unalign, unzip, repeat and their indexed forms for products and compositions.
 * For a product, bothSides gives each component pair to an Op object as its own deferred cell
 * through oneSide, and splitSides splits each side once, then projects four deferred fields out of
 * the two results. Each Op carries the per-kind call, plus a SecondFirst trait naming which
 * operand that kind examines first. A composition runs the outer kind's operation with a functor
 * such as InnerAlign, InnerIAlign or a local lambda, which combines the inner containers at each
 * outer position by the inner kind. The ZipLater specializations let a product or composition be
 * zipped while its operands are still deferred.
 */
#pragma once
// The implementations for products (two containers side by side, combined
// side by side) and compositions (containers of containers, combined outer
// level first, each pair of inner containers by the inner kind). Each is
// built from the implementations of its two component kinds.
#include <utility>

#include <Data/Functor/Compose.hpp>
#include <Data/Functor/Product.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Indexed.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>
#include <Platform/Context.hpp>

namespace Data::Unisect::Internal {

namespace detail {

using Data::Functor::Compose::Compose;
using Data::Functor::Compose::ComposeK;
using Data::Functor::Product::deferOn;
using Data::Functor::Product::Product;
using Data::Functor::Product::ProductK;

// A product of the two sides given by op on each component pair, each side
// computed when it is used. op takes the two deferred fields and forces them
// as the side's kind examines them; the field it examines first is the
// side's predecessor.
template <class K, bool First, class Op, class XA, class XB>
auto oneSide(const Op& op, const Lazy<XA>& x, const Lazy<XB>& y) {
  using R = decltype(op.template on<K, First>(x, y));
  // run copies op, x and y, so the deferred cell stays usable after this call returns; nothing is
  // forced until the cell is.
  auto run = [op, x, y]() -> R { return op.template on<K, First>(x, y); };
  // The predecessor given to deferAfter is the field the kind's operation examines first: y when
  // SecondFirst<K> holds, otherwise x.
  if constexpr (Op::template SecondFirst<K>::value)
    return Lazy<R>::deferAfter(y, std::move(run));
  else
    return Lazy<R>::deferAfter(x, std::move(run));
}
// op runs once per side: with First true on the F fields and with First false on the G fields, so
// indexed ops can tell the two sides apart.
template <class F, class G, class Op, class A, class B>
auto bothSides(const Op& op, const Product<F, G, A>& p, const Product<F, G, B>& q) {
  // Neither side is computed here; each result field is a deferred cell built by oneSide.
  auto fx = oneSide<F, true>(op, p.first, q.first);
  auto gy = oneSide<G, false>(op, p.second, q.second);
  using U = ElemT<typename decltype(fx)::value_type>;
  // The element type U is read from the F side's result alone.
  return Product<F, G, U>{std::move(fx), std::move(gy)};
}

// The two halves of a product split side by side: split(x) of each side
// computed once, each of the four fields when it is used.
template <class F, class G, class Split, class T>
auto splitSides(const Split& split, const Product<F, G, T>& p) {
  // deferOn makes split run at most once per side. Every field of both halves that comes from this
  // side projects from ux, so using only a G field never forces p.first.
  auto ux = deferOn(p.first, [split](const App<F, T>& x) { return split.template on<F>(x); });
  auto uy = deferOn(p.second, [split](const App<G, T>& y) { return split.template on<G>(y); });
  using HF = typename decltype(ux)::value_type;
  using HG = typename decltype(uy)::value_type;
  using A = ElemT<typename HF::first_type>;
  using B = ElemT<typename HF::second_type>;
  // Each of the four projections is deferred on its own, so taking the first half's fields does
  // not force the second half's.
  return std::pair(
      Product<F, G, A>{deferOn(ux, [](const HF& h) { return h.first; }), deferOn(uy, [](const HG& h) { return h.first; })},
      Product<F, G, B>{deferOn(ux, [](const HF& h) { return h.second; }),
                       deferOn(uy, [](const HG& h) { return h.second; })});
}

// The component operations, by the component's kind. An alignment forces
// both fields, in the order the kind's alignment examines them; a zip takes
// them as the kind's zip does (ZipLater).
struct AlignOp {
  // SecondFirst is what oneSide consults to choose the predecessor, here taken from the kind's
  // alignment.
  template <class K>
  using SecondFirst = AlignsSecondFirst<K>;
  template <class K, bool, class X, class Y>
  auto on(const Lazy<X>& x, const Lazy<Y>& y) const {
    // Both fields go in as a These holding both sides, so forcedSides<K> can force them in K's
    // order before Unisect<K>::align sees the evaluated containers.
    return forcedSides<K>(These<X, Y>(x, y), [](const X& a, const Y& b) { return Unisect<K>::align(a, b); });
  }
};
// Like AlignOp, but every position of the component's alignment is passed through h, which the op
// stores by value.
template <class H>
struct AlignWithOp {
  template <class K>
  using SecondFirst = AlignsSecondFirst<K>;
  H h;
  template <class K, bool, class X, class Y>
  auto on(const Lazy<X>& x, const Lazy<Y>& y) const {
    return forcedSides<K>(These<X, Y>(x, y), [this](const X& a, const Y& b) { return Unisect<K>::alignWith(h, a, b); });
  }
};
// The zip ops hand both deferred fields to ZipLater<K>, which decides when each is forced; the
// continuation only sees evaluated containers.
struct ZipOp {
  template <class K>
  using SecondFirst = ZipsSecondFirst<K>;
  template <class K, bool, class X, class Y>
  auto on(const Lazy<X>& x, const Lazy<Y>& y) const {
    // The zip order trait is ZipsSecondFirst, not the alignment's, because zips and alignments may
    // examine operands in different orders.
    return ZipLater<K>::zipping(x, y, [](const X& a, const Y& b) { return Zip<K>::zip(a, b); });
  }
};
template <class H>
struct ZipWithOp {
  template <class K>
  using SecondFirst = ZipsSecondFirst<K>;
  H h;
  template <class K, bool, class X, class Y>
  auto on(const Lazy<X>& x, const Lazy<Y>& y) const {
    return ZipLater<K>::zipping(x, y, [this](const X& a, const Y& b) { return Zip<K>::zipWith(h, a, b); });
  }
};
// The indexed forms: h given Left i on the first side, Right j on the second.
template <class H, class Index, bool Zipping>
struct IndexedOp {
  // The order trait is the zip's or the alignment's, depending on which operation Zipping selects.
  template <class K>
  using SecondFirst = std::conditional_t<Zipping, ZipsSecondFirst<K>, AlignsSecondFirst<K>>;
  H h;
  // Returns the function handed to the component's indexed operation. It wraps each component
  // index into the product's Either before calling h. Example: an element at index 3 of the F side
  // reaches h as Left 3; the same index on the G side reaches it as Right 3.
  template <class K, bool First>
  auto sided() const {
    using I = typename UnisectWithIndex<K>::Index;
    // h is copied into the returned function, so the function does not refer back to this op
    // object.
    return [h = h](const I& i, const auto&... x) {
      // First is fixed at compile time per side, so each side's function builds only its own tag.
      if constexpr (First)
        return Platform::call(h, Index::Either::left(i), x...);
      else
        return Platform::call(h, Index::Either::right(i), x...);
    };
  }
  // x and y are the product's two deferred fields for one component kind K.
  template <class K, bool First, class X, class Y>
  auto on(const Lazy<X>& x, const Lazy<Y>& y) const {
    // Zipping selects between izipWith under ZipLater and ialignWith under forcedSides.
    if constexpr (Zipping)
      return ZipLater<K>::zipping(
          x, y, [this](const X& a, const Y& b) { return ZipWithIndex<K>::izipWith(sided<K, First>(), a, b); });
    else
      return forcedSides<K>(These<X, Y>(x, y), [this](const X& a, const Y& b) {
        return UnisectWithIndex<K>::ialignWith(sided<K, First>(), a, b);
      });
  }
};
// Index type of a product: Left carries an index of the F side, Right an index of the G side.
template <class F, class G>
struct SidedIndex {
  using Either = Platform::Either<typename UnisectWithIndex<F>::Index, typename UnisectWithIndex<G>::Index>;
};
// The split ops give splitSides one component container and return the pair of halves for that
// kind.
struct UnalignOp {
  template <class K, class X>
  auto on(const X& x) const {
    return Unalign<K>::unalign(x);
  }
};
// The fmap by h and the unalign run together inside the deferred split, so h runs only when a
// field of that side is used.
template <class H>
struct UnalignWithOp {
  H h;
  template <class K, class X>
  auto on(const X& x) const {
    return Unalign<K>::unalign(FunctorOf<K>::fmap(h, x));
  }
};
// Unzip counterpart of UnalignOp: Unzip<K>::unzip of one component container.
struct UnzipOp {
  template <class K, class X>
  auto on(const X& x) const {
    return Unzip<K>::unzip(x);
  }
};
// The fmap by h and the unzip run together inside the deferred split, as in UnalignWithOp.
template <class H>
struct UnzipWithOp {
  H h;
  template <class K, class X>
  auto on(const X& x) const {
    return Unzip<K>::unzip(FunctorOf<K>::fmap(h, x));
  }
};

}  // namespace detail

// ---------------------------------------------------------------------------
// Products: side by side.

template <class F, class G>
struct Unisect<detail::ProductK<F, G>> : UnisectDefaults<detail::ProductK<F, G>> {
  // Alignment of products is componentwise: F fields with F fields, G fields with G fields, never
  // across sides.
  template <class A, class B>
  static auto align(const detail::Product<F, G, A>& p, const detail::Product<F, G, B>& q) {
    return detail::bothSides(detail::AlignOp{}, p, q);
  }
  // The one h is stored in the op and used for both sides' alignments.
  template <class H, class A, class B>
  static auto alignWith(const H& h, const detail::Product<F, G, A>& p, const detail::Product<F, G, B>& q) {
    return detail::bothSides(detail::AlignWithOp<H>{h}, p, q);
  }
};
template <class F, class G>
struct Align<detail::ProductK<F, G>> : AlignDefaults<detail::ProductK<F, G>> {
  // Both component nils are evaluated values, so the empty product needs no forcing.
  template <class A>
  static detail::Product<F, G, A> nil() {
    // Each side takes its empty container from its own Align specialization.
    return {Lazy<App<F, A>>::value(Align<F>::template nil<A>()), Lazy<App<G, A>>::value(Align<G>::template nil<A>())};
  }
};
template <class F, class G>
struct Unalign<detail::ProductK<F, G>> : UnalignDefaults<detail::ProductK<F, G>> {
  // Each half of the result is itself a product, built from the two sides' unalign results.
  template <class T>
  static auto unalign(const detail::Product<F, G, T>& p) {
    return detail::splitSides(detail::UnalignOp{}, p);
  }
  template <class H, class T>
  static auto unalignWith(const H& h, const detail::Product<F, G, T>& p) {
    return detail::splitSides(detail::UnalignWithOp<H>{h}, p);
  }
};
template <class F, class G>
struct Zip<detail::ProductK<F, G>> : ZipDefaults<detail::ProductK<F, G>> {
  // Zip of products pairs F with F and G with G; each side's zip is deferred and ordered by its
  // kind's ZipLater.
  template <class A, class B>
  static auto zip(const detail::Product<F, G, A>& p, const detail::Product<F, G, B>& q) {
    return detail::bothSides(detail::ZipOp{}, p, q);
  }
  template <class H, class A, class B>
  static auto zipWith(const H& h, const detail::Product<F, G, A>& p, const detail::Product<F, G, B>& q) {
    return detail::bothSides(detail::ZipWithOp<H>{h}, p, q);
  }
};
namespace detail {
// A deferred product as a product: each field forces the product, then
// takes that field.
template <class F, class G, class A>
const Product<F, G, A>& productOf(const Product<F, G, A>& p) {
  // An evaluated product is passed through unchanged, by reference.
  return p;
}
// Nothing is forced here; each returned field forces p first, then reads that field.
template <class F, class G, class A>
Product<F, G, A> productOf(const Lazy<Product<F, G, A>>& p) {
  // Using one field forces the whole product p, but only that field is read from it.
  return {Lazy<App<F, A>>::deferAfter(p, [p] { return p.get().first.get(); }),
          Lazy<App<G, A>>::deferAfter(p, [p] { return p.get().second.get(); })};
}
// The product zip examines nothing until a side is used.
template <class F, class G>
struct ZipLater<ProductK<F, G>> {
  // k runs at once on products whose fields are deferred, so neither operand is examined.
  template <class XA, class XB, class Kont>
  static auto zipping(const XA& a, const XB& b, const Kont& k) {
    // productOf accepts both evaluated and deferred operands, so one continuation serves either
    // case.
    return k(productOf(a), productOf(b));
  }
  // Always false: the product zip never has to examine an operand to continue.
  template <class FA>
  static bool needsNext(const FA&) {
    // Returned without inspecting the argument, for any product.
    return false;
  }
};
}  // namespace detail

// The repeated value x reaches both sides.
template <class F, class G>
struct Repeat<detail::ProductK<F, G>> : RepeatDefaults<detail::ProductK<F, G>> {
  template <class X>
  static auto repeat(const X& x) {
    using A = Platform::ValueOf<X>;
    // Both sides are built now and stored as evaluated values, unlike the deferred sides of
    // bothSides.
    return detail::Product<F, G, A>{Lazy<App<F, A>>::value(Repeat<F>::repeat(x)),
                                    Lazy<App<G, A>>::value(Repeat<G>::repeat(x))};
  }
};
template <class F, class G>
struct Unzip<detail::ProductK<F, G>> : UnzipDefaults<detail::ProductK<F, G>> {
  // h is applied inside each side's deferred split, side by side.
  template <class H, class T>
  static auto unzipWith(const H& h, const detail::Product<F, G, T>& p) {
    return detail::splitSides(detail::UnzipWithOp<H>{h}, p);
  }
  template <class T>
  static auto unzip(const detail::Product<F, G, T>& p) {
    return detail::splitSides(detail::UnzipOp{}, p);
  }
};
// Indexed alignment: the indexed op gives h Left i for F positions and Right j for G positions.
template <class F, class G>
struct UnisectWithIndex<detail::ProductK<F, G>> : UnisectWithIndexDefaults<detail::ProductK<F, G>> {
  template <class H, class A, class B>
  static auto ialignWith(const H& h, const detail::Product<F, G, A>& p, const detail::Product<F, G, B>& q) {
    // Zipping false selects the alignment path of IndexedOp.
    return detail::bothSides(detail::IndexedOp<H, detail::SidedIndex<F, G>, false>{h}, p, q);
  }
};
template <class F, class G>
struct ZipWithIndex<detail::ProductK<F, G>> : ZipWithIndexDefaults<detail::ProductK<F, G>> {
  template <class H, class A, class B>
  static auto izipWith(const H& h, const detail::Product<F, G, A>& p, const detail::Product<F, G, B>& q) {
    return detail::bothSides(detail::IndexedOp<H, detail::SidedIndex<F, G>, true>{h}, p, q);
  }
};
// The F side's h receives Left i and the G side's receives Right j, so a product index is always
// tagged with its side.
template <class F, class G>
struct RepeatWithIndex<detail::ProductK<F, G>> : RepeatWithIndexDefaults<detail::ProductK<F, G>> {
  template <class H>
  static auto irepeat(const H& h) {
    using E = typename detail::SidedIndex<F, G>::Either;
    using I = typename UnisectWithIndex<F>::Index;
    using J = typename UnisectWithIndex<G>::Index;
    // Each component's irepeat gets its own wrapper, which copies h.
    auto x = RepeatWithIndex<F>::irepeat([h](const I& i) { return Platform::call(h, E::left(i)); });
    auto y = RepeatWithIndex<G>::irepeat([h](const J& j) { return Platform::call(h, E::right(j)); });
    using A = detail::ElemT<decltype(x)>;
    // Both sides are made now and stored as evaluated values.
    return detail::Product<F, G, A>{Lazy<decltype(x)>::value(std::move(x)), Lazy<decltype(y)>::value(std::move(y))};
  }
};

// ---------------------------------------------------------------------------
// Compositions: outer positions first, then the inner containers at each.

namespace detail {

// One outer position of a composition's alignment: a one-sided inner
// container has every element tagged and passed to h; two are aligned by
// the inner kind.
template <class G, class H>
struct InnerAlign {
  // Shared so that the copies made for every outer position and every tagged element refer to one
  // h.
  Shared<H> h;
  template <class GA, class GB>
  auto operator()(const These<GA, GB>& t) const {
    using A = ElemT<GA>;
    using B = ElemT<GB>;
    using T = These<A, B>;
    using U = Platform::CallValue<H, const Lazy<T>&>;
    // tagged wraps an inner These as an evaluated cell, calls h, and returns its result forced to
    // U.
    auto tagged = [h = h](T v) -> U { return Platform::forcedAs<U>(Platform::call(h.get(), Lazy<T>::value(std::move(v)))); };
    // Only the left outer side has an inner container here: each of its elements becomes This a
    // and is passed to h, and no inner alignment is done.
    if (t.isThis())
      return FunctorOf<G>::fmap([tagged](const Lazy<A>& a) { return tagged(T(This<A>(a))); }, t.here());
    if (t.isThat())
      return FunctorOf<G>::fmap([tagged](const Lazy<B>& b) { return tagged(T(That<B>(b))); }, t.there());
    // Both sides have an inner container: forcedSides forces them in the inner kind's order, then
    // the inner kind aligns them with h.
    return forcedSides<G>(t, [&](const GA& x, const GB& y) { return Unisect<G>::alignWith(h.get(), x, y); });
  }
};

// The same with the outer index i: h receives the pair (i, j).
template <class G, class I, class H>
struct InnerIAlign {
  // Shared for the same reason as in InnerAlign: one h for every outer and inner position.
  Shared<H> h;
  template <class GA, class GB>
  auto operator()(const I& i, const These<GA, GB>& t) const {
    using J = typename UnisectWithIndex<G>::Index;
    using A = ElemT<GA>;
    using B = ElemT<GB>;
    using T = These<A, B>;
    using U = Platform::CallValue<H, const std::pair<I, J>&, const Lazy<T>&>;
    // at fixes the outer index i; h receives the pair (i, j). Example: outer index 2 and inner
    // index 5 reach h as (2, 5).
    auto at = [h = h, i](const J& j, T v) -> U {
      return Platform::forcedAs<U>(Platform::call(h.get(), std::pair<I, J>(i, j), Lazy<T>::value(std::move(v))));
    };
    using FWI = Data::Functor::WithIndex::FunctorWithIndex<G>;
    // One-sided positions are indexed with the inner kind's imap, so each element still gets its
    // inner index j.
    if (t.isThis()) return FWI::imap([at](const J& j, const Lazy<A>& a) { return at(j, T(This<A>(a))); }, t.here());
    if (t.isThat()) return FWI::imap([at](const J& j, const Lazy<B>& b) { return at(j, T(That<B>(b))); }, t.there());
    // The inner ialignWith passes each These deferred; v.get() forces it before at wraps it again
    // as an evaluated cell.
    return forcedSides<G>(t, [&](const GA& x, const GB& y) {
      return UnisectWithIndex<G>::ialignWith([at](const J& j, const Lazy<T>& v) { return at(j, v.get()); }, x, y);
    });
  }
};

// Wraps an outer container of inner containers as a composition; the element type is the inner
// containers' element type.
template <class F, class G, class X>
auto compose(X x) {
  using A = ElemT<ElemT<X>>;
  // x is moved into the composition, not copied.
  return Compose<F, G, A>{std::move(x)};
}

// A composition's alignment is its outer kind's.
template <class F, class G>
struct AlignsSecondFirst<ComposeK<F, G>> : AlignsSecondFirst<F> {};

// The outer container of a composition, or of a deferred one (deferred).
template <class F, class G, class A>
const App<F, App<G, A>>& outerOf(const Compose<F, G, A>& x) {
  // An evaluated composition yields its outer container by reference, with nothing forced.
  return x.getCompose;
}
// A deferred composition yields a deferred outer container: project reads getCompose only when the
// result is forced.
template <class F, class G, class A>
Lazy<App<F, App<G, A>>> outerOf(const Lazy<Compose<F, G, A>>& x) {
  // Forcing the projection forces x, then takes its outer container.
  return project(x, [](const Compose<F, G, A>& c) { return c.getCompose; });
}

// A composition's zip takes its operands as its outer kind's does.
template <class F, class G>
struct ZipsSecondFirst<ComposeK<F, G>> : ZipsSecondFirst<F> {};
// Zipping a composition is delegated to its outer kind's ZipLater, so operands are examined when
// and in the order the outer kind examines them.
template <class F, class G>
struct ZipLater<ComposeK<F, G>> {
  template <class XA, class XB, class Kont>
  static auto zipping(const XA& a, const XB& b, const Kont& k) {
    // The outer kind's continuation gets outer containers; each is wrapped back into a composition
    // before k runs.
    return ZipLater<F>::zipping(outerOf(a), outerOf(b), [&k](const auto& x, const auto& y) {
      return k(compose<F, G>(x), compose<F, G>(y));
    });
  }
  // Whether the zip must examine the next operand is decided by the outer kind alone, on the outer
  // container.
  template <class A>
  static bool needsNext(const Compose<F, G, A>& x) {
    return ZipLater<F>::needsNext(x.getCompose);
  }
};

}  // namespace detail

// Composition alignment: the outer kind aligns the outer containers, and InnerAlign combines the
// inner containers at each outer position.
template <class F, class G>
struct Unisect<detail::ComposeK<F, G>> : UnisectDefaults<detail::ComposeK<F, G>> {
  template <class A, class B>
  static auto align(const detail::Compose<F, G, A>& x, const detail::Compose<F, G, B>& y) {
    // Identity as h makes each position's value the These itself.
    return alignWith(detail::Identity{}, x, y);
  }
  template <class H, class A, class B>
  static auto alignWith(const H& h, const detail::Compose<F, G, A>& x, const detail::Compose<F, G, B>& y) {
    // The outer alignWith's result is rewrapped as a composition.
    return detail::compose<F, G>(
        Unisect<F>::alignWith(detail::InnerAlign<G, H>{Shared<H>(h)}, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
struct Align<detail::ComposeK<F, G>> : AlignDefaults<detail::ComposeK<F, G>> {
  // The empty composition is the outer kind's empty container of inner containers.
  template <class A>
  static detail::Compose<F, G, A> nil() {
    // The inner containers' type App<G, A> is given explicitly, because the outer nil has no
    // argument to infer it from.
    return {Align<F>::template nil<App<G, A>>()};
  }
};
template <class F, class G>
struct Zip<detail::ComposeK<F, G>> : ZipDefaults<detail::ComposeK<F, G>> {
  // zip is zipWith with MkPair, so each position yields the pair of its two elements.
  template <class A, class B>
  static auto zip(const detail::Compose<F, G, A>& x, const detail::Compose<F, G, B>& y) {
    // MkPair takes the place of h at every inner position.
    return zipWith(detail::MkPair{}, x, y);
  }
  // The inner zip is set up once and shared by every outer position; it
  // takes the inner containers as the inner kind examines them.
  template <class H, class A, class B>
  static auto zipWith(const H& h, const detail::Compose<F, G, A>& x, const detail::Compose<F, G, B>& y) {
    // inner receives the two inner containers at one outer position as deferred cells.
    auto inner = [sh = Shared<H>(h)](const Lazy<App<G, A>>& gx, const Lazy<App<G, B>>& gy) {
      // ZipLater<G> forces each inner container when and in the order G's zip examines it, then
      // G's zipWith applies h.
      return detail::ZipLater<G>::zipping(gx, gy, [&sh](const App<G, A>& a, const App<G, B>& b) {
        return Zip<G>::zipWith(sh.get(), a, b);
      });
    };
    // The outer zipWith calls inner once per position present in both outer containers.
    return detail::compose<F, G>(Zip<F>::zipWith(inner, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
struct Repeat<detail::ComposeK<F, G>> : RepeatDefaults<detail::ComposeK<F, G>> {
  // One inner container, at every outer position.
  template <class X>
  static auto repeat(const X& x) {
    // Repeat<G>::repeat(x) is made once; the outer repeat places that one inner container at every
    // outer position.
    return detail::compose<F, G>(Repeat<F>::repeat(Repeat<G>::repeat(x)));
  }
};
template <class F, class G>
struct Unzip<detail::ComposeK<F, G>> : UnzipDefaults<detail::ComposeK<F, G>> {
  // The outer unzip is one deferred value shared by both halves, where the
  // outer kind's containers can be deferred; else it is made at once.
  template <class H, class T>
  static auto unzipWith(const H& h, const detail::Compose<F, G, T>& x) {
    // Each inner container is split by G's unzipWith with h; the outer unzipWith then splits the
    // outer container into the pair of results.
    auto inner = [sh = Shared<H>(h)](const App<G, T>& g) { return Unzip<G>::unzipWith(sh.get(), g); };
    using P = decltype(Unzip<F>::unzipWith(inner, x.getCompose));
    // HoldsDeferred<F> chooses between a deferred outer unzip and one made at once.
    if constexpr (detail::HoldsDeferred<F>) {
      using Later = detail::DeferredContainer<F>;
      // One deferred cell t holds the whole outer unzip. Both halves project from it, so it runs
      // at most once, whichever half is used first.
      auto t = Lazy<P>::defer([inner, outer = x.getCompose]() -> P { return Unzip<F>::unzipWith(inner, outer); });
      return std::pair(detail::compose<F, G>(Later::of(detail::lazyFirst(t))),
                       detail::compose<F, G>(Later::of(detail::lazySecond(t))));
    } else {
      // Outer kinds without deferred containers are unzipped now, and the two outer containers are
      // moved into the halves.
      auto t = Unzip<F>::unzipWith(inner, x.getCompose);
      return std::pair(detail::compose<F, G>(std::move(t.first)), detail::compose<F, G>(std::move(t.second)));
    }
  }
  template <class T>
  static auto unzip(const detail::Compose<F, G, T>& x) {
    // Identity as h, so each element is split as it stands.
    return unzipWith(detail::Identity{}, x);
  }
};
template <class F, class G>
struct UnisectWithIndex<detail::ComposeK<F, G>> : UnisectWithIndexDefaults<detail::ComposeK<F, G>> {
  template <class H, class A, class B>
  static auto ialignWith(const H& h, const detail::Compose<F, G, A>& x, const detail::Compose<F, G, B>& y) {
    using I = typename UnisectWithIndex<F>::Index;
    return detail::compose<F, G>(
        UnisectWithIndex<F>::ialignWith(detail::InnerIAlign<G, I, H>{Shared<H>(h)}, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
struct ZipWithIndex<detail::ComposeK<F, G>> : ZipWithIndexDefaults<detail::ComposeK<F, G>> {
  template <class H, class A, class B>
  static auto izipWith(const H& h, const detail::Compose<F, G, A>& x, const detail::Compose<F, G, B>& y) {
    using I = typename UnisectWithIndex<F>::Index;
    using J = typename UnisectWithIndex<G>::Index;
    // outer receives the outer index i and the deferred inner containers at that position.
    auto outer = [sh = Shared<H>(h)](const I& i, const Lazy<App<G, A>>& gx, const Lazy<App<G, B>>& gy) {
      // The inner containers are forced as G's zip examines them, as in zipWith; i is captured by
      // reference only inside this call.
      return detail::ZipLater<G>::zipping(gx, gy, [&sh, &i](const App<G, A>& ga, const App<G, B>& gb) {
        return ZipWithIndex<G>::izipWith(
            [sh, i](const J& j, const Lazy<A>& a, const Lazy<B>& b) {
              // h gets the outer and inner indices as one pair, then the two deferred elements.
              return Platform::call(sh.get(), std::pair<I, J>(i, j), a, b);
            },
            ga, gb);
      });
    };
    // The outer izipWith supplies i for each outer position present in both outer containers.
    return detail::compose<F, G>(ZipWithIndex<F>::izipWith(outer, x.getCompose, y.getCompose));
  }
};
template <class F, class G>
struct RepeatWithIndex<detail::ComposeK<F, G>> : RepeatWithIndexDefaults<detail::ComposeK<F, G>> {
  template <class H>
  static auto irepeat(const H& h) {
    using I = typename UnisectWithIndex<F>::Index;
    using J = typename UnisectWithIndex<G>::Index;
    // Each outer index i gets its own inner irepeat, so inner elements differ by outer position.
    // Example: outer index 1 and inner index 4 give h the pair (1, 4).
    auto outer = [sh = Shared<H>(h)](const I& i) {
      return RepeatWithIndex<G>::irepeat([sh, i](const J& j) { return Platform::call(sh.get(), std::pair<I, J>(i, j)); });
    };
    // The outer irepeat calls outer at each outer index, and the result is wrapped as a
    // composition.
    return detail::compose<F, G>(RepeatWithIndex<F>::irepeat(outer));
  }
};

}  // namespace Data::Unisect::Internal
