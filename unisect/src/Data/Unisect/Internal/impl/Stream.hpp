#pragma once
// The implementations for element streams and bundles, and the align step
// machine they share: it walks two streams position by position, the left
// one first at each position, holding at most the left element while the
// right one is stepped, and yields one element per position of the longer
// input. Each step runs exactly one input step.
//
// Laziness follows the elements: over deferred elements (a boxed array's)
// each yielded element is the deferred application of f; over plain ones it
// is computed as the stream steps. A bundle's chunks carry f and the These
// value unapplied, so the array written decides.
#include <unisect_export.h>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Unisect/Internal/impl/Align.hpp>
#include <Data/Unisect/Internal/impl/Support.hpp>
#include <Data/Unisect/Internal/impl/Zip.hpp>
#include <Platform/Context.hpp>
#include <Platform/Optional.hpp>

namespace Data::Unisect::Internal {

namespace detail {

namespace BM = Data::Vector::Fusion::Bundle::Monadic;
using Data::Stream::Monadic::Step;
using Data::Stream::Monadic::StepTag;
using Data::Stream::Monadic::Stream;

// The one combination of the align step without a result (the right input
// ending while nothing waits and the left one goes on), which the step never
// reaches: the left input is stepped in that state.
[[noreturn]] UNISECT_API void alignStepUnreachable();

// The state of an aligned stream: the two inputs' states, the left element
// waiting for the right one, and whether the left input has ended. An
// element waits only while the left input goes on.
template <class A, class SA, class SB>
struct AlignStepState {
  SA left;
  SB right;
  Platform::Optional<A> pending;
  bool leftDone = false;
};

struct AlignElems {};
struct AlignChunks {};

// One aligned position written into an array of V: f of the These value t
// (evaluated and deferred when the elements are), applied as V's slots want
// it. The value goes before the slot is written, so in a counted loop over
// plain elements nothing of it is left to destroy after the store.
template <class V, bool Deferred, class F, class T>
[[gnu::always_inline]] inline void writeAligned(const Shared<F>& f, const Data::Vector::Generic::Base::MutableOf<V>& target,
                                                Int at, T&& t) {
  using Data::Vector::Generic::Base::applyToSlot;
  using Data::Vector::Generic::Base::ElemOf;
  using Data::Vector::Generic::Base::MutableOf;
  auto e = [&] {
    std::remove_cvref_t<T> v(std::move(t));
    if constexpr (Deferred)
      return applyToSlot<ElemOf<V>>(f, Lazy<std::remove_cvref_t<T>>::value(std::move(v)));
    else
      return applyToSlot<ElemOf<V>>(f, std::move(v));
  }();
  Data::Vector::Generic::Mutable::Base::MVectorImpl<MutableOf<V>>::basicUnsafeWrite(target, at, std::move(e));
}

// The one-element chunk of an aligned position: f and the sides of its These
// value (an absent side is empty), unapplied; writing it builds the value.
template <class F, class EA, class EB, bool Deferred>
struct AlignedOne {
  using T = These<Platform::ValueOf<EA>, Platform::ValueOf<EB>>;
  const Shared<F>* f;
  std::optional<EA> x;
  std::optional<EB> y;
  Int length() const noexcept { return 1; }
  template <class V>
  void writeAt(const Data::Vector::Generic::Base::MutableOf<V>& target, Int at) const {
    T t = !y ? T(This<Platform::ValueOf<EA>>(lazyOf(*x)))
          : !x ? T(That<Platform::ValueOf<EB>>(lazyOf(*y)))
               : T(lazyOf(*x), lazyOf(*y));
    writeAligned<V, Deferred>(*f, target, at, std::move(t));
  }
  template <class V>
  void fill(const Data::Vector::Generic::Base::MutableOf<V>& target) const {
    writeAt<V>(target, 0);
  }
};

// The alignment by f of two streams that know all their positions, written
// straight into a fresh mutable array of V's family: the same elements, in
// the same order and with the same calls of f as the align step machine's
// walk, split into its three runs (the positions of both, then the rest of
// the longer input), so each run is one counted loop without a branch.
template <class V, class F, class StA, class StB>
Data::Vector::Generic::Base::MutableOf<V> alignPositions(const Shared<F>& f, const StA& a, const StB& b) {
  using Data::Vector::Generic::Base::MutableOf;
  using MI = Data::Vector::Generic::Mutable::Base::MVectorImpl<MutableOf<V>>;
  using EA = typename StA::Elem;
  using EB = typename StB::Elem;
  using XA = Platform::ValueOf<EA>;
  using XB = Platform::ValueOf<EB>;
  using T = These<XA, XB>;
  constexpr bool deferred = Platform::IsLazy<EA> || Platform::IsLazy<EB>;
  const auto& sa = a.start;
  const auto& sb = b.start;
  const Int na = a.stepFn.remaining(sa);
  const Int nb = b.stepFn.remaining(sb);
  const Int m = std::min(na, nb);
  auto out = MI::basicUnsafeNew(std::max(na, nb));
  for (Int k = 0; k < m; ++k)
    writeAligned<V, deferred>(f, out, k, T(lazyOf(a.stepFn.at(sa, k)), lazyOf(b.stepFn.at(sb, k))));
  for (Int k = m; k < na; ++k) writeAligned<V, deferred>(f, out, k, T(This<XA>(lazyOf(a.stepFn.at(sa, k)))));
  for (Int k = m; k < nb; ++k) {
    if constexpr (deferred && KeepsThere<F, Data::Vector::Generic::Base::ElemOf<V>, Lazy<XB>>)
      MI::basicUnsafeWrite(out, k, lazyOf(b.stepFn.at(sb, k)));
    else
      writeAligned<V, deferred>(f, out, k, T(That<XB>(lazyOf(b.stepFn.at(sb, k)))));
  }
  return out;
}

// The step of the alignment of StA and StB by f; Kind says whether it yields
// elements (f applied as the elements want) or chunks (f unapplied).
template <class C, class StA, class StB, class F, class Kind>
struct AlignStep {
  using EA = typename StA::Elem;
  using EB = typename StB::Elem;
  using T = These<Platform::ValueOf<EA>, Platform::ValueOf<EB>>;
  static constexpr bool deferred = Platform::IsLazy<EA> || Platform::IsLazy<EB>;
  using X = std::conditional_t<deferred, Lazy<T>, T>;
  static constexpr bool elems = std::is_same_v<Kind, AlignElems>;
  using Y = std::conditional_t<elems, BM::detail::MappedElem<F, X>, AlignedOne<F, EA, EB, deferred>>;
  using State = AlignStepState<EA, typename StA::State, typename StB::State>;
  using Out = Step<Y, State>;
  using MOut = typename C::template M<Out>;

