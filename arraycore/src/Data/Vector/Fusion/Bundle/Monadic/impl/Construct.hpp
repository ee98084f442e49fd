#pragma once
// Bundles that need no source: empty, one element, repetitions, generation
// from the index, and concatenation with its one-element forms.
#include <variant>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Map.hpp>
#include <Platform/Optional.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

namespace detail {

// A count given to a generator: zero or more.
constexpr Int clampCount(Int n) noexcept { return n > 0 ? n : 0; }

// The state of an append: a's state while a goes on, then b's.
template <class SA, class SB>
struct AppendState {
  Platform::Optional<SA> left;
  Platform::Optional<SB> right;
};

// The step of an appended stream: a's states on the left, b's on the right.
// When a ends, one Skip moves over to b's start. Each element (or chunk) of
// either side is given as a K. The element streams and the chunk streams of
// an append are both made this way.
template <class C, class K, class StA, class StB>
struct AppendStep {
  using St = AppendState<typename StA::State, typename StB::State>;
  StA a;
  StB b;
  using Out = Step<K, St>;

  // The state s of side I.
  template <std::size_t I, class S>
  static St sideState(S&& s) {
    if constexpr (I == 0)
      return St{std::forward<S>(s), std::nullopt};
    else
      return St{std::nullopt, std::forward<S>(s)};
  }
  // A step r of side I, its state placed on side I; its Done becomes done().
  template <std::size_t I, class R, class Done>
  static auto onSide(R&& r, Done done) {
    switch (r.tag()) {
      case StepTag::Yield:
        return C::pure(Out::yield(K(std::move(r).elem()), sideState<I>(std::move(r).state())));
      case StepTag::Skip:
        return C::pure(Out::skip(sideState<I>(std::move(r).state())));
      default:
        return done();
    }
  }
  auto operator()(const St& st) const {
    if (st.left)
      return C::bind(a.step(*st.left), [this](auto&& r) {
        return onSide<0>(r, [this] { return C::pure(Out::skip(sideState<1>(b.start))); });
      });
    return C::bind(b.step(*st.right), [](auto&& r) { return onSide<1>(r, [] { return C::pure(Out::done()); }); });
  }
};

// The chunk of an append: two different chunk kinds meet in a variant.
template <class KA, class KB>
using EitherChunk = std::conditional_t<std::is_same_v<KA, KB>, KA, std::variant<KA, KB>>;

}  // namespace detail

// No elements; Exact 0. E is the element type the bundle would carry.
template <class C, class V, class E = ElemOf<V>>
auto empty() {
  auto elems = makeStream<C>([](Platform::Unit) { return C::pure(Step<E, Platform::Unit>::done()); }, Platform::Unit{});
  return fromStream<V>(std::move(elems), SizeHint::exactZero());
}

// The one element x; Exact 1.
template <class C, class V, class X>
auto singleton(X x) {
  using E = std::decay_t<X>;
  auto elems = makeStream<C>(
      [x = E(std::move(x))](bool first) {
        using Out = Step<E, bool>;
        return C::pure(first ? Out::yield(x, false) : Out::done());
      },
      true);
  return fromStream<V>(std::move(elems), SizeHint::Exact(Int{1}));
}

// The results of running the action p() max(n, 0) times, one per step;
// Exact max(n, 0). p runs anew for every traversal.
template <class C, class V, class P>
auto replicateM(Int n, P p) {
  using E = typename C::template Value<std::invoke_result_t<const P&>>;
  auto elems = makeStream<C>(
      [p = std::move(p)](Int k) {
        using Out = Step<E, Int>;
        if (k < 1) return typename C::template M<Out>(C::pure(Out::done()));
        return C::bind(p(), [k](auto&& y) { return C::pure(Out::yield(std::forward<decltype(y)>(y), k - 1)); });
      },
      n);
  return fromStream<V>(std::move(elems), SizeHint::Exact(detail::clampCount(n)));
}

