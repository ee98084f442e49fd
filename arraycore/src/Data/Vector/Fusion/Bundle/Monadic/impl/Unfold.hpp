#pragma once
// Bundles unfolded from a seed, iterated from a first element, or read from a
// list. None of these streams ever skips.
#include <initializer_list>
#include <iterator>
#include <memory>
#include <ranges>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Construct.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/ListWalk.hpp>
#include <Platform/Optional.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

template <class X>
struct IsOptionalT : std::false_type {};
template <class X>
struct IsOptionalT<std::optional<X>> : std::true_type {};

// The element and seed types of an unfold whose f gives (an action of) an
// optional pair, or a pair.
template <class R>
struct UnfoldPair {
  using Pair = std::remove_cvref_t<R>;
  using Elem = typename Pair::first_type;
  using Seed = typename Pair::second_type;
};
template <class R>
  requires IsOptionalT<std::remove_cvref_t<R>>::value
struct UnfoldPair<R> : UnfoldPair<typename std::remove_cvref_t<R>::value_type> {};

}  // namespace detail

// Elements while the action f(seed) gives a pair (element, next seed); ends
// when it gives nothing. f runs once per step. Unknown.
template <class C, class V, class F, class S>
auto unfoldrM(F f, S s) {
  using R = typename C::template Value<Platform::CallResult<const F&, const S&>>;
  using E = typename detail::UnfoldPair<R>::Elem;
  using Seed = typename detail::UnfoldPair<R>::Seed;
  auto elems = makeStream<C>(
      [f = std::move(f)](const Seed& t) {
        using Out = Step<E, Seed>;
        return C::bind(Platform::call(f, t), [](auto&& r) {
          if (!r) return C::pure(Out::done());
          return C::pure(Out::yield(std::move(r->first), std::move(r->second)));
        });
      },
      Seed(std::move(s)));
  return fromStream<V>(std::move(elems), SizeHint::Unknown());
}

// unfoldrM with a plain f.
template <class C, class V, class F, class S>
auto unfoldr(F f, S s) {
  return unfoldrM<C, V>(detail::pureAction<C>(std::move(f)), std::move(s));
}

namespace detail {

// The element stream of the unfolds that give at most max(n, 0) elements:
// the state is (seed, count left), and f never runs once the count is 0.
// Exact: f gives a pair every time; otherwise an optional pair, and nothing
// ends the stream.
template <bool Exact, class C, class F, class S>
auto countedUnfold(Int n, F f, S s) {
  using R = typename C::template Value<Platform::CallResult<const F&, const S&>>;
  using E = typename UnfoldPair<R>::Elem;
  using Seed = typename UnfoldPair<R>::Seed;
  using St = std::pair<Seed, Int>;
  return makeStream<C>(
      [f = std::move(f)](const St& st) {
        using Out = Step<E, St>;
        if (st.second < 1) return typename C::template M<Out>(C::pure(Out::done()));
        const Int k = st.second;
        return C::bind(Platform::call(f, st.first), [k](auto&& r) {
          if constexpr (Exact) {
            return C::pure(Out::yield(std::move(r.first), St(std::move(r.second), k - 1)));
          } else {
            if (!r) return C::pure(Out::done());
            return C::pure(Out::yield(std::move(r->first), St(std::move(r->second), k - 1)));
          }
        });
      },
      St(Seed(std::move(s)), n));
}

}  // namespace detail

// At most max(n, 0) elements of unfoldrM; f never runs once n are given.
// Unknown, not Max n.
template <class C, class V, class F, class S>
auto unfoldrNM(Int n, F f, S s) {
  return fromStream<V>(detail::countedUnfold<false, C>(n, std::move(f), std::move(s)), SizeHint::Unknown());
}

// unfoldrNM with a plain f.
template <class C, class V, class F, class S>
auto unfoldrN(Int n, F f, S s) {
  return unfoldrNM<C, V>(n, detail::pureAction<C>(std::move(f)), std::move(s));
}

// Exactly max(n, 0) elements: the action f(seed) gives a pair (element, next
// seed) every time. Max max(n, 0), not Exact.
template <class C, class V, class F, class S>
auto unfoldrExactNM(Int n, F f, S s) {
  return fromStream<V>(detail::countedUnfold<true, C>(n, std::move(f), std::move(s)),
                       SizeHint::Max(detail::clampCount(n)));
}

