#pragma once
// Folds and effects: left folds from the first element to the last, right
// folds from the last back to the first, and/or, and running an action per
// element. Every fold returns an action of the bundle's context and runs on
// the one stream loop, drive.
#include <memory>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Errors.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Map.hpp>
#include <Platform/List.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// The accumulator of a fold or scan with a plain function: deferred when the
// initial value or the elements are, a plain value otherwise.
template <class Z, class E>
using AccOf = std::conditional_t<Platform::IsLazy<Z> || Platform::IsLazy<E>, Platform::Lazy<Platform::ValueOf<Z>>, Z>;

// x as an accumulator of type A, without evaluating it.
template <class A, class X>
A asAcc(X&& x) {
  if constexpr (Platform::IsLazy<A> && !Platform::IsLazy<X>)
    return A::value(typename A::value_type(std::forward<X>(x)));
  else
    return A(std::forward<X>(x));
}

// x as a deferred list element.
template <class X>
auto lazyCell(X x) {
  if constexpr (Platform::IsLazy<X>)
    return x;
  else
    return Platform::Lazy<X>::value(std::move(x));
}

// x evaluated, when it is deferred.
template <class X>
void evaluate(const X& x) {
  if constexpr (Platform::IsLazy<X>) x.force();
}

// The first element of a pure stream from the state s, with the state after
// it; nothing when the stream ends first.
template <class St>
std::optional<std::pair<typename St::Elem, typename St::State>> firstFrom(const St& st, typename St::State s) {
  using S = typename St::State;
  using E = typename St::Elem;
  using P = std::pair<E, S>;
  using Out = Step<P, S>;
  auto paired = makeStream<Platform::Id>(
      [&st](const S& t) {
        return passStep<Platform::Id, Out>(st, t, [](auto&& x, auto&& next0) {
          S next = std::forward<decltype(next0)>(next0);
          return Out::yield(P(std::forward<decltype(x)>(x), next), next);
        });
      },
      std::move(s));
  std::optional<P> got;
  drive(paired, [&got](auto&& p) {
    got.emplace(std::forward<decltype(p)>(p));
    return Flow::Stop;
  });
  return got;
}

// The next accumulator of type A from what f gave: evaluated when Primed (a
// strict fold's accumulator is a value), kept as given otherwise.
template <bool Primed, class A, class R>
A nextAcc(R&& r) {
  if constexpr (Primed)
    return Platform::forcedAs<A>(std::forward<R>(r));
  else
    return asAcc<A>(std::forward<R>(r));
}

// The accumulator a left fold from z carries: a value when Primed, z's own
// type otherwise.
template <bool Primed, class Z>
using LeftAcc = std::conditional_t<Primed, Platform::ValueOf<Z>, Z>;

// The onYield of a left fold in a context whose actions may fail: the action
// f acc x gives the new accumulator, and the walk goes on with f's action.
// A Plain f gives the accumulator itself, which the context wraps.
template <bool Primed, bool Plain, class C, class F, class A>
auto leftStep(const F& f, A& acc) {
  return [&f, &acc](auto&& x) {
    if constexpr (Plain) {
      acc = nextAcc<Primed, A>(Platform::call(f, acc, std::forward<decltype(x)>(x)));
      return C::pure(Platform::Unit{});
    } else {
      return C::bind(Platform::call(f, acc, std::forward<decltype(x)>(x)), [&acc](auto&& next) {
        acc = nextAcc<Primed, A>(std::forward<decltype(next)>(next));
        return C::pure(Platform::Unit{});
      });
    }
  };
}

// The left fold of b's elements from the accumulator acc in a context whose
// steps are plain calls (where f's action is its value): one loop that
// carries the accumulator as a value.
template <bool Primed, class A, class St, class F>
A foldPlain(const F& f, A acc, const St& st, typename St::State s) {
  return foldFrom(st, std::move(s), std::move(acc), [&f](A a, auto&& x) -> A {
    return nextAcc<Primed, A>(Platform::call(f, std::as_const(a), std::forward<decltype(x)>(x)));
  });
}

