#pragma once
// Bundles: the description of the elements a bulk operation produces.
//
// A bundle has an element stream (for folds, searches and lists), a chunk
// stream over the same elements (for materialisers, which fill a target block
// by block), optionally the source array, and a size hint. Every operation
// returns a new bundle type holding its inputs by value, with the user's
// function as a template parameter, so a pipeline is one nested type that
// compiles to one loop. Nothing runs until a consumer steps a stream.
//
// The hint is held as a function that computes it: a failure in computing it
// is raised only when somebody reads the hint, never by stepping the streams.
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Platform/Call.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Run.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

using Data::Stream::Monadic::Box;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Data::Stream::Monadic::StepTag;
using Data::Stream::Monadic::Stream;
using Data::Vector::Fusion::Bundle::Size::Size;
namespace SizeHint = Data::Vector::Fusion::Bundle::Size;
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

// One element, written at index 0.
template <class E>
struct One {
  E x;
  Int length() const noexcept { return 1; }
  template <class V>
  void fill(const MutableOf<V>& target) const {
    MVectorImpl<MutableOf<V>>::basicUnsafeWrite(target, 0, toSlot<ElemOf<V>>(x));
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
    explicit Holder(F f) : f(std::move(f)) {}
    void run(const MutableOf<V>& t) const override { f(t); }
    F f;
  };
  Int length_;
  std::shared_ptr<const Base> fill_;
};

