#pragma once
// Contiguous runs of a bundle's elements: all but the last, all but the
// first, the first n, all but the first n, and n from position i.
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Errors.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Construct.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// The step of drop n: while a count is present it pulls and drops, then one
// step switches to passing the rest through without stepping the input.
template <class C, class In>
auto dropStep(const In& in, const std::pair<typename In::State, std::optional<Int>>& st) {
  using S = typename In::State;
  using St = std::pair<S, std::optional<Int>>;
  using Out = Step<typename In::Elem, St>;
  if (st.second) {
    const Int j = *st.second;
    if (j < 1) return typename C::template M<Out>(C::pure(Out::skip(St(st.first, std::nullopt))));
    return detail::passStep<C, Out>(
        in, st.first, [j](auto&&, auto&& next) { return C::pure(Out::skip(St(std::forward<decltype(next)>(next), j - 1))); },
        [j](auto&& next) { return St(std::forward<decltype(next)>(next), j); });
  }
  return detail::passStep<C, Out>(
      in, st.first,
      [](auto&& x, auto&& next) { return C::pure(Out::yield(std::forward<decltype(x)>(x), St(std::forward<decltype(next)>(next), std::nullopt))); },
      [](auto&& next) { return St(std::forward<decltype(next)>(next), std::nullopt); });
}

// The step of take n over an inner step: at the limit it answers Done without
// running the inner step.
template <class C, class E, class IS, class InnerStep>
auto takeStep(Int n, const std::pair<IS, Int>& st, const InnerStep& inner) {
  using St = std::pair<IS, Int>;
  using Out = Step<E, St>;
  if (!(st.second < n)) return typename C::template M<Out>(C::pure(Out::done()));
  const Int k = st.second;
  return C::bind(inner(st.first), [k](auto&& r) {
    switch (r.tag()) {
      case StepTag::Yield:
        return C::pure(Out::yield(std::move(r).elem(), St(std::move(r).state(), k + 1)));
      case StepTag::Skip:
        return C::pure(Out::skip(St(std::move(r).state(), k)));
      default:
        return C::pure(Out::done());
    }
  });
}

// The step of init or tail before the input's first element: an input step
// becomes a Skip, to the state pulled(x, next) after the first element x and
// to pending(next) after a Skip; an input that ends here raises the form's
// empty-stream error.
template <class C, class Out, class In, class S, class Pulled, class Pending>
auto untilFirst(const In& in, const S& s, EndedEarly form, Pulled pulled, Pending pending) {
  return C::bind(in.step(s), [&](auto&& r) {
    switch (r.tag()) {
      case StepTag::Yield:
        return C::pure(Out::skip(pulled(std::move(r).elem(), std::move(r).state())));
      case StepTag::Skip:
        return C::pure(Out::skip(pending(std::move(r).state())));
      default:
        endedEarly(form);
    }
  });
}

}  // namespace detail

// All elements but the last: each element is given by the step that pulls the
// next one. An input with no element raises the empty-stream error of `init`
// when stepped past its end; the hint is the input's minus one (checked).
template <ABundle B>
auto init(const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = std::pair<std::optional<E>, S>;
  using Out = Step<E, St>;
  auto elems = makeStream<C>(
      [in = b.sElems](const St& st) {
        if (!st.first)
          return detail::untilFirst<C, Out>(
              in, st.second, EndedEarly::Init,
              [](auto&& x, auto&& next) { return St(std::forward<decltype(x)>(x), std::forward<decltype(next)>(next)); },
              [](auto&& next) { return St(std::nullopt, std::forward<decltype(next)>(next)); });
        return C::bind(in.step(st.second), [&held = *st.first](auto&& r) {
          switch (r.tag()) {
            case StepTag::Yield:
              return C::pure(Out::yield(held, St(std::move(r).elem(), std::move(r).state())));
            case StepTag::Skip:
              return C::pure(Out::skip(St(held, std::move(r).state())));
            default:
              return C::pure(Out::done());
          }
        });
      },
      St(std::nullopt, b.sElems.start));
  auto hint = [sf = b.sizeFn] { return sf() - SizeHint::Exact(Int{1}); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// All elements but the first, which is pulled and never examined. An input
// with no element raises the empty-stream error of `tail` when stepped past
// its end; the hint is the input's minus one (checked).
template <ABundle B>
auto tail(const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = std::pair<bool, S>;  // true once the first element is gone
  using Out = Step<E, St>;
  auto elems = makeStream<C>(
      [in = b.sElems](const St& st) {
        if (!st.first)
          return detail::untilFirst<C, Out>(
              in, st.second, EndedEarly::Tail,
              [](auto&&, auto&& next) { return St(true, std::forward<decltype(next)>(next)); },
              [](auto&& next) { return St(false, std::forward<decltype(next)>(next)); });
        return detail::passStep<C, Out>(
            in, st.second,
            [](auto&& x, auto&& next) { return C::pure(Out::yield(std::forward<decltype(x)>(x), St(true, std::forward<decltype(next)>(next)))); },
            [](auto&& next) { return St(true, std::forward<decltype(next)>(next)); });
      },
      St(false, b.sElems.start));
  auto hint = [sf = b.sizeFn] { return sf() - SizeHint::Exact(Int{1}); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// The first n elements (all of them if there are fewer); the input is never
// stepped past its n-th element. A negative n takes nothing.
template <ABundle B>
auto take(Int n, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  auto elems = makeStream<C>(
      [n, in = b.sElems](const std::pair<S, Int>& st) {
        return detail::takeStep<C, E>(n, st, [&in](const S& s) { return in.step(s); });
      },
      std::pair<S, Int>(b.sElems.start, 0));
  auto hint = [n = detail::clampCount(n), sf = b.sizeFn] { return SizeHint::smallerThan(n, sf()); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// The elements after the first n (none if there are n or fewer); the first n
// are pulled and dropped. A negative n drops nothing.
template <ABundle B>
auto drop(Int n, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using St = std::pair<S, std::optional<Int>>;
  auto elems = makeStream<C>([in = b.sElems](const St& st) { return detail::dropStep<C>(in, st); },
                             St(b.sElems.start, n));
  auto hint = [n = detail::clampCount(n), sf = b.sizeFn] { return SizeHint::clampedSubtract(sf(), SizeHint::Exact(n)); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// take n (drop i b): at most i + n elements are pulled. Negative counts count
// as zero.
template <ABundle B>
auto slice(Int i, Int n, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using DS = std::pair<S, std::optional<Int>>;
  auto elems = makeStream<C>(
      [n, in = b.sElems](const std::pair<DS, Int>& st) {
        return detail::takeStep<C, E>(n, st, [&in](const DS& d) { return detail::dropStep<C>(in, d); });
      },
      std::pair<DS, Int>(DS(b.sElems.start, i), 0));
  auto hint = [i = detail::clampCount(i), n = detail::clampCount(n), sf = b.sizeFn] {
    return SizeHint::smallerThan(n, SizeHint::clampedSubtract(sf(), SizeHint::Exact(i)));
  };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