// The left fold from z; Primed evaluates z before the first step and every
// accumulator after it, carrying a value, and gives the result as z's type.
template <bool Primed, bool Plain, ABundle B, class F, class Z>
auto foldlWith(const F& f, Z z, const B& b) -> typename B::Context::template M<Z> {
  using C = typename B::Context;
  using A = LeftAcc<Primed, Z>;
  A acc = nextAcc<Primed, A>(std::move(z));
  if constexpr (plainContext<C>) {
    return asAcc<Z>(foldPlain<Primed>(f, std::move(acc), b.sElems, b.sElems.start));
  } else {
    return drive<Z>(b.sElems, leftStep<Primed, Plain, C>(f, acc), [&] { return asAcc<Z>(std::move(acc)); });
  }
}

// The left fold whose initial accumulator is the first element (evaluated
// when Primed); an empty stream raises the form's empty-stream error.
template <bool Primed, bool Plain, ABundle B, class F>
auto foldl1With(const F& f, EndedEarly form, const B& b) -> typename B::Context::template M<typename B::Elem> {
  using C = typename B::Context;
  using E = typename B::Elem;
  using A = LeftAcc<Primed, E>;
  if constexpr (plainContext<C>) {
    auto first = firstFrom(b.sElems, b.sElems.start);
    if (!first) endedEarly(form);
    return asAcc<E>(foldPlain<Primed>(f, nextAcc<Primed, A>(std::move(first->first)), b.sElems, std::move(first->second)));
  } else {
    std::optional<A> acc;
    return drive<E>(
        b.sElems,
        [&](auto&& x) {
          if (acc) return leftStep<Primed, Plain, C>(f, *acc)(std::forward<decltype(x)>(x));
          acc.emplace(nextAcc<Primed, A>(std::forward<decltype(x)>(x)));
          return C::pure(Platform::Unit{});
        },
        [&]() -> E {
          if (!acc) endedEarly(form);
          return asAcc<E>(std::move(*acc));
        });
  }
}

// A plain f as the action that wraps f acc x as an accumulator of type A. It
// takes the element as the bundle's type E, so the call adapter hands it a
// deferred element as it is, and the application decides when to evaluate it.
template <class C, class A, class E, class F>
auto wrapAcc(F f) {
  return [f = Platform::Shared<F>(std::move(f))](const A& acc, const E& x) { return C::pure(applyToSlot<A>(f, acc, x)); };
}

// How a left fold or scan of B with a plain f from z (of type Z) runs as its
// form whose f gives an action: f wrapped as that action, and z as the
// accumulator they agree on.
template <ABundle B, class Z, class F>
auto plainAccStep(F f) {
  return wrapAcc<typename B::Context, AccOf<Z, typename B::Elem>, typename B::Elem>(std::move(f));
}
template <ABundle B, class Z>
auto plainAcc(Z z) {
  return asAcc<AccOf<Z, typename B::Elem>>(std::move(z));
}

}  // namespace detail

// The left fold whose action f acc x gives each new accumulator.
template <ABundle B, class F, class Z>
auto foldlM(F f, Z z, const B& b) {
  return detail::foldlWith<false, false>(f, std::move(z), b);
}

// foldlM under its second name.
template <ABundle B, class F, class Z>
auto foldM(F f, Z z, const B& b) {
  return foldlM(std::move(f), std::move(z), b);
}

// The left fold with a plain f: each new accumulator f acc x is a deferred
// application when z or the elements are deferred, computed as the fold
// steps otherwise.
template <ABundle B, class F, class Z>
auto foldl(F f, Z z, const B& b) {
  return foldlM(detail::plainAccStep<B, Z>(std::move(f)), detail::plainAcc<B>(std::move(z)), b);
}

// The left fold from the first element, which is not evaluated; an empty
// stream raises the empty-stream error with the chain of foldl1M.
template <ABundle B, class F>
auto foldl1M(F f, const B& b) {
  return detail::foldl1With<false, false>(f, EndedEarly::Foldl1M, b);
}

