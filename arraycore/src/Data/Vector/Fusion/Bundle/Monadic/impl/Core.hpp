#pragma once
// Chunks, the bundle record and its plain reshapings.
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic/impl/Drive.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Optional.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {


using Data::Stream::Monadic::Box;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Data::Stream::Monadic::StepTag;
using Data::Stream::Monadic::Stream;
using Data::Vector::Fusion::Bundle::Size::Size;
namespace SizeHint = Data::Vector::Fusion::Bundle::Size;
using Data::Vector::Generic::Base::applyToSlot;
using Data::Vector::Generic::Base::ElemOf;
using Data::Vector::Generic::Base::MutableOf;
using Data::Vector::Generic::Base::toSlot;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;

// ---------------------------------------------------------------------------
// Chunks: a length and a fill that writes exactly that many elements into a
// target slice of that length. A closed set of kinds, so a materialiser's
// loop knows each kind statically.

namespace chunk {

// One element. Written straight to its index of the target; handed a slice
// of its own, at index 0.
template <class E>
struct One {
  E x;
  Int length() const noexcept { return 1; }
  template <class V>
  void writeAt(const MutableOf<V>& target, Int at) const {
    MVectorImpl<MutableOf<V>>::basicUnsafeWrite(target, at, toSlot<ElemOf<V>>(x));
  }
  template <class V>
  void fill(const MutableOf<V>& target) const {
    writeAt<V>(target, 0);
  }
};

// One element that is f applied to x, not yet applied: the slot it is
// written to decides whether the application is deferred. Points at the one
// copy of f that the yielding stream holds, so it is used while that stream
// lives (materialisers write each chunk as they step).
template <class F, class X>
struct Apply {
  const Platform::Shared<F>* f;
  X x;
  Int length() const noexcept { return 1; }
  template <class V>
  void writeAt(const MutableOf<V>& target, Int at) const {
    MVectorImpl<MutableOf<V>>::basicUnsafeWrite(target, at, applyToSlot<ElemOf<V>>(*f, x));
  }
  template <class V>
  void fill(const MutableOf<V>& target) const {
    writeAt<V>(target, 0);
  }
};

// A whole source array, copied with its type's block copy.
template <class V>
struct Copy {
  V source;
  Int length() const { return VectorImpl<V>::basicLength(source); }
  template <class Target>
  void fill(const MutableOf<Target>& target) const {
    VectorImpl<V>::basicUnsafeCopy(target, source);
  }
};

// n copies of one element, filled with the target's basicSet.
template <class E>
struct Replicate {
  Int n;
  E x;
  Int length() const noexcept { return n; }
  template <class V>
  void fill(const MutableOf<V>& target) const {
    MVectorImpl<MutableOf<V>>::basicSet(target, toSlot<ElemOf<V>>(x));
  }
};

}  // namespace chunk

// A caller-built chunk for target type V: any length and fill. Erased, so it
// costs an indirect call per chunk; the library's own chunks use the kinds above.
template <class V>
class Chunk {
 public:
  template <class F>
    requires std::invocable<const F&, const MutableOf<V>&>
  Chunk(Int length, F fill)
      : length_(length), fill_(std::make_shared<Holder<F>>(std::move(fill))) {}

  Int length() const noexcept { return length_; }
  template <class Target>
  void fill(const MutableOf<Target>& target) const {
    static_assert(std::is_same_v<Target, V>, "a chunk fills the array type it was built for");
    fill_->run(target);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void run(const MutableOf<V>&) const = 0;
  };
  template <class F>
  struct Holder final : Base {
    explicit Holder(F fill) : f(std::move(fill)) {}
    void run(const MutableOf<V>& t) const override { f(t); }
    F f;
  };
  Int length_;
  std::shared_ptr<const Base> fill_;
};

// The length of a chunk of any kind, and its fill into a target of type V:
// either the slice it covers, or the whole buffer and the chunk's offset in it
// (a one-element chunk then writes straight to its index, with no slice). An
// append of appends nests the kinds of its operands' chunks, one variant in
// another, so each looks through every level.
template <class K>
Int chunkLength(const K& c) {
  if constexpr (requires { c.index(); std::visit([](const auto&) {}, c); })
    return std::visit([](const auto& k) { return chunkLength(k); }, c);
  else
    return c.length();
}
template <class V, class K>
void fillChunk(const K& c, const MutableOf<V>& target) {
  if constexpr (requires { c.index(); std::visit([](const auto&) {}, c); })
    std::visit([&](const auto& k) { fillChunk<V>(k, target); }, c);
  else
    c.template fill<V>(target);
}
template <class V, class K>
void fillChunk(const K& c, const MutableOf<V>& buffer, Int at) {
  if constexpr (requires { c.index(); std::visit([](const auto&) {}, c); })
    std::visit([&](const auto& k) { fillChunk<V>(k, buffer, at); }, c);
  else if constexpr (requires { c.template writeAt<V>(buffer, at); })
    c.template writeAt<V>(buffer, at);
  else
    c.template fill<V>(MVectorImpl<MutableOf<V>>::basicUnsafeSlice(at, c.length(), buffer));
}

// ---------------------------------------------------------------------------
// Size hints held as deferred computations.

// A hint known when the bundle is built.
struct ConstSize {
  Size size;
  Size operator()() const { return size; }
};

// ---------------------------------------------------------------------------
// The bundle record.

// A part of a bundle record made by a call. GCC 12 clears a whole record
// before an aggregate initialisation that has a constant part (an empty
// chunk maker, an empty source) and then reads the states back through that
// clear, a block fill and a stalled load per pipeline; a part made by a call
// is stored by itself.
template <class T, class... A>
T made(A&&... a) {
  return T{std::forward<A>(a)...};
}

template <class C, class V, class ES, class CS, class SF>
struct Bundle {
  using Context = C;
  using Vec = V;
  using Elem = typename ES::Elem;
  using ElemStream = ES;
  using ChunkStream = CS;

  ES sElems;
  CS sChunks;
  Platform::Optional<V> sVector;
  SF sizeFn;

  // The hint, computed now: this is where a failing hint raises.
  Size sSize() const { return sizeFn(); }
};

template <class C, class V, class ES, class CS, class SF>
Bundle<C, V, std::decay_t<ES>, std::decay_t<CS>, std::decay_t<SF>> makeBundle(ES&& es, CS&& cs, Platform::Optional<V> v,
                                                                             SF&& sf) {
  return {std::forward<ES>(es), std::forward<CS>(cs), std::move(v), std::forward<SF>(sf)};
}

template <class X>
struct IsBundle : std::false_type {};
template <class C, class V, class ES, class CS, class SF>
struct IsBundle<Bundle<C, V, ES, CS, SF>> : std::true_type {};
template <class X>
concept ABundle = IsBundle<std::remove_cvref_t<X>>::value;

// ---------------------------------------------------------------------------
// Chunk streams made from the elements.

// A chunk stream that a bundle makes from its own element stream when it is
// read: make(elems). What both streams would otherwise hold each (the source
// array, a zip's inputs) is held once, by the elements, so a pipeline that
// only steps its elements (a fold) never copies it, and the chunks cost a
// copy only when a materialiser reads them.
template <class Make, class ES>
struct DerivedChunks {
  using Made = std::invoke_result_t<const Make&, const ES&>;
  using Elem = typename Made::Elem;
  Make make;
};

template <class X>
struct IsDerivedChunks : std::false_type {};
template <class Make, class ES>
struct IsDerivedChunks<DerivedChunks<Make, ES>> : std::true_type {};
template <class CS>
concept DerivedChunkStream = IsDerivedChunks<CS>::value;

// The chunk stream of b: its own, or the one made now from its elements. A
// made stream is a value that the caller keeps while it uses the chunks
// (an applied chunk points into its stream).
template <ABundle B>
decltype(auto) chunkStream(const B& b) {
  if constexpr (DerivedChunkStream<typename B::ChunkStream>)
    return b.sChunks.make(b.sElems);
  else
    return (b.sChunks);
}
template <class B>
using ChunkStreamOf = std::remove_cvref_t<decltype(chunkStream(std::declval<const B&>()))>;

namespace detail {
// The chunks of one array held by an element stream (sourceArray()): one
// block copy of the whole array. Such a bundle's source array is that one.
struct SourceChunks {
  template <class ES>
  auto operator()(const ES& elems) const {
    using V = std::remove_cvref_t<decltype(elems.stepFn.sourceArray())>;
    using C = typename ES::Context;
    return makeStream<C>(
        [c = chunk::Copy<V>{elems.stepFn.sourceArray()}](bool first) {
          using Out = Step<chunk::Copy<V>, bool>;
          if (first) return C::pure(Out::yield(c, false));
          return C::pure(Out::done());
        },
        true);
  }
};
}  // namespace detail

template <ABundle B>
const auto& sElems(const B& b) {
  return b.sElems;
}
template <ABundle B>
decltype(auto) sChunks(const B& b) {
  return chunkStream(b);
}
// The source array: the one the elements hold for a bundle of one whole
// array, else the one the record names, if any.
template <ABundle B>
Platform::Optional<typename B::Vec> sVector(const B& b) {
  if constexpr (std::is_same_v<typename B::ChunkStream, DerivedChunks<detail::SourceChunks, typename B::ElemStream>>)
    return b.sElems.stepFn.sourceArray();
  else
    return b.sVector;
}
template <ABundle B>
Size sSize(const B& b) {
  return b.sSize();
}
template <ABundle B>
const auto& elements(const B& b) {
  return b.sElems;
}
template <ABundle B>
decltype(auto) chunks(const B& b) {
  return chunkStream(b);
}
template <ABundle B>
Size size(const B& b) {
  return b.sSize();
}

namespace detail {

struct SameState {
  template <class S>
  S&& operator()(S&& s) const noexcept {
    return std::forward<S>(s);
  }
};

// One step of a transformer: run the input's step; a Yield goes to onYield
// (element, next input state), which gives the new step as an action; Skip
// and Done pass through, the state carried over by `carry`.
template <class C, class Out, class In, class S, class OnYield, class Carry = SameState>
auto passStep(const In& in, const S& s, OnYield&& onYield, Carry carry = {}) {
  return C::bind(in.step(s), [&](auto&& r) {
    switch (r.tag()) {
      case StepTag::Yield:
        return onYield(std::move(r).elem(), std::move(r).state());
      case StepTag::Skip:
        return C::pure(Out::skip(carry(std::move(r).state())));
      default:
        return C::pure(Out::done());
    }
  });
}

// f behind a wrapper that the call adapter treats as it treats f: callable
// only with the argument types f itself takes, so a deferred element that f
// takes deferred reaches it unevaluated (a wrapper taking `const auto&` would
// be handed the element forced). `then` turns f's result into the wrapper's.
template <class F, class Then>
struct CallsAs {
  F f;
  [[no_unique_address]] Then then;
  template <class... X>
    requires std::is_invocable_v<const F&, const X&...>
  auto operator()(const X&... x) const {
    return then(Platform::call(f, x...));
  }
};
template <class C>
struct PureOf {
  template <class R>
  auto operator()(R&& r) const {
    return C::pure(std::forward<R>(r));
  }
};
template <class C>
struct PureTruth {
  template <class R>
  auto operator()(R&& r) const {
    return C::pure(Platform::forcedAs<bool>(std::forward<R>(r)));
  }
};

// A plain f as an action of C: f's result, given by C's pure. How every
// operation with a plain function runs as its form whose function gives an
// action.
template <class C, class F>
auto pureAction(F f) {
  return CallsAs<F, PureOf<C>>{std::move(f), {}};
}
// A plain predicate as an action of C that gives a bool.
template <class C, class P>
auto pureTest(P p) {
  return CallsAs<P, PureTruth<C>>{std::move(p), {}};
}

// The chunk stream that fromStream derives: each element step becomes one
// step of one-element chunks, with the same skips.
template <class C, class ES>
struct OneChunks {
  ES elems;
  template <class S>
  auto operator()(const S& s) const {
    using E = typename ES::Elem;
    using Out = Step<chunk::One<E>, S>;
    return passStep<C, Out>(elems, s, [](auto&& x, auto&& next) {
      return C::pure(Out::yield(chunk::One<E>{std::forward<decltype(x)>(x)}, std::forward<decltype(next)>(next)));
    });
  }
  template <class S>
  Int remaining(const S& s) const
    requires Positional<ES>
  {
    return elems.stepFn.remaining(s);
  }
  template <class S>
  auto at(const S& s, Int k) const
    requires Positional<ES>
  {
    return chunk::One<typename ES::Elem>{elems.stepFn.at(s, k)};
  }
  template <class S>
  S advance(const S& s, Int k) const
    requires Positional<ES>
  {
    return elems.stepFn.advance(s, k);
  }
  template <class S, class Sink>
  bool forEach(const S& s, Sink&& sink) const
    requires(Walkable<ES> && !Positional<ES>)
  {
    using E = typename ES::Elem;
    return walkFrom(elems, s, [&](auto&& x) {
      return sink(chunk::One<E>{std::forward<decltype(x)>(x)}) ? Flow::Go : Flow::Stop;
    });
  }
};

}  // namespace detail

namespace detail {
// The one-element chunks of an element stream, made when read.
template <class C>
struct OneChunksMade {
  template <class ES>
  auto operator()(const ES& elems) const {
    return makeStream<C>(OneChunks<C, ES>{elems}, elems.start);
  }
};
}  // namespace detail

// A bundle from an element stream and a hint; every element becomes a chunk
// of length 1, and stepping the chunk stream runs exactly the element steps.
// The chunk stream is made from the elements when read.
template <class V, class C, class S, class F, class SF>
auto fromStream(Stream<C, S, F> elems, SF sizeFn) {
  using ES = Stream<C, S, F>;
  // Built in place, with no source array.
  using CS = DerivedChunks<detail::OneChunksMade<C>, ES>;
  return Bundle<C, V, ES, CS, SF>{std::move(elems), made<CS>(), made<Platform::Optional<V>>(), std::move(sizeFn)};
}
template <class V, class C, class S, class F>
auto fromStream(Stream<C, S, F> elems, Size hint) {
  return fromStream<V>(std::move(elems), ConstSize{std::move(hint)});
}

// A member of the bundle b whose reference type is B: moved from when b is
// an rvalue, so an operation on a temporary bundle takes over its streams
// rather than copying them (and the arrays they hold).
template <class B, class M>
decltype(auto) memberOf(M& m) noexcept {
  if constexpr (std::is_lvalue_reference_v<B>)
    return static_cast<const M&>(m);
  else
    return static_cast<M&&>(m);
}

// The bundle with its hint replaced; the streams are untouched.
template <ABundle B>
auto sized(const B& b, Size hint) {
  return makeBundle<typename B::Context, typename B::Vec>(b.sElems, b.sChunks, b.sVector, ConstSize{std::move(hint)});
}

// The bundle of the stream that the stream transformer f makes of b's
// element stream, with the hint g gives for b's (computed when read);
// one-element chunks, no source array.
template <ABundle B, class F, class G>
auto inplace(F f, G g, const B& b) {
  auto hint = [g = std::move(g), sf = b.sizeFn] { return Size(g(sf())); };
  return fromStream<typename B::Vec>(f(b.sElems), std::move(hint));
}

// A pure bundle moved into context C: the same states and steps, each step's
// result wrapped.
template <class C, ABundle B>
  requires std::is_same_v<typename B::Context, Platform::Id>
auto lift(const B& b) {
  auto liftStream = [](const auto& st) {
    return makeStream<C>([st](const auto& s) { return C::pure(st.step(s)); }, st.start);
  };
  return makeBundle<C, typename B::Vec>(liftStream(b.sElems), liftStream(chunkStream(b)), sVector(b), b.sizeFn);
}

// A bundle moved from its context to C2 by f, a transformation of actions
// (a function object accepting an action of any element type).
template <class C2, ABundle B, class F>
auto trans(F f, const B& b) {
  auto transStream = [&f](const auto& st) {
    return makeStream<C2>([st, f](const auto& s) { return f(st.step(s)); }, st.start);
  };
  return makeBundle<C2, typename B::Vec>(transStream(b.sElems), transStream(chunkStream(b)), sVector(b), b.sizeFn);
}

// The same elements as a bundle of array type V2: one-element chunks again and
// no source array.
template <class V2, ABundle B>
auto reVector(const B& b) {
  return fromStream<V2>(b.sElems, b.sizeFn);
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
