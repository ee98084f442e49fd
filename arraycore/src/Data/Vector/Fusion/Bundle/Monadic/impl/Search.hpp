#pragma once
// Comparing two bundles element by element, and searching one for a value,
// an element or its position. Each stops as soon as its answer is known.
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>
#include <Platform/Ordering.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// The state of a pairwise walk over a and b: both positions, a's element that
// waits for its partner, and whether a has ended.
template <class SA, class SB, class EA>
struct PairState {
  SA a;
  SB b;
  std::optional<EA> pending;
  bool aEnded = false;
};

// The pairs of a and b as a stream of verdicts: a is stepped until it yields,
// then b until it yields, and onPair(x, y) gives a verdict or nothing to go
// on. When b ends first the verdict is bEnded(); when a ends, b is stepped
// past its Skips once more: a Yield gives aEnded(true), Done aEnded(false).
template <class C, class R, class SA, class SB, class OnPair, class BEnded, class AEnded>
struct PairwiseStep {
  using St = PairState<typename SA::State, typename SB::State, typename SA::Elem>;
  using Out = Step<R, St>;
  SA sa;
  SB sb;
  OnPair onPair;
  BEnded bEnded;
  AEnded aEnded;

  auto operator()(const St& st) const {
    if (st.aEnded)
      return C::bind(sb.step(st.b), [&](auto&& r) {
        if (r.isSkip()) return C::pure(Out::skip(St{st.a, std::move(r).state(), std::nullopt, true}));
        return C::pure(Out::yield(aEnded(r.isYield()), st));
      });
    if (!st.pending)
      return C::bind(sa.step(st.a), [&](auto&& r) {
        switch (r.tag()) {
          case StepTag::Yield:
            return C::pure(Out::skip(St{std::move(r).state(), st.b, std::move(r).elem(), false}));
          case StepTag::Skip:
            return C::pure(Out::skip(St{std::move(r).state(), st.b, std::nullopt, false}));
          default:
            return C::pure(Out::skip(St{st.a, st.b, std::nullopt, true}));
        }
      });
    return C::bind(sb.step(st.b), [&](auto&& r) {
      switch (r.tag()) {
        case StepTag::Yield: {
          std::optional<R> v = onPair(*st.pending, r.elem());
          if (v) return C::pure(Out::yield(std::move(*v), st));
          return C::pure(Out::skip(St{st.a, std::move(r).state(), std::nullopt, false}));
        }
        case StepTag::Skip:
          return C::pure(Out::skip(St{st.a, std::move(r).state(), st.pending, false}));
        default:
          return C::pure(Out::yield(bEnded(), st));
      }
    });
  }

  // For steps that are plain calls: the same steps of a and b as stepping
  // from st to the verdict, made on st in place (a's element waiting for its
  // partner is held here, not in st; a verdict ends the walk).
  std::optional<R> nextPosition(St& st) const
    requires plainContext<C>
  {
    using Run = Platform::RunOf<C>;
    while (st.pending && !st.aEnded) {
      auto m = (*this)(st);
      auto&& r = Run::value(m);
      if (r.isYield()) return std::move(r).elem();
      st = std::move(r).state();
    }
    for (;;) {
      if (st.aEnded) {
        auto m = sb.step(st.b);
        auto&& r = Run::value(m);
        if (!r.isSkip()) return aEnded(r.isYield());
        st.b = std::move(r).state();
        continue;
      }
      auto ma = sa.step(st.a);
      auto&& ra = Run::value(ma);
      if (ra.isDone()) {
        st.aEnded = true;
        continue;
      }
      if (ra.isSkip()) {
        st.a = std::move(ra).state();
        continue;
      }
      const typename SA::Elem x = std::move(ra).elem();
      st.a = std::move(ra).state();
      for (;;) {
        auto mb = sb.step(st.b);
        auto&& rb = Run::value(mb);
        if (rb.isDone()) return bEnded();
        if (rb.isSkip()) {
          st.b = std::move(rb).state();
          continue;
        }
        std::optional<R> v = onPair(x, rb.elem());
        st.b = std::move(rb).state();
        if (v) return v;
        break;
      }
    }
  }
};

// The first verdict of the pairwise walk over a and b.
template <class R, ABundle A, ABundle B, class OnPair, class BEnded, class AEnded>
auto pairwise(const A& a, const B& b, OnPair onPair, BEnded bEnded, AEnded aEnded) ->
    typename A::Context::template M<R> {
  using C = typename A::Context;
  using P = PairwiseStep<C, R, typename A::ElemStream, typename B::ElemStream, OnPair, BEnded, AEnded>;
  auto verdicts = makeStream<C>(P{a.sElems, b.sElems, std::move(onPair), std::move(bEnded), std::move(aEnded)},
                                typename P::St{a.sElems.start, b.sElems.start, std::nullopt, false});
  std::optional<R> answer;
  return drive<R>(
      verdicts,
      [&](R v) {
        answer = std::move(v);
        return Flow::Stop;
      },
      [&] { return std::move(*answer); });
}

}  // namespace detail