  StA a;
  StB b;
  Shared<F> f;

  [[gnu::always_inline]] static X tagged(T t) {
    if constexpr (deferred)
      return Lazy<T>::value(std::move(t));
    else
      return t;
  }
  [[gnu::always_inline]] Y both(const EA& x, const EB& y) const {
    if constexpr (elems)
      return BM::detail::applyElem(f, tagged(T(lazyOf(x), lazyOf(y))));
    else
      return Y{&f, x, y};
  }
  [[gnu::always_inline]] Y onlyLeft(const EA& x) const {
    if constexpr (elems)
      return BM::detail::applyElem(f, tagged(T(This<Platform::ValueOf<EA>>(lazyOf(x)))));
    else
      return Y{&f, x, std::nullopt};
  }
  [[gnu::always_inline]] Y onlyRight(const EB& y) const {
    if constexpr (elems)
      return BM::detail::applyElem(f, tagged(T(That<Platform::ValueOf<EB>>(lazyOf(y)))));
    else
      return Y{&f, std::nullopt, y};
  }

  MOut operator()(const State& s) const {
    if (!s.pending && !s.leftDone) {
      return C::bind(a.step(s.left), [&](auto&& r) -> MOut {
        switch (r.tag()) {
          case StepTag::Yield:
            return C::pure(Out::skip(State{std::move(r).state(), s.right, std::move(r).elem(), false}));
          case StepTag::Skip:
            return C::pure(Out::skip(State{std::move(r).state(), s.right, std::nullopt, false}));
          default:
            // The left input stays in the state where it ended.
            return C::pure(Out::skip(State{s.left, s.right, std::nullopt, true}));
        }
      });
    }
    return C::bind(b.step(s.right), [&](auto&& r) -> MOut {
      switch (r.tag()) {
        case StepTag::Yield: {
          Y t = s.pending ? both(*s.pending, r.elem()) : onlyRight(r.elem());
          return C::pure(Out::yield(std::move(t), State{s.left, std::move(r).state(), std::nullopt, s.leftDone}));
        }
        case StepTag::Skip:
          return C::pure(Out::skip(State{s.left, std::move(r).state(), s.pending, s.leftDone}));
        default:
          // The right input ended: its state is kept, so it is stepped again
          // from there for each remaining left element.
          if (s.pending) return C::pure(Out::yield(onlyLeft(*s.pending), State{s.left, s.right, std::nullopt, false}));
          if (s.leftDone) return C::pure(Out::done());
          alignStepUnreachable();
      }
    });
  }