// The length of a chunk of any kind, and its fill into a target of type V.
template <class K>
Int chunkLength(const K& c) {
  if constexpr (requires { c.index(); std::visit([](const auto&) {}, c); })
    return std::visit([](const auto& k) { return k.length(); }, c);
  else
    return c.length();
}
template <class V, class K>
void fillChunk(const K& c, const MutableOf<V>& target) {
  if constexpr (requires { c.index(); std::visit([](const auto&) {}, c); })
    std::visit([&](const auto& k) { k.template fill<V>(target); }, c);
  else
    c.template fill<V>(target);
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

template <class C, class V, class ES, class CS, class SF>
struct Bundle {
  using Context = C;
  using Vec = V;
  using Elem = typename ES::Elem;
  using ElemStream = ES;
  using ChunkStream = CS;

  ES sElems;
  CS sChunks;
  std::optional<V> sVector;
  SF sizeFn;

  // The hint, computed now: this is where a failing hint raises.
  Size sSize() const { return sizeFn(); }
};

template <class C, class V, class ES, class CS, class SF>
Bundle<C, V, std::decay_t<ES>, std::decay_t<CS>, std::decay_t<SF>> makeBundle(ES&& es, CS&& cs, std::optional<V> v,
                                                                             SF&& sf) {
  return {std::forward<ES>(es), std::forward<CS>(cs), std::move(v), std::forward<SF>(sf)};
}

template <class X>
struct IsBundle : std::false_type {};
template <class C, class V, class ES, class CS, class SF>
struct IsBundle<Bundle<C, V, ES, CS, SF>> : std::true_type {};
template <class X>
concept ABundle = IsBundle<std::remove_cvref_t<X>>::value;

template <ABundle B>
const auto& sElems(const B& b) {
  return b.sElems;
}
template <ABundle B>
const auto& sChunks(const B& b) {
  return b.sChunks;
}
template <ABundle B>
const auto& sVector(const B& b) {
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
const auto& chunks(const B& b) {
  return b.sChunks;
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
};

}  // namespace detail

// A bundle from an element stream and a hint; every element becomes a chunk
// of length 1, and stepping the chunk stream runs exactly the element steps.
template <class V, class C, class S, class F, class SF>
auto fromStream(const Stream<C, S, F>& elems, SF sizeFn) {
  using ES = Stream<C, S, F>;
  auto chunks = makeStream<C>(detail::OneChunks<C, ES>{elems}, elems.start);
  return makeBundle<C, V>(elems, std::move(chunks), std::optional<V>{}, std::move(sizeFn));
}
template <class V, class C, class S, class F>
auto fromStream(const Stream<C, S, F>& elems, Size hint) {
  return fromStream<V>(elems, ConstSize{std::move(hint)});
}

// The bundle with its hint replaced; the streams are untouched.
template <ABundle B>
auto sized(const B& b, Size hint) {
  return makeBundle<typename B::Context, typename B::Vec>(b.sElems, b.sChunks, b.sVector, ConstSize{std::move(hint)});
}

// A pure bundle moved into context C: the same states and steps, each step's
// result wrapped.
template <class C, ABundle B>
  requires std::is_same_v<typename B::Context, Platform::Id>
auto lift(const B& b) {
  auto liftStream = [](const auto& st) {
    return makeStream<C>([st](const auto& s) { return C::pure(st.step(s)); }, st.start);
  };
  return makeBundle<C, typename B::Vec>(liftStream(b.sElems), liftStream(b.sChunks), b.sVector, b.sizeFn);
}

// A bundle moved from its context to C2 by f, a transformation of actions
// (a function object accepting an action of any element type).
template <class C2, ABundle B, class F>
auto trans(F f, const B& b) {
  auto transStream = [&f](const auto& st) {
    return makeStream<C2>([st, f](const auto& s) { return f(st.step(s)); }, st.start);
  };
  return makeBundle<C2, typename B::Vec>(transStream(b.sElems), transStream(b.sChunks), b.sVector, b.sizeFn);
}

// The same elements as a bundle of array type V2: one-element chunks again and
// no source array.
template <class V2, ABundle B>
auto reVector(const B& b) {
  return fromStream<V2>(b.sElems, b.sizeFn);
}

// ---------------------------------------------------------------------------
// Measurements

namespace detail {

// Walk a stream to its end in context C, calling onYield for each element.
// Returns C::M<R> of finish() at Done, or the context's failure.
template <class C, class R, class St, class OnYield, class Finish>
typename C::template M<R> walk(const St& st, OnYield onYield, Finish finish) {
  using Run = Platform::RunOf<C>;
  auto s = st.start;
  for (;;) {
    auto m = st.step(s);
    if (!Run::ok(m)) return Run::template failAs<typename C::template M<R>>(std::move(m));
    auto&& r = Run::value(m);
    switch (r.tag()) {
      case StepTag::Yield:
        onYield(r.elem());
        s = std::move(r).state();
        break;
      case StepTag::Skip:
        s = std::move(r).state();
        break;
      default:
        return C::pure(finish());
    }
  }
}

}  // namespace detail

// The number of elements: from an exact hint without stepping anything,
// otherwise by walking the chunk stream and adding the chunks' lengths.
template <ABundle B>
auto length(const B& b) -> typename B::Context::template M<Int> {
  using C = typename B::Context;
  const Size hint = b.sSize();
  if (hint.isExact()) return C::pure(hint.bound().get());
  Int total = 0;
  return detail::walk<C, Int>(
      b.sChunks, [&](const auto& c) { total = Platform::wrapAdd(total, chunkLength(c)); }, [&] { return total; });
}

// Whether the bundle has no elements: from an exact hint without stepping;
// otherwise from the chunks. Pure code stops at the first non-empty chunk; a
// state-threading context runs every step first, as its effects must happen.
template <ABundle B>
auto null(const B& b) -> typename B::Context::template M<bool> {
  using C = typename B::Context;
  const Size hint = b.sSize();
  if (hint.isExact()) return C::pure(hint.bound().get() == 0);
  if constexpr (std::is_same_v<C, Platform::Id>) {
    auto s = b.sChunks.start;
    for (;;) {
      auto r = b.sChunks.step(s);
      if (r.isDone()) return true;
      if (r.isYield() && chunkLength(r.elem()) != 0) return false;
      s = std::move(r).state();
    }
  } else {
    bool empty = true;
    return detail::walk<C, bool>(
        b.sChunks, [&](const auto& c) { empty = empty && chunkLength(c) == 0; }, [&] { return empty; });
  }
}

// ---------------------------------------------------------------------------
// Conversions between bundles and arrays

// The elements of one array: an index stream, one block-copy chunk, the array
// itself as the source, and an exact hint.
template <class C, class V>
auto fromVector(const V& v) {
  using VI = VectorImpl<V>;
  using E = ElemOf<V>;
  const Int n = VI::basicLength(v);
  auto elems = makeStream<C>(
      [v, n](Int i) {
        using Out = Step<E, Int>;
        if (i < n) return C::pure(Out::yield(VI::basicUnsafeIndexM(v, i).unBox, i + 1));
        return C::pure(Out::done());
      },
      Int{0});
  auto chunks = makeStream<C>(
      [c = chunk::Copy<V>{v}](bool first) {
        using Out = Step<chunk::Copy<V>, bool>;
        if (first) return C::pure(Out::yield(c, false));
        return C::pure(Out::done());
      },
      true);
  return makeBundle<C, V>(std::move(elems), std::move(chunks), std::optional<V>(v), ConstSize{SizeHint::Exact(n)});
}

namespace detail {
// Between arrays at list position `at`, or inside the array at `at` at index i.
struct ListPos {
  std::size_t at = 0;
  Int i = 0;
  bool inside = false;
};
}  // namespace detail

// The elements of a list of arrays, one array after the other; one block-copy
// chunk per array. The hint is the total length, computed when read.
template <class C, class V, class Range>
auto fromVectors(const Range& arrays) {
  using VI = VectorImpl<V>;
  using E = ElemOf<V>;
  auto list = std::make_shared<const std::vector<V>>(std::begin(arrays), std::end(arrays));
  auto elems = makeStream<C>(
      [list](const detail::ListPos& p) {
        using Out = Step<E, detail::ListPos>;
        if (!p.inside) {
          if (p.at >= list->size()) return C::pure(Out::done());
          return C::pure(Out::skip(detail::ListPos{p.at, 0, true}));
        }
        const V& v = (*list)[p.at];
        if (p.i < VI::basicLength(v)) return C::pure(Out::yield(VI::basicUnsafeIndexM(v, p.i).unBox, {p.at, p.i + 1, true}));
        return C::pure(Out::skip(detail::ListPos{p.at + 1, 0, false}));
      },
      detail::ListPos{});
  auto chunks = makeStream<C>(
      [list](std::size_t at) {
        using Out = Step<chunk::Copy<V>, std::size_t>;
        if (at >= list->size()) return C::pure(Out::done());
        return C::pure(Out::yield(chunk::Copy<V>{(*list)[at]}, at + 1));
      },
      std::size_t{0});
  auto total = [list] {
    Int t = 0;
    for (const V& v : *list) t = Platform::wrapAdd(t, VI::basicLength(v));
    return SizeHint::Exact(t);
  };
  return makeBundle<C, V>(std::move(elems), std::move(chunks), std::optional<V>{}, std::move(total));
}

namespace detail {
template <class V, class OS>
struct OuterPos {
  OS o;
  std::optional<V> v;  // present: inside v
  Int i = 0;
};
}  // namespace detail

// The elements of the arrays that an outer bundle yields, one after the
// other; one block-copy chunk per array. The hint is Unknown.
template <ABundle B>
auto concatVectors(const B& outer) {
  using C = typename B::Context;
  using V = typename B::Elem;
  using VI = VectorImpl<V>;
  using E = ElemOf<V>;
  using OS = typename B::ElemStream::State;
  using Pos = detail::OuterPos<V, OS>;
  const auto& os = outer.sElems;
  auto elems = makeStream<C>(
      [os](const Pos& p) {
        using Out = Step<E, Pos>;
        if (p.v) {
          if (p.i < VI::basicLength(*p.v)) return C::pure(Out::yield(VI::basicUnsafeIndexM(*p.v, p.i).unBox, Pos{p.o, p.v, p.i + 1}));
          return C::pure(Out::skip(Pos{p.o, std::nullopt, 0}));
        }
        return C::bind(os.step(p.o), [](auto&& r) {
          switch (r.tag()) {
            case StepTag::Yield: {
              V v = std::move(r).elem();
              return C::pure(Out::skip(Pos{std::move(r).state(), std::move(v), 0}));
            }
            case StepTag::Skip:
              return C::pure(Out::skip(Pos{std::move(r).state(), std::nullopt, 0}));
            default:
              return C::pure(Out::done());
          }
        });
      },
      Pos{os.start, std::nullopt, 0});
  auto chunks = makeStream<C>(
      [os](const OS& o) {
        using Out = Step<chunk::Copy<V>, OS>;
        return C::bind(os.step(o), [](auto&& r) {
          switch (r.tag()) {
            case StepTag::Yield: {
              chunk::Copy<V> c{std::move(r).elem()};
              return C::pure(Out::yield(std::move(c), std::move(r).state()));
            }
            case StepTag::Skip:
              return C::pure(Out::skip(std::move(r).state()));
            default:
              return C::pure(Out::done());
          }
        });
      },
      os.start);
  return makeBundle<C, V>(std::move(elems), std::move(chunks), std::optional<V>{}, ConstSize{SizeHint::Unknown()});
}

// ---------------------------------------------------------------------------
// Mapping

namespace detail {

// f applied to one element. A deferred element gives a deferred result that
// shares the one copy of f; a plain element is computed at once.
template <class F, class X>
auto applyElem(const Platform::Shared<F>& f, const X& x) {
  if constexpr (Platform::IsLazy<X>) {
    using R = std::remove_cvref_t<Platform::CallResult<const F&, const X&>>;
    using T = typename Platform::Lazy<R>::value_type;
    if constexpr (Platform::IsLazy<R>)
      return Platform::deferCall<typename R::value_type>(f, x);
    else
      return Platform::deferCall<T>(f, x);
  } else {
    return Platform::call(f.get(), x);
  }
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

// Each element x replaced by f x: deferred for deferred elements, computed as
// the stream steps for plain ones.
template <ABundle B, class F>
auto map(F f, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Y = decltype(detail::applyElem(std::declval<const Platform::Shared<F>&>(), std::declval<E>()));
  using Out = Step<Y, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, f = Platform::Shared<F>(std::move(f))](const S& s) {
        return detail::passStep<C, Out>(in, s, [&f](auto&& x, auto&& next) {
          return C::pure(Out::yield(detail::applyElem(f, x), std::forward<decltype(next)>(next)));
        });
      },
      b.sElems.start);
  return fromStream<typename B::Vec>(std::move(elems), b.sizeFn);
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

// ---------------------------------------------------------------------------
// Filtering

// The elements for which the action p x answers true.
template <ABundle B, class P>
auto filterM(P p, const B& b) {
  using C = typename B::Context;
  using S = typename B::ElemStream::State;
  using E = typename B::Elem;
  using Out = Step<E, S>;
  auto elems = makeStream<C>(
      [in = b.sElems, p = std::move(p)](const S& s) {
        return detail::passStep<C, Out>(in, s, [&p](auto&& x0, auto&& next0) {
          E x = std::forward<decltype(x0)>(x0);
          S next = std::forward<decltype(next0)>(next0);
          return C::bind(Platform::call(p, x), [&](bool keep) {
            return C::pure(keep ? Out::yield(std::move(x), std::move(next)) : Out::skip(std::move(next)));
          });
        });
      },
      b.sElems.start);
  auto hint = [sf = b.sizeFn] { return SizeHint::toMax(sf()); };
  return fromStream<typename B::Vec>(std::move(elems), std::move(hint));
}

// The elements that satisfy p.
template <ABundle B, class P>
auto filter(P p, const B& b) {
  using C = typename B::Context;
  return filterM([p = std::move(p)](const auto& x) { return C::pure(static_cast<bool>(Platform::call(p, x))); }, b);
}

// ---------------------------------------------------------------------------
// Folds

// The left fold whose action f acc x gives each new accumulator, evaluated
// before the next step.
template <ABundle B, class F, class Z>
auto foldlMPrime(F f, Z z, const B& b) {
  using C = typename B::Context;
  using Run = Platform::RunOf<C>;
  using MZ = typename C::template M<Z>;
  auto s = b.sElems.start;
  for (;;) {
    auto m = b.sElems.step(s);
    if (!Run::ok(m)) return Run::template failAs<MZ>(std::move(m));
    auto&& r = Run::value(m);
    switch (r.tag()) {
      case StepTag::Yield: {
        auto acc = Platform::call(f, z, r.elem());
        if (!Run::ok(acc)) return Run::template failAs<MZ>(std::move(acc));
        z = Run::value(std::move(acc));
        if constexpr (Platform::IsLazy<Z>) z.force();
        s = std::move(r).state();
        break;
      }
      case StepTag::Skip:
        s = std::move(r).state();
        break;
      default:
        return MZ(C::pure(std::move(z)));
    }
  }
}

// The left fold that computes and evaluates each accumulator f acc x before
// the next step.
template <ABundle B, class F, class Z>
auto foldlPrime(F f, Z z, const B& b) {
  using C = typename B::Context;
  if constexpr (Platform::IsLazy<Z>) z.force();
  return foldlMPrime([&f](const auto& acc, const auto& x) { return C::pure(Z(Platform::call(f, acc, x))); },
                     std::move(z), b);
}

}  // namespace Data::Vector::Fusion::Bundle::Monadic