// The results of the actions f(0), ..., f(n - 1), run in index order, one per
// step; Exact max(n, 0).
template <class C, class V, class F>
auto generateM(Int n, F f) {
  using E = typename C::template Value<Platform::CallResult<const F&, const Int&>>;
  auto elems = makeStream<C>(
      [n, f = std::move(f)](Int i) {
        using Out = Step<E, Int>;
        if (!(i < n)) return typename C::template M<Out>(C::pure(Out::done()));
        return C::bind(Platform::call(f, i),
                       [i](auto&& y) { return C::pure(Out::yield(std::forward<decltype(y)>(y), i + 1)); });
      },
      Int{0});
  return fromStream<V>(std::move(elems), SizeHint::Exact(detail::clampCount(n)));
}

// f(0), ..., f(n - 1): deferred applications when V's slots are deferred,
// computed as the stream steps otherwise; Exact max(n, 0).
template <class C, class V, class F>
auto generate(Int n, F f) {
  using Slot = ElemOf<V>;
  auto g = [f = Platform::Shared<F>(std::move(f))](Int i) {
    if constexpr (Platform::IsLazy<Slot>)
      return C::pure(detail::applyElem(f, Platform::Lazy<Int>::value(i)));
    else
      return C::pure(Platform::call(f.get(), i));
  };
  return generateM<C, V>(n, std::move(g));
}

// x, max(n, 0) times. The chunk stream is one chunk that fills the whole
// target with the target's basicSet.
template <class C, class V, class X>
auto replicate(Int n, X x) {
  using E = std::decay_t<X>;
  const Int len = detail::clampCount(n);
  auto elems = makeStream<C>(
      [x = E(x)](Int k) {
        using Out = Step<E, Int>;
        return C::pure(k < 1 ? Out::done() : Out::yield(x, k - 1));
      },
      n);
  auto chunks = makeStream<C>(
      [c = chunk::Replicate<E>{len, E(std::move(x))}](bool first) {
        using Out = Step<chunk::Replicate<E>, bool>;
        return C::pure(first ? Out::yield(c, false) : Out::done());
      },
      true);
  return Bundle<C, V, decltype(elems), decltype(chunks), ConstSize>{std::move(elems), std::move(chunks), std::nullopt,
                                                                    ConstSize{SizeHint::Exact(len)}};
}

// The elements of a, then those of b; the chunks of both unchanged. The hint
// is the checked sum, raised only when read. a's hint is read first: when it
// is Unknown, so is the sum, and b's is not read (it may fail); when both
// fail, a's failure is the one raised.
template <ABundle A, ABundle B>
  requires std::is_same_v<typename A::Context, typename B::Context>
auto append(const A& a, const B& b) {
  using C = typename A::Context;
  using ES = detail::AppendStep<C, typename A::Elem, typename A::ElemStream, typename B::ElemStream>;
  using CS = detail::AppendStep<C, detail::EitherChunk<typename A::ChunkStream::Elem, typename B::ChunkStream::Elem>,
                                ChunkStreamOf<A>, ChunkStreamOf<B>>;
  auto elems = makeStream<C>(ES{a.sElems, b.sElems}, ES::template sideState<0>(a.sElems.start));
  auto chunks = makeStream<C>(CS{chunkStream(a), chunkStream(b)}, CS::template sideState<0>(chunkStream(a).start));
  auto hint = [sa = a.sizeFn, sb = b.sizeFn] {
    const Size ha = sa();
    if (ha.isUnknown()) return ha;
    return ha + sb();
  };
  return Bundle<C, typename A::Vec, decltype(elems), decltype(chunks), decltype(hint)>{
      std::move(elems), std::move(chunks), std::nullopt, std::move(hint)};
}

// x, then the elements of b.
template <ABundle B, class X>
auto cons(X x, const B& b) {
  return append(singleton<typename B::Context, typename B::Vec>(typename B::Elem(std::move(x))), b);
}

// The elements of b, then x.
template <ABundle B, class X>
auto snoc(const B& b, X x) {
  return append(b, singleton<typename B::Context, typename B::Vec>(typename B::Elem(std::move(x))));
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