  // Positions, when both inputs know theirs: from a state between positions,
  // as many as the longer input has left; position k takes element k of each
  // input that has one.
  Int remaining(const State& s) const
    requires(BM::detail::Positional<StA> && BM::detail::Positional<StB>)
  {
    if (s.pending) return 0;
    const Int rb = b.stepFn.remaining(s.right);
    return s.leftDone ? rb : std::max(a.stepFn.remaining(s.left), rb);
  }
  // Inlined into the materialiser's counted loop, where the chunk lives in
  // registers.
  [[gnu::always_inline]] Y at(const State& s, Int k) const
    requires(BM::detail::Positional<StA> && BM::detail::Positional<StB>)
  {
    const Int ra = s.leftDone ? 0 : a.stepFn.remaining(s.left);
    const Int rb = b.stepFn.remaining(s.right);
    if (k < ra && k < rb) return both(a.stepFn.at(s.left, k), b.stepFn.at(s.right, k));
    if (k < ra) return onlyLeft(a.stepFn.at(s.left, k));
    return onlyRight(b.stepFn.at(s.right, k));
  }
  State advance(const State& s, Int k) const
    requires(BM::detail::Positional<StA> && BM::detail::Positional<StB>)
  {
    State n{s.left, b.stepFn.advance(s.right, std::min(k, b.stepFn.remaining(s.right))), std::nullopt, s.leftDone};
    if (!s.leftDone) {
      const Int ra = a.stepFn.remaining(s.left);
      n.left = a.stepFn.advance(s.left, std::min(k, ra));
      // Past the left input's end, its Done has been seen.
      n.leftDone = k > ra;
    }
    return n;
  }
};

template <class Kind, class F, class StA, class StB>
auto alignStream(const Shared<F>& f, const StA& a, const StB& b) {
  using C = typename StA::Context;
  using St = AlignStep<C, StA, StB, F, Kind>;
  return Data::Stream::Monadic::makeStream<C>(St{a, b, f}, typename St::State{a.start, b.start, std::nullopt, false});
}

// The pair of two elements, as the zip machine builds it.
template <class C>
struct Pairing {
  template <class X, class Y>
  auto operator()(const X& x, const Y& y) const {
    using P = std::pair<Platform::ValueOf<X>, Platform::ValueOf<Y>>;
    if constexpr (Platform::IsLazy<X> || Platform::IsLazy<Y>)
      return C::pure(Platform::detail::PairOf{}(lazyOf(x), lazyOf(y)));
    else
      return C::pure(P(x, y));
  }
};

// The lockstep zip of two streams: the left input first at each position.
template <class Comb, class StA, class StB>
auto zipStreams(Comb comb, const StA& a, const StB& b) {
  using C = typename StA::Context;
  using St = BM::detail::ZipStep<C, Comb, StA, StB>;
  return Data::Stream::Monadic::makeStream<C>(St{{a, b}, std::move(comb)}, typename St::State{{a.start, b.start}, {}, 0});
}

// The empty stream of A in C.
template <class C, class A>
auto emptyStream() {
  return Data::Stream::Monadic::makeStream<C>(
      [](const Platform::Unit&) { return C::pure(Step<A, Platform::Unit>::done()); }, Platform::Unit{});
}

}  // namespace detail

// The kinds of streams and bundles in context C (bundles for arrays of type
// V). Their containers are of many types, one per pipeline, so each
// operation takes any stream (bundle) of the context.
template <class C>
struct StreamK {};
template <class C, class V>
struct BundleK {};

// ---------------------------------------------------------------------------
// Streams.

template <class C>
struct Unisect<StreamK<C>> : UnisectDefaults<StreamK<C>> {
  template <class SA, class SB>
  static auto align(const SA& a, const SB& b) {
    return alignWith(detail::Identity{}, a, b);
  }
  // The align step machine.
  template <class F, class SA, class SB>
  static auto alignWith(const F& f, const SA& a, const SB& b) {
    return detail::alignStream<detail::AlignElems>(Shared<F>(f), a, b);
  }
};

template <class C>
struct Align<StreamK<C>> : AlignDefaults<StreamK<C>> {
  template <class A>
  static auto nil() {
    return detail::emptyStream<C, A>();
  }
};

template <class C>
struct Zip<StreamK<C>> : ZipDefaults<StreamK<C>> {
  // The lockstep machine, building pairs.
  template <class SA, class SB>
  static auto zip(const SA& a, const SB& b) {
    return detail::zipStreams(detail::Pairing<C>{}, a, b);
  }
  template <class F, class SA, class SB>
  static auto zipWith(const F& f, const SA& a, const SB& b) {
    return detail::zipStreams(detail::BM::detail::CombinePlain<C, F>{Shared<F>(f)}, a, b);
  }
};

// ---------------------------------------------------------------------------
// Bundles.

template <class C, class V>
struct Unisect<BundleK<C, V>> : UnisectDefaults<BundleK<C, V>> {
  template <class BA, class BB>
  static auto align(const BA& a, const BB& b) {
    return alignWith(detail::Identity{}, a, b);
  }
  // The aligned element stream; chunks of one element each, from the same
  // machine with f unapplied; no source array; the larger of the two hints,
  // read when it is asked for: a's first, and b's only when a's is known,
  // as the larger of an Unknown is Unknown whatever the other is.
  template <class F, class BA, class BB>
  static auto alignWith(const F& f, const BA& a, const BB& b) {
    using Data::Vector::Fusion::Bundle::Size::Size;
    const Shared<F> held(f);
    auto elems = detail::alignStream<detail::AlignElems>(held, a.sElems, b.sElems);
    auto chunks = detail::alignStream<detail::AlignChunks>(held, a.sElems, b.sElems);
    auto hint = [ha = a.sizeFn, hb = b.sizeFn]() -> Size {
      Size first = ha();
      if (first.isUnknown()) return first;
      return Data::Vector::Fusion::Bundle::Size::larger(first, hb());
    };
    return detail::BM::Bundle<C, V, decltype(elems), decltype(chunks), decltype(hint)>{
        std::move(elems), std::move(chunks), std::nullopt, std::move(hint)};
  }
};

template <class C, class V>
struct Align<BundleK<C, V>> : AlignDefaults<BundleK<C, V>> {
  template <class A>
  static auto nil() {
    return detail::BM::fromStream<V>(detail::emptyStream<C, A>(), Data::Vector::Fusion::Bundle::Size::exactZero());
  }
};

template <class C, class V>
struct Zip<BundleK<C, V>> : ZipDefaults<BundleK<C, V>> {
  // The lockstep machine, building pairs; the smaller hint.
  template <class BA, class BB>
  static auto zip(const BA& a, const BB& b) {
    return detail::BM::detail::zipBundles<C>(detail::BM::detail::Read2{}, detail::Pairing<C>{}, a, b);
  }
  template <class F, class BA, class BB>
  static auto zipWith(const F& f, const BA& a, const BB& b) {
    return detail::BM::zipWith(f, a, b);
  }
};

}  // namespace Data::Unisect::Internal

namespace Data::Functor {
template <class C, class S, class F>
struct KindOf<Data::Stream::Monadic::Stream<C, S, F>> {
  using type = Data::Unisect::Internal::StreamK<C>;
};
template <class C, class V, class ES, class CS, class SF>
struct KindOf<Data::Vector::Fusion::Bundle::Monadic::Bundle<C, V, ES, CS, SF>> {
  using type = Data::Unisect::Internal::BundleK<C, V>;
};
// A stream's elements mapped as it steps (deferred for deferred elements).
template <class C>
struct Functor<Data::Unisect::Internal::StreamK<C>> {
  template <class G, class St>
  static auto fmap(const G& g, const St& s) {
    namespace BD = Data::Vector::Fusion::Bundle::Monadic::detail;
    return Data::Stream::Monadic::makeStream<C>(BD::MapStep<C, St, G, BD::MapElems>{s, Platform::Shared<G>(g)},
                                               s.start);
  }
};
template <class C, class V>
struct Functor<Data::Unisect::Internal::BundleK<C, V>> {
  template <class G, class B>
  static auto fmap(const G& g, const B& b) {
    return Data::Vector::Fusion::Bundle::Monadic::map(g, b);
  }
};
}  // namespace Data::Functor