// foldl1M under its second name.
template <ABundle B, class F>
auto fold1M(F f, const B& b) {
  return foldl1M(std::move(f), b);
}

// foldl1M with a plain f.
template <ABundle B, class F>
auto foldl1(F f, const B& b) {
  return foldl1M(detail::plainAccStep<B, typename B::Elem>(std::move(f)), b);
}

// The left fold whose action f acc x gives each new accumulator; z and every
// accumulator are evaluated before the next step.
template <ABundle B, class F, class Z>
auto foldlMPrime(F f, Z z, const B& b) {
  return detail::foldlWith<true, false>(f, std::move(z), b);
}

// foldlMPrime under its second name.
template <ABundle B, class F, class Z>
auto foldMPrime(F f, Z z, const B& b) {
  return foldlMPrime(std::move(f), std::move(z), b);
}

// The left fold that computes and evaluates each accumulator f acc x before
// the next step.
template <ABundle B, class F, class Z>
auto foldlPrime(F f, Z z, const B& b) {
  return detail::foldlWith<true, true>(f, std::move(z), b);
}

// The left fold from the first element, evaluated; an empty stream raises the
// empty-stream error with the chain of foldl1M'.
template <ABundle B, class F>
auto foldl1MPrime(F f, const B& b) {
  return detail::foldl1With<true, false>(f, EndedEarly::Foldl1MPrime, b);
}

// foldl1MPrime under its second name.
template <ABundle B, class F>
auto fold1MPrime(F f, const B& b) {
  return foldl1MPrime(std::move(f), b);
}

// foldl1MPrime with a plain f.
template <ABundle B, class F>
auto foldl1Prime(F f, const B& b) {
  return detail::foldl1With<true, true>(f, EndedEarly::Foldl1MPrime, b);
}

namespace detail {

// Whether f takes its K-th argument of X... deferred.
template <class F, std::size_t K, class... X>
inline constexpr bool takesLazyAt = ((Platform::lazyPositions<const F&, const X&...> >> (sizeof...(X) - 1 - K)) & 1u) != 0;

// Every element of a stream, after all its steps: an action of its context.
template <class St>
auto collect(const St& st) {
  using C = typename St::Context;
  using Xs = std::vector<typename St::Elem>;
  Xs xs;
  auto stepped = drive<Platform::Unit>(st, [&xs](auto&& x) { xs.push_back(std::forward<decltype(x)>(x)); },
                                       [] { return Platform::Unit{}; });
  return C::bind(std::move(stepped), [&xs](auto&&) { return C::pure(std::move(xs)); });
}

// f from the last element back to the first, over r: f's actions in order
// when Monadic, its values otherwise.
template <bool Monadic, class C, class A, class F, class Xs>
auto combineBack(const F& f, A r, const Xs& xs, std::size_t end) -> typename C::template M<A> {
  using Run = Platform::RunOf<C>;
  using MA = typename C::template M<A>;
  for (auto i = end; i-- > 0;) {
    if constexpr (Monadic) {
      auto m = Platform::call(f, xs[i], r);
      if (!Run::ok(m)) [[unlikely]]
        return Run::template failAs<MA>(std::move(m));
      r = nextAcc<!Platform::IsLazy<A>, A>(Run::value(std::move(m)));
    } else {
      // Computed here, not deferred: a chain of deferred right applications
      // would force one element per nested call.
      r = nextAcc<!Platform::IsLazy<A>, A>(Platform::call(f, xs[i], r));
    }
  }
  return C::pure(std::move(r));
}

// The right fold of pure code whose f takes the rest deferred: the rest is
// stepped only as far as f uses it. Forcing every rest nests one call per
// element.
template <class A, class St, class F>
struct LazyRight {
  St st;
  Platform::Shared<F> f;
  Platform::Lazy<A> z;