// True when a and b have the same length and eq x y holds for every pair. When
// the hints prove different lengths the answer is false without a step;
// otherwise the pairs are compared until the first that differs.
template <ABundle A, ABundle B, class Eq>
auto eqBy(Eq eq, const A& a, const B& b) -> typename A::Context::template M<bool> {
  using C = typename A::Context;
  const Size ha = a.sSize();
  if (!ha.isUnknown()) {
    const Size hb = b.sSize();
    // The counts are read a's first (either may fail), and only for the
    // pairs of forms that can prove different lengths.
    if ((ha.isExact() && !hb.isUnknown()) || (ha.isMax() && hb.isExact())) {
      const Int n = ha.bound().get();
      const Int m = hb.bound().get();
      if (ha.isExact() && hb.isExact() && n != m) return C::pure(false);
      if (ha.isExact() && hb.isMax() && n > m) return C::pure(false);
      if (ha.isMax() && hb.isExact() && n < m) return C::pure(false);
    }
  }
  return detail::pairwise<bool>(
      a, b,
      [eq = std::move(eq)](const auto& x, const auto& y) -> std::optional<bool> {
        if (Platform::forcedAs<bool>(Platform::call(eq, x, y))) return std::nullopt;
        return false;
      },
      [] { return false; }, [](bool bLonger) { return !bLonger; });
}

// The lexicographic order of a and b under cmp (which answers an Ordering or
// a C++ total ordering); of two bundles that agree as far as the shorter
// goes, the shorter is the smaller.
template <ABundle A, ABundle B, class Cmp>
auto cmpBy(Cmp cmp, const A& a, const B& b) -> typename A::Context::template M<Platform::Ordering> {
  using O = Platform::Ordering;
  return detail::pairwise<O>(
      a, b,
      [cmp = std::move(cmp)](const auto& x, const auto& y) -> std::optional<O> {
        const O r = Platform::toOrdering(Platform::call(cmp, x, y));
        if (r == O::EQ) return std::nullopt;
        return r;
      },
      [] { return O::GT; }, [](bool bLonger) { return bLonger ? O::LT : O::EQ; });
}

namespace detail {
// The onYield of a search: the predicate's verdict (an action in the bundle's
// context) on each element; the first hit is kept and stops the walk.
template <class C, class P, class Hit>
auto searchWith(const P& p, Hit& onHit) {
  return [&p, &onHit](auto&& x) {
    return C::bind(Platform::call(p, x), [&](const auto& verdict) {
      if (!Platform::forcedAs<bool>(verdict)) return C::pure(Flow::Go);
      onHit(std::forward<decltype(x)>(x));
      return C::pure(Flow::Stop);
    });
  };
}
}  // namespace detail

// True when some element equals v (v == y, v first).
template <ABundle B, class X>
auto elem(const X& v, const B& b) -> typename B::Context::template M<bool> {
  bool found = false;
  return detail::drive<bool>(
      b.sElems,
      [&](const auto& y) {
        found = Platform::forcedAs<bool>(Platform::call([](const auto& p, const auto& q) { return p == q; }, v, y));
        return found ? detail::Flow::Stop : detail::Flow::Go;
      },
      [&] { return found; });
}

// The opposite of elem, after the same steps.
template <ABundle B, class X>
auto notElem(const X& v, const B& b) {
  using C = typename B::Context;
  return C::bind(elem(v, b), [](bool found) { return C::pure(!found); });
}

// The first element for which the action p x gives true, or nothing.
template <ABundle B, class P>
auto findM(P p, const B& b) -> typename B::Context::template M<std::optional<typename B::Elem>> {
  using C = typename B::Context;
  using O = std::optional<typename B::Elem>;
  O found;
  auto keep = [&found](auto&& x) { found.emplace(std::forward<decltype(x)>(x)); };
  return detail::drive<O>(b.sElems, detail::searchWith<C>(p, keep), [&] { return std::move(found); });
}

// The first element that satisfies p, or nothing.
template <ABundle B, class P>
auto find(P p, const B& b) {
  return findM(detail::pureTest<typename B::Context>(std::move(p)), b);
}

// The position of the first element for which the action p x gives true, or
// nothing; positions count the yielded elements from 0.
template <ABundle B, class P>
auto findIndexM(P p, const B& b) -> typename B::Context::template M<std::optional<Int>> {
  using C = typename B::Context;
  Int i = 0;
  std::optional<Int> found;
  auto keep = [&](auto&&) { found = i; };
  auto search = detail::searchWith<C>(p, keep);
  return detail::drive<std::optional<Int>>(
      b.sElems,
      [&](auto&& x) {
        auto flow = search(std::forward<decltype(x)>(x));
        i = Platform::wrapAdd(i, 1);
        return flow;
      },
      [&] { return found; });
}

// The position of the first element that satisfies p, or nothing.
template <ABundle B, class P>
auto findIndex(P p, const B& b) {
  return findIndexM(detail::pureTest<typename B::Context>(std::move(p)), b);
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
