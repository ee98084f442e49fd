#pragma once
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Core.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

// ---------------------------------------------------------------------------
// Mapping

namespace detail {

// The element f gives for elements of types X...: deferred when any of them
// is deferred (sharing the one copy of f), a plain value otherwise.
template <class F, class... X>
using MappedElem = std::conditional_t<(Platform::IsLazy<X> || ...),
                                      Platform::Lazy<Platform::ValueOf<Platform::CallResult<const F&, const X&...>>>,
                                      std::decay_t<Platform::CallResult<const F&, const X&...>>>;

// f applied to elements: computed at once for plain elements, a deferred
// application when any is deferred.
template <class F, class... X>
MappedElem<F, X...> applyElems(const Platform::Shared<F>& f, const X&... x) {
  if constexpr ((Platform::IsLazy<X> || ...))
    return applyToSlot<MappedElem<F, X...>>(f, x...);
  else
    return Platform::call(f.get(), x...);
}
template <class F, class X>
MappedElem<F, X> applyElem(const Platform::Shared<F>& f, const X& x) {
  return applyElems(f, x);
}

}  // namespace detail

// Each element replaced by the result of the action f x, run right after the
// step that yields x.
template <ABundle B, class F>
auto mapM(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Y = typename C::template Value<Platform::CallResult<const F&, const E&>>;
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = std::move(f)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&f](auto&& x, auto&& next) {
          return C::bind(Platform::call(f, std::forward<decltype(x)>(x)), [&next](auto&& y) {
            return C::pure(Out::yield(std::forward<decltype(y)>(y), std::move(next)));
          });
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

namespace detail {

// What a mapped stream yields: f x computed (elements), f and x for the
// target slot to apply (chunks), or, over the chunks of a mapped input, the
// composition f and the input's x (composed chunks).
struct MapElems {};
struct MapChunks {};
struct MapComposed {};

template <class Kind, class F, class E>
struct MapYield;
template <class F, class E>
struct MapYield<MapElems, F, E> {
  using type = MappedElem<F, E>;
};
template <class F, class E>
struct MapYield<MapChunks, F, E> {
  using type = chunk::Apply<F, E>;
};
template <class F, class F0, class X>
struct MapYield<MapComposed, F, chunk::Apply<F0, X>> {
  using type = chunk::Apply<F, X>;
};

// A stateless function is held by value in a composition, so a composition of
// stateless functions is stateless too and its shared copy costs no cell.
template <class F>
inline constexpr bool statelessFn = std::is_empty_v<F> && std::is_trivially_copyable_v<F>;
template <class F>
using HeldIn = std::conditional_t<statelessFn<F>, F, Platform::Shared<F>>;
template <class F>
HeldIn<F> holdIn(const Platform::Shared<F>& f) {
  if constexpr (statelessFn<F>)
    return f.get();
  else
    return f;
}

// g after f, as one function of f's argument x: g is given exactly what the
// stream mapped by f yields for x (f x computed for a plain x, a deferred
// application for a deferred one), so a slot that applies the composition at
// once computes what stepping that stream would. The argument is taken as a
// value, so that a deferred slot's cell forces x first, when the composition
// forces it anyway.
template <class G, class F, class X>
struct Composed {
  [[no_unique_address]] HeldIn<G> g;
  [[no_unique_address]] HeldIn<F> f;

  using A = Platform::ValueOf<X>;
  static constexpr bool byValue =
      !Platform::IsLazy<X> || (Platform::lazyPositions<const F&, const X&> == 0 &&
                               Platform::lazyPositions<const G&, const MappedElem<F, X>&> == 0);
  using Arg = std::conditional_t<byValue, const A&, const Platform::Lazy<A>&>;

  auto operator()(Arg x) const {
    if constexpr (statelessFn<F>)
      return Platform::call(Data::Vector::Generic::Base::fnOf(g), applyElem(Platform::Shared<F>(f), x));
    else
      return Platform::call(Data::Vector::Generic::Base::fnOf(g), applyElem(f, x));
  }
};

// The step of map over the stream In; knows its elements by position when
// In does.
template <class C, class In, class F, class Kind>
struct MapStep {
  using S = typename In::State;
  using E = typename In::Elem;
  using Y = typename MapYield<Kind, F, E>::type;
  using Out = Step<Y, S>;
  In in;
  Platform::Shared<F> f;

  template <class X>
  Y yieldOf(X&& x) const {
    if constexpr (std::is_same_v<Kind, MapElems>)
      return applyElem(f, x);
    else if constexpr (std::is_same_v<Kind, MapChunks>)
      return Y{&f, std::forward<X>(x)};
    else
      return Y{&f, std::forward<X>(x).x};
  }
  auto operator()(const S& s) const {
    // Named capture: clang takes a plain `this` used only through a member
    // template for unused.
    return passStep<C, Out>(in, s, [self = this](auto&& x, auto&& next) {
      return C::pure(Out::yield(self->yieldOf(std::forward<decltype(x)>(x)), std::forward<decltype(next)>(next)));
    });
  }
  Int remaining(const S& s) const
    requires Positional<In>
  {
    return in.stepFn.remaining(s);
  }
  Y at(const S& s, Int k) const
    requires Positional<In>
  {
    return yieldOf(in.stepFn.at(s, k));
  }
  S advance(const S& s, Int k) const
    requires Positional<In>
  {
    return in.stepFn.advance(s, k);
  }
  // In's walk to its next element in place, when it has one (the zips, whose
  // tail past their known positions is walked so).
  std::optional<Y> nextPosition(S& s) const
    requires requires(const In& i, S& t) { i.stepFn.nextPosition(t); }
  {
    auto x = in.stepFn.nextPosition(s);
    if (!x) return std::nullopt;
    return std::optional<Y>(std::in_place, yieldOf(std::move(*x)));
  }
  template <class Sink>
  bool forEach(const S& s, Sink&& sink) const
    requires(Walkable<In> && !Positional<In>)
  {
    return walkFrom(in, s, [&](auto&& x) { return sink(yieldOf(std::forward<decltype(x)>(x))) ? Flow::Go : Flow::Stop; });
  }
  template <class A, class StepA>
  A fold(const S& s, A acc, const StepA& step) const
    requires(Walkable<In> && !Positional<In>)
  {
    return foldFrom(in, s, std::move(acc),
                    [&](A a, auto&& x) { return step(std::move(a), yieldOf(std::forward<decltype(x)>(x))); });
  }
};


// The function whose applications the chunk steps of st yield unapplied:
// a map's f, or a zip's (held by its combining); nothing for other steps.
template <class St>
decltype(auto) appliedFnOf(const St& st) {
  if constexpr (requires { st.f; })
    return (st.f);
  else if constexpr (requires { st.comb.f; })
    return (st.comb.f);
}

// Whether the chunks of CS are f0 x unapplied from a step that holds f0.
template <class K>
struct AppliedChunk : std::false_type {};
template <class F0, class X>
struct AppliedChunk<chunk::Apply<F0, X>> : std::true_type {
  using Fn = F0;
  using Arg = X;
};
template <class CS>
concept MappedChunks = AppliedChunk<typename CS::Elem>::value && requires(const CS& cs) {
  {
    appliedFnOf(cs.stepFn)
  } -> std::same_as<const Platform::Shared<typename AppliedChunk<typename CS::Elem>::Fn>&>;
};

// The chunk stream of map f over a bundle with these element and chunk
// streams. Over chunks of f0 x unapplied (a map's or a zip's) it steps those
// and carries the composition f . f0 with x, one copy per stream, so that the
// target's slot type decides for f0 as well; otherwise it steps the elements
// and carries f with each. Takes over the stream it steps when given an
// rvalue.
template <class C, class F, class ES, class CS>
auto mapChunkStream(const Platform::Shared<F>& held, ES&& elems, CS&& chunks) {
  using Chunks = std::remove_cvref_t<CS>;
  if constexpr (MappedChunks<Chunks>) {
    using K = AppliedChunk<typename Chunks::Elem>;
    using H = Composed<F, typename K::Fn, typename K::Arg>;
    const Platform::Shared<H> composed(H{holdIn(held), holdIn(appliedFnOf(chunks.stepFn))});
    auto start = chunks.start;
    return makeStream<C>(MapStep<C, Chunks, H, MapComposed>{std::forward<CS>(chunks), composed}, std::move(start));
  } else {
    auto start = elems.start;
    return makeStream<C>(MapStep<C, std::remove_cvref_t<ES>, F, MapChunks>{std::forward<ES>(elems), held},
                         std::move(start));
  }
}

// The chunks of a map over a bundle whose chunks are made from its
// elements, made in turn from the map's elements (a MapStep over the
// input's): the input's made chunks when they carry their function
// unapplied, else the input's elements.
template <class C, class InnerMake>
struct MapMadeChunks {
  InnerMake inner;
  template <class ES>
  auto operator()(const ES& elems) const {
    const auto& step = elems.stepFn;
    using Inner = std::invoke_result_t<const InnerMake&, decltype((step.in))>;
    if constexpr (MappedChunks<Inner>)
      return mapChunkStream<C>(step.f, step.in, inner(step.in));
    else
      return mapChunkStream<C>(step.f, step.in, NoChunks{});
  }
  struct NoChunks {
    using Elem = void;
  };
};

}  // namespace detail

// Each element x replaced by f x. The element stream computes it as it steps
// (deferred for deferred elements). The chunk stream, which materialisers
// write from, carries f and x unapplied: the target's slot type decides, so a
// family with deferred slots gets a deferred application and f is not called.
template <ABundle B, class F>
auto map(F f, B&& b) {
  using Bare = std::remove_cvref_t<B>;
  using C = typename Bare::Context;
  const Platform::Shared<F> held(std::move(f));
  using SF = std::decay_t<decltype(b.sizeFn)>;
  if constexpr (DerivedChunkStream<typename Bare::ChunkStream>) {
    // b's chunks are made from its elements, and so are the map's, from
    // the map's elements: the map holds b's element stream once.
    using Step = detail::MapStep<C, typename Bare::ElemStream, F, detail::MapElems>;
    using ES = Stream<C, typename Bare::ElemStream::State, Step>;
    using Make = detail::MapMadeChunks<C, std::decay_t<decltype(b.sChunks.make)>>;
    // Built in place; the start first, as the step then takes over b's
    // element stream.
    auto start = b.sElems.start;
    return Bundle<C, typename Bare::Vec, ES, DerivedChunks<Make, ES>, SF>{
        ES{Step{memberOf<B>(b.sElems), held}, std::move(start)}, made<DerivedChunks<Make, ES>>(Make{b.sChunks.make}),
        made<Platform::Optional<typename Bare::Vec>>(), memberOf<B>(b.sizeFn)};
  } else {
    // The chunks first: they take b's chunk stream or copy its element
    // stream, and the elements then take over b's element stream when b is
    // a temporary.
    auto chunks = detail::mapChunkStream<C>(held, b.sElems, memberOf<B>(b.sChunks));
    auto start = b.sElems.start;
    auto elems = makeStream<C>(
        detail::MapStep<C, typename Bare::ElemStream, F, detail::MapElems>{memberOf<B>(b.sElems), held},
        std::move(start));
    // Built in place: no source array (moving an empty optional trips GCC's
    // maybe-uninitialized analysis).
    return Bundle<C, typename Bare::Vec, decltype(elems), decltype(chunks), SF>{std::move(elems), std::move(chunks),
                                                                                std::nullopt, memberOf<B>(b.sizeFn)};
  }
}

// Every element replaced by y, unexamined.
template <ABundle B, class Y>
auto replaceAll(Y y, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, y = std::move(y)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&y](auto&&, auto&& next) {
          return C::pure(Out::yield(y, std::forward<decltype(next)>(next)));
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

// The values inside the Box elements, unevaluated.
template <ABundle B>
auto unbox(const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using Y = decltype(std::declval<typename B::Elem>().unBox);
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems](const S& s) {
        return detail::passStep<C, Out>(in, s, [](auto&& box, auto&& next) {
          return C::pure(Out::yield(std::move(box.unBox), std::forward<decltype(next)>(next)));
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}

namespace detail {
// Pairs each yielded element with a count that starts at `from` and moves by
// `delta` (+1 before pairing for indexed, -1 before pairing for indexedR).
template <ABundle B, bool Down>
auto indexedFrom(Int from, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using St = std::pair<S, Int>;
  using Out = Step<std::pair<Int, E>, St>;
  auto elems = makeStream<C>(
      [in = b.sElems](const St& st) {
        const Int i = st.second;
        return detail::passStep<C, Out>(
            in, st.first,
            [i](auto&& x, auto&& next) {
              // Plain 64-bit counts, wrapping rather than overflowing.
              const Int here = Down ? Platform::wrapSub(i, 1) : i;
              const Int after = Down ? here : Platform::wrapAdd(i, 1);
              return C::pure(Out::yield(std::pair<Int, E>(here, std::forward<decltype(x)>(x)),
                                        St(std::forward<decltype(next)>(next), after)));
            },
            [i](auto&& next) { return St(std::forward<decltype(next)>(next), i); });
      },
      St(b.sElems.start, from));
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
}
}  // namespace detail

// Each element paired with its position 0, 1, 2, ...
template <ABundle B>
auto indexed(const B& b) {
  return detail::indexedFrom<B, false>(0, b);
}

// Each element paired with m-1, m-2, ...: given the length, positions count
// down to 0.
template <ABundle B>
auto indexedR(Int m, const B& b) {
  return detail::indexedFrom<B, true>(m, b);
}

// The functor implementation of bundles in context C: fmap is map, and
// replaceAll (<$) puts one value in every position.
struct BundleFunctor {
  template <class F, ABundle B>
  static auto fmap(F f, const B& b) {
    return map(std::move(f), b);
  }
  template <class Y, ABundle B>
  static auto replaceAll(Y y, const B& b) {
    return Monadic::replaceAll(std::move(y), b);
  }
};

}  // namespace Data::Vector::Fusion::Bundle::Monadic