  Platform::Lazy<A> from(typename St::State s) const {
    return Platform::Lazy<A>::defer([self = *this, s]() -> A { return self.run(s); });
  }
  A run(typename St::State s) const {
    auto first = firstFrom(st, std::move(s));
    if (!first) return z.get();
    return Platform::forcedAs<A>(Platform::call(f.get(), first->first, from(std::move(first->second))));
  }
};

// foldr1 of the same kind: after x, the rest is f y (the rest after y), or x
// itself at the end. A deferred A keeps a last deferred element unevaluated.
template <class A, class St, class F>
struct LazyRight1 {
  St st;
  Platform::Shared<F> f;
  using V = Platform::ValueOf<A>;

  Platform::Lazy<V> from(typename St::Elem x, typename St::State s) const {
    return Platform::Lazy<V>::defer([self = *this, x = std::move(x), s]() -> V { return Platform::forcedAs<V>(self.run(x, s)); });
  }
  A run(const typename St::Elem& x, typename St::State s) const {
    auto next = firstFrom(st, std::move(s));
    if (!next) return nextAcc<!Platform::IsLazy<A>, A>(x);
    return nextAcc<!Platform::IsLazy<A>, A>(
        Platform::call(f.get(), x, from(std::move(next->first), std::move(next->second))));
  }
};

// The elements gathered by collect, as a pure stream for the folds above.
template <class Xs>
auto collectedStream(Xs xs) {
  using E = typename Xs::value_type;
  return makeStream<Platform::Id>(
      [xs = std::make_shared<const Xs>(std::move(xs))](std::size_t i) {
        return i < xs->size() ? Step<E, std::size_t>::yield((*xs)[i], i + 1) : Step<E, std::size_t>::done();
      },
      std::size_t{0});
}

template <bool Monadic, ABundle B, class F, class Z>
auto foldrWith(F f, Z z, const B& b) {
  using C = typename B::Context;
  using A = Platform::ValueOf<Z>;
  using E = typename B::Elem;
  if constexpr (std::is_same_v<C, Platform::Id> && takesLazyAt<F, 1, E, Platform::Lazy<A>>) {
    const LazyRight<A, typename B::ElemStream, F> rest{b.sElems, Platform::Shared<F>(std::move(f)),
                                                       asAcc<Platform::Lazy<A>>(std::move(z))};
    return rest.run(b.sElems.start);
  } else if constexpr (!Monadic && takesLazyAt<F, 1, E, Platform::Lazy<A>>) {
    // Every step runs first; then f takes the rest deferred, as in pure code.
    return C::bind(collect(b.sElems), [&](auto&& xs) {
      auto st = collectedStream(std::move(xs));
      const LazyRight<A, decltype(st), F> rest{st, Platform::Shared<F>(std::move(f)), asAcc<Platform::Lazy<A>>(std::move(z))};
      return C::pure(rest.run(st.start));
    });
  } else {
    return C::bind(collect(b.sElems), [&](auto&& xs) {
      return combineBack<Monadic, C>(f, Platform::forcedAs<A>(std::move(z)), xs, xs.size());
    });
  }
}

template <bool Monadic, ABundle B, class F>
auto foldr1With(F f, const B& b) {
  using C = typename B::Context;
  using E = typename B::Elem;
  using V = Platform::ValueOf<E>;
  // Over deferred elements the answer stays deferred, the last element
  // unevaluated.
  using A = std::conditional_t<Platform::IsLazy<E>, E, V>;
  constexpr bool lazyRest = takesLazyAt<F, 1, E, Platform::Lazy<V>>;
  if constexpr (std::is_same_v<C, Platform::Id> && lazyRest) {
    auto first = firstFrom(b.sElems, b.sElems.start);
    if (!first) endedEarly(EndedEarly::Foldr1M);
    const LazyRight1<A, typename B::ElemStream, F> rest{b.sElems, Platform::Shared<F>(std::move(f))};
    return rest.run(first->first, std::move(first->second));
  } else {
    return C::bind(collect(b.sElems), [&](auto&& xs) {
      if (xs.empty()) endedEarly(EndedEarly::Foldr1M);
      if constexpr (!Monadic && lazyRest) {
        // Every step has run; f takes the rest deferred, as in pure code.
        auto st = collectedStream(std::move(xs));
        auto first = firstFrom(st, st.start);
        const LazyRight1<A, decltype(st), F> rest{st, Platform::Shared<F>(std::move(f))};
        return C::pure(rest.run(first->first, std::move(first->second)));
      } else {
        return combineBack<Monadic, C>(f, nextAcc<!Platform::IsLazy<A>, A>(xs.back()), xs, xs.size() - 1);
      }
    });
  }
}

}  // namespace detail

