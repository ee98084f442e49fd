#pragma once
// The left scans: the accumulator before each element (prescanl), after each
// element (postscanl), both ends (scanl = z, then postscanl) and from the
// first element on (scanl1). Each has a form whose f gives an action (M), a
// plain form, and primed forms that evaluate their accumulators as they go.
// A scan keeps one accumulator and never looks ahead.
#include <optional>
#include <tuple>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Construct.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Fold.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

enum class ScanKind : std::uint8_t { Pre, Post };

// prescanl and postscanl: the state is (input state, accumulator). Each
// Yield y runs the action f acc y; Pre yields the accumulator before it, Post
// the one after. Primed evaluates the state's accumulator before every step
// and each new one before it is yielded (Post; z too, when built).
template <ScanKind Kind, bool Primed, ABundle B, class F, class A>
auto scanWith(F f, A z, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using St = std::pair<S, A>;
  using Out = Step<A, St>;
  if constexpr (Primed && Kind == ScanKind::Post) evaluate(z);
  auto elems = makeStream<C>(
      [in = b.sElems, f = std::move(f)](const St& st) {
        if constexpr (Primed) evaluate(st.second);
        return detail::passStep<C, Out>(
            in, st.first,
            [&](auto&& y, auto&& next0) {
              S next = std::forward<decltype(next0)>(next0);
              return C::bind(Platform::call(f, st.second, std::forward<decltype(y)>(y)), [&](auto&& r) {
                A after = asAcc<A>(std::forward<decltype(r)>(r));
                if constexpr (Kind == ScanKind::Pre) {
                  return C::pure(Out::yield(st.second, St(std::move(next), std::move(after))));
                } else {
                  if constexpr (Primed) evaluate(after);
                  A given = after;
                  return C::pure(Out::yield(std::move(given), St(std::move(next), std::move(after))));
                }
              });
            },
            [&st](auto&& next) { return St(std::forward<decltype(next)>(next), st.second); });
      },
      St(b.sElems.start, std::move(z)));
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

// prescanl with a plain f and a plain accumulator: the accumulator after an
// element is computed when the next element is pulled, the first step that
// gives it, so f never runs on the last element, whose accumulator is never
// given. The state is (input state, accumulator, the element it still owes
// f's application to, if any).
template <ABundle B, class F, class A>
auto prescanOnPull(F f, A z, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = std::tuple<S, A, std::optional<E>>;
  using Out = Step<A, St>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = Platform::Shared<F>(std::move(f))](const St& st) {
        return detail::passStep<C, Out>(
            in, std::get<0>(st),
            [&](auto&& y, auto&& next) {
              const auto& owed = std::get<2>(st);
              A acc = owed ? applyToSlot<A>(f, std::get<1>(st), *owed) : std::get<1>(st);
              A given = acc;
              return C::pure(Out::yield(std::move(given), St(std::forward<decltype(next)>(next), std::move(acc),
                                                             E(std::forward<decltype(y)>(y)))));
            },
            [&st](auto&& next) { return St(std::forward<decltype(next)>(next), std::get<1>(st), std::get<2>(st)); });
      },
      St(b.sElems.start, std::move(z), std::nullopt));
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

// scanl1: the state is (input state, accumulator if any). The first element
// is yielded as it is; each later one runs f acc y. Primed evaluates the first
// element and each new accumulator before they are yielded, and the state's
// accumulator before every step that has one.
template <bool Primed, ABundle B, class F>
auto scan1With(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = std::pair<S, std::optional<E>>;
  using Out = Step<E, St>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = std::move(f)](const St& st) {
        if constexpr (Primed)
          if (st.second) evaluate(*st.second);
        return detail::passStep<C, Out>(
            in, st.first,
            [&](auto&& y0, auto&& next0) {
              S next = std::forward<decltype(next0)>(next0);
              E y(std::forward<decltype(y0)>(y0));
              if (!st.second) {
                if constexpr (Primed) evaluate(y);
                return typename C::template M<Out>(C::pure(Out::yield(y, St(std::move(next), y))));
              }
              return C::bind(Platform::call(f, *st.second, y), [&](auto&& r) {
                E after = asAcc<E>(std::forward<decltype(r)>(r));
                if constexpr (Primed) evaluate(after);
                return C::pure(Out::yield(after, St(std::move(next), after)));
              });
            },
            [&st](auto&& next) { return St(std::forward<decltype(next)>(next), st.second); });
      },
      St(b.sElems.start, std::nullopt));
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

}  // namespace detail