// unfoldrExactNM with a plain f.
template <class C, class V, class F, class S>
auto unfoldrExactN(Int n, F f, S s) {
  return unfoldrExactNM<C, V>(n, detail::pureAction<C>(std::move(f)), std::move(s));
}

// x0, then the result of the action f on the element before, max(n, 0) in
// all; f runs max(n - 1, 0) times. Exact max(n, 0).
template <class C, class V, class F, class X>
auto iterateNM(Int n, F f, X x0) {
  using E = std::decay_t<X>;
  using St = std::pair<E, Int>;
  auto elems = makeStream<C>(
      [n, f = std::move(f)](const St& st) {
        using Out = Step<E, St>;
        const Int k = st.second;
        if (k < 1) return typename C::template M<Out>(C::pure(Out::done()));
        if (k == n) return typename C::template M<Out>(C::pure(Out::yield(st.first, St(st.first, k - 1))));
        return C::bind(Platform::call(f, st.first), [k](auto&& y0) {
          E y(std::forward<decltype(y0)>(y0));
          return C::pure(Out::yield(y, St(y, k - 1)));
        });
      },
      St(E(std::move(x0)), n));
  return fromStream<V>(std::move(elems), SizeHint::Exact(detail::clampCount(n)));
}

// x0, f x0, f (f x0), ...: max(n, 0) elements; each a deferred application
// when x0 is deferred, computed as the stream steps otherwise.
template <class C, class V, class F, class X>
auto iterateN(Int n, F f, X x0) {
  using E = std::decay_t<X>;
  return iterateNM<C, V>(
      n, [f = Platform::Shared<F>(std::move(f))](const E& x) { return C::pure(E(detail::applyElem(f, x))); },
      std::move(x0));
}

// The first max(n, 0) elements of xs (all of them if it is shorter); the cell
// after them is never read. Max max(n, 0).
template <class C, class V, std::ranges::input_range R>
auto fromListN(Int n, R&& xs) {
  auto held = detail::holdList(std::forward<R>(xs));
  using H = decltype(held);
  using E = typename H::Elem;
  using St = std::pair<detail::ListPosition<typename H::It>, Int>;
  auto elems = makeStream<C>(
      [held](const St& st) {
        using Out = Step<E, St>;
        if (st.second < 1) return C::pure(Out::done());
        auto it = detail::positionAfter(st.first, [&] { return held.begin(); });
        if (held.atEnd(it)) return C::pure(Out::done());
        E x(*it);
        return C::pure(Out::yield(std::move(x), St(std::move(it), st.second - 1)));
      },
      St(std::nullopt, n));
  return fromStream<V>(std::move(elems), SizeHint::Max(detail::clampCount(n)));
}
template <class C, class V, class X>
auto fromListN(Int n, std::initializer_list<X> xs) {
  return fromListN<C, V>(n, std::vector<X>(xs));
}

// Every element of xs, with the caller's hint sz taken on trust: Exact and
// Max must not be below the list's length.
template <class C, class V, std::ranges::input_range R>
auto unsafeFromList(Size sz, R&& xs) {
  auto held = detail::holdList(std::forward<R>(xs));
  using H = decltype(held);
  using E = typename H::Elem;
  using St = detail::ListPosition<typename H::It>;
  auto elems = makeStream<C>(
      [held](const St& st) {
        using Out = Step<E, St>;
        auto it = detail::positionAfter(st, [&] { return held.begin(); });
        if (held.atEnd(it)) return C::pure(Out::done());
        E x(*it);
        return C::pure(Out::yield(std::move(x), St(std::move(it))));
      },
      St());
  return fromStream<V>(std::move(elems), std::move(sz));
}
template <class C, class V, class X>
auto unsafeFromList(Size sz, std::initializer_list<X> xs) {
  return unsafeFromList<C, V>(std::move(sz), std::vector<X>(xs));
}

// Every element of xs. Unknown.
template <class C, class V, std::ranges::input_range R>
auto fromList(R&& xs) {
  return unsafeFromList<C, V>(SizeHint::Unknown(), std::forward<R>(xs));
}
template <class C, class V, class X>
auto fromList(std::initializer_list<X> xs) {
  return fromList<C, V>(std::vector<X>(xs));
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