// The right fold whose action f x r combines each element with the result of
// the rest. In a context with effects every step runs first, then f from the
// last element back; in pure code an f that takes r deferred
// (Platform::Lazy) steps the rest only as far as it uses it.
template <ABundle B, class F, class Z>
auto foldrM(F f, Z z, const B& b) {
  return detail::foldrWith<true>(std::move(f), std::move(z), b);
}

// The right fold with a plain f x r. An f that takes r deferred gets it
// deferred in every context; with effects, after every step has run.
template <ABundle B, class F, class Z>
auto foldr(F f, Z z, const B& b) {
  return detail::foldrWith<false>(std::move(f), std::move(z), b);
}

// The right fold seeded with the last element; an empty stream raises the
// empty-stream error with the chain of foldr1M.
template <ABundle B, class F>
auto foldr1M(F f, const B& b) {
  return detail::foldr1With<true>(std::move(f), b);
}

// foldr1M with a plain f.
template <ABundle B, class F>
auto foldr1(F f, const B& b) {
  return detail::foldr1With<false>(std::move(f), b);
}

// The elements as a list, in stream order. Pure code reads the stream as the
// list is walked; a context with effects runs every step first.
template <ABundle B>
auto toList(const B& b) {
  using C = typename B::Context;
  using T = Platform::ValueOf<typename B::Elem>;
  using L = Platform::List<T>;
  if constexpr (std::is_same_v<C, Platform::Id>) {
    struct Rest {
      typename B::ElemStream st;
      L from(typename B::ElemStream::State s) const {
        return L::lazily([self = *this, s]() -> typename L::Node {
          auto first = detail::firstFrom(self.st, s);
          if (!first) return typename L::Node();
          return L::makeNode(detail::lazyCell(std::move(first->first)), self.from(std::move(first->second)));
        });
      }
    };
    return Rest{b.sElems}.from(b.sElems.start);
  } else {
    return C::bind(detail::collect(b.sElems), [](auto&& xs) {
      L out;
      for (auto i = xs.size(); i-- > 0;) out = L::cons(detail::lazyCell(xs[i]), std::move(out));
      return C::pure(std::move(out));
    });
  }
}

namespace detail {
// and/or: the first element equal to Stop is the answer; otherwise !Stop.
template <bool Stop, ABundle B>
auto untilTruth(const B& b) -> typename B::Context::template M<bool> {
  bool answer = !Stop;
  return drive<bool>(
      b.sElems,
      [&answer](const auto& x) {
        if (Platform::forcedAs<bool>(x) != Stop) return Flow::Go;
        answer = Stop;
        return Flow::Stop;
      },
      [&answer] { return answer; });
}
}  // namespace detail

// True unless some element is false; stops at the first false element, and
// evaluates each element it reaches.
template <ABundle B>
auto and_(const B& b) {
  return detail::untilTruth<false>(b);
}

// True when some element is true; stops at the first.
template <ABundle B>
auto or_(const B& b) {
  return detail::untilTruth<true>(b);
}

// Runs the action f x for every element, right after the step that yields it;
// the results are dropped unexamined.
template <ABundle B, class F>
auto mapM_(F f, const B& b) -> typename B::Context::template M<Platform::Unit> {
  using C = typename B::Context;
  return detail::drive<Platform::Unit>(
      b.sElems,
      [&f](auto&& x) {
        if constexpr (detail::plainContext<C>)
          (void)Platform::call(f, std::forward<decltype(x)>(x));
        else
          return Platform::call(f, std::forward<decltype(x)>(x));
      },
      [] { return Platform::Unit{}; });
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