// z, then the accumulator after each element but the last; f acc y is an
// action. The hint is b's.
template <ABundle B, class F, class Z>
auto prescanlM(F f, Z z, const B& b) {
  return detail::scanWith<detail::ScanKind::Pre, false>(std::move(f), std::move(z), b);
}
// prescanlM with a plain f; f is not applied to the last element. Over
// deferred values each accumulator is a deferred application.
template <ABundle B, class F, class Z>
auto prescanl(F f, Z z, const B& b) {
  if constexpr (Platform::IsLazy<detail::AccOf<Z, typename B::Elem>>)
    return prescanlM(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
  else
    return detail::prescanOnPull(std::move(f), std::move(z), b);
}
// prescanlM, the state's accumulator evaluated at the start of every step.
template <ABundle B, class F, class Z>
auto prescanlMPrime(F f, Z z, const B& b) {
  return detail::scanWith<detail::ScanKind::Pre, true>(std::move(f), std::move(z), b);
}
// prescanlMPrime with a plain f.
template <ABundle B, class F, class Z>
auto prescanlPrime(F f, Z z, const B& b) {
  return prescanlMPrime(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
}

// The accumulator after each element; f acc y is an action. The hint is b's.
template <ABundle B, class F, class Z>
auto postscanlM(F f, Z z, const B& b) {
  return detail::scanWith<detail::ScanKind::Post, false>(std::move(f), std::move(z), b);
}
// postscanlM with a plain f.
template <ABundle B, class F, class Z>
auto postscanl(F f, Z z, const B& b) {
  return postscanlM(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
}
// postscanlM with z evaluated when the bundle is built and every accumulator
// evaluated before it is yielded.
template <ABundle B, class F, class Z>
auto postscanlMPrime(F f, Z z, const B& b) {
  return detail::scanWith<detail::ScanKind::Post, true>(std::move(f), std::move(z), b);
}
// postscanlMPrime with a plain f.
template <ABundle B, class F, class Z>
auto postscanlPrime(F f, Z z, const B& b) {
  return postscanlMPrime(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
}

// The first element, then the accumulator after each further one; f acc y is
// an action. An empty bundle gives an empty one. The hint is b's.
template <ABundle B, class F>
auto scanl1M(F f, const B& b) {
  return detail::scan1With<false>(std::move(f), b);
}
// scanl1M with a plain f.
template <ABundle B, class F>
auto scanl1(F f, const B& b) {
  return scanl1M(detail::plainAccStep<B, typename B::Elem>(std::move(f)), b);
}
// scanl1M with the first element and every accumulator evaluated before it is
// yielded.
template <ABundle B, class F>
auto scanl1MPrime(F f, const B& b) {
  return detail::scan1With<true>(std::move(f), b);
}
// scanl1MPrime with a plain f.
template <ABundle B, class F>
auto scanl1Prime(F f, const B& b) {
  return scanl1MPrime(detail::plainAccStep<B, typename B::Elem>(std::move(f)), b);
}

// z, then the accumulator after each element: cons z (postscanlM f z b), with
// its one-element chunk of z first. The hint is Exact 1 + b's (checked).
template <ABundle B, class F, class Z>
auto scanlM(F f, Z z, const B& b) {
  Z head = z;
  return cons(std::move(head), postscanlM(std::move(f), std::move(z), b));
}
// scanlM with a plain f.
template <ABundle B, class F, class Z>
auto scanl(F f, Z z, const B& b) {
  return scanlM(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
}
// scanlM with z evaluated first; the accumulators f gives are not.
template <ABundle B, class F, class Z>
auto scanlMPrime(F f, Z z, const B& b) {
  detail::evaluate(z);
  return scanlM(std::move(f), std::move(z), b);
}
// scanlMPrime with a plain f.
template <ABundle B, class F, class Z>
auto scanlPrime(F f, Z z, const B& b) {
  return scanlMPrime(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
