#pragma once
// Materialisation of a bundle into a fresh mutable array, from the front and
// from the back.
//
// A size hint of Exact n or Max n allocates n elements once and never grows;
// a bundle that yields more than n raises an internal error instead of writing
// past the buffer. An Unknown hint starts from 0 elements and grows:
//   - append growth (element by element, unsafeAppend1): a full array of
//     capacity c grows by max(c, 1) and the new part is passed to
//     basicInitialize before the element is written;
//   - chunk growth (chunk by chunk, vunstream): a chunk of k elements at i
//     that does not fit grows the array by max(max(c, vunstream1), i + k - c),
//     the new part not initialised;
//   - prepend growth (from the back, unsafePrepend1): with no free position
//     left in front, a new array of c + max(c, 1) elements takes the old ones
//     at its back and its new front is passed to basicInitialize.
// All give the capacities 0, 1, 2, 4, 8, ... one element at a time. The result
// is the slice of the elements written, over the same storage (no copy).
#include <Data/Vector/Generic/Mutable/impl/Common.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {

namespace BM = Data::Vector::Fusion::Bundle::Monadic;

// Whether a chunk kind is always exactly one element written to its index.
template <class K>
inline constexpr bool oneElementChunk = false;
template <class E>
inline constexpr bool oneElementChunk<BM::chunk::One<E>> = true;
template <class F, class X>
inline constexpr bool oneElementChunk<BM::chunk::Apply<F, X>> = true;

// What an element-by-element build steps: b's chunk stream when each of its
// chunks is one element, else its element stream; both run the same steps.
// The chunks carry a mapped element with its function not yet applied, so
// the slot written decides whether the application is deferred.
template <ABundle B>
struct OneByOne {
  using Chunk = typename B::ChunkStream::Elem;
  static constexpr bool viaChunks = oneElementChunk<Chunk>;

  // A chunk stream made from the elements is a value, kept by the caller
  // while it steps it.
  static decltype(auto) stream(const B& b) {
    if constexpr (viaChunks)
      return Data::Vector::Fusion::Bundle::Monadic::chunkStream(b);
    else
      return (b.sElems);
  }
  // One item of that stream as slot i of v, by the element-to-slot rule.
  template <class MV, class X>
  static void put(const MV& v, Int i, X&& x) {
    if constexpr (!viaChunks)
      detail::put(v, i, std::forward<X>(x));
    else if constexpr (requires { *x.f; })
      MVectorImpl<MV>::basicUnsafeWrite(v, i, applyToSlot<Elem<MV>>(*x.f, x.x));
    else
      detail::put(v, i, std::forward<X>(x).x);
  }
};

// Who reports a known-size build that is given more elements than its hint.
struct Overfill {
  std::string_view module;
  std::string_view op;
  const Platform::SrcLoc& at;
  [[noreturn]] void raise(Int n) const { Data::Vector::Internal::failOverfilled(module, op, at, n); }
};

// Element by element into an array of n elements allocated once.
template <class MV, ABundle B>
MV fillKnown(const B& b, Int n, const Overfill& who) {
  using MI = MVectorImpl<MV>;
  using Items = OneByOne<B>;
  MV buf = MI::basicUnsafeNew(n);
  Int i = 0;
  auto put = [&](auto&& x) {
    Items::put(buf, i, std::forward<decltype(x)>(x));
    ++i;
  };
  BM::detail::driveWithin(Items::stream(b), n, put, [&](auto&& x) {
    if (i >= n) [[unlikely]]
      who.raise(n);
    put(std::forward<decltype(x)>(x));
  });
  return MI::basicUnsafeSlice(0, i, buf);
}

}  // namespace detail

// ===========================================================================
// Materialisation

// The minimum growth step of chunk growth (the growth rule's).
inline constexpr Int vunstream1 = 1;

// v with x stored at i (0 <= i); when i is not below v's length, a grown replacement of
// v (by max(length, 1), or up to i + 1 when i lies further out) whose new part
// has been passed to basicInitialize. v is not used afterwards.
template <MVector MV, class X>
MV unsafeAppend1(MV v, Int i, X&& x) {
  detail::growToFit(v, detail::addLengths(i, 1), true);
  detail::put(v, i, std::forward<X>(x));
  return v;
}

// The elements of a bundle whose steps are actions of a state-threading
// context, in a fresh array. Exact/Max n: one allocation of n; Unknown: append
// growth. The result is the written prefix of the buffer, not a copy.
template <MVector MV, ABundle B>
MV munstream(const B& b) {
  using C = typename B::Context;
  static_assert(detail::plainContext<C>,
                "munstream runs bundles whose steps are plain calls (Direct or Id); collect a short-circuiting "
                "context's elements first");
  using MI = MVectorImpl<MV>;
  using Items = detail::OneByOne<B>;
  const auto hint = b.sSize();
  if (!hint.isUnknown())
    return detail::fillKnown<MV>(b, hint.bound().get(), {moduleName, "munstream", site::internalErrorInMunstream});
  MV buf = MI::basicUnsafeNew(0);
  Int i = 0;
  detail::drive(Items::stream(b), [&](auto&& x) {
    detail::growToFit(buf, detail::addLengths(i, 1), true);
    Items::put(buf, i, std::forward<decltype(x)>(x));
    ++i;
  });
  return MI::basicUnsafeSlice(0, i, buf);
}

// The elements of a pure bundle in a fresh array, as munstream.
template <MVector MV, ABundle B>
MV unstream(const B& b) {
  static_assert(std::is_same_v<typename B::Context, Platform::Id>, "unstream takes a pure bundle; use munstream");
  return munstream<MV>(b);
}

// The elements of a pure bundle's chunks, in a fresh array of V's twin
// mutable type; each chunk fills its slice (a block copy for array chunks).
// Exact/Max n: one allocation of n; Unknown: chunk growth, no basicInitialize.
// A chunk of negative length (the one chunk of a unit array grown past the
// largest Int) holds no element: it is passed over, its fill not run, as the
// element stream of the same bundle yields nothing for it.
template <class V, ABundle B>
MutableOf<V> vunstream(const B& b) {
  namespace BM = Data::Vector::Fusion::Bundle::Monadic;
  using MV = MutableOf<V>;
  using MI = MVectorImpl<MV>;
  using C = typename B::Context;
  static_assert(detail::plainContext<C>, "vunstream runs bundles whose steps are plain calls (Id or Direct)");
  const auto hint = b.sSize();
  if (!hint.isUnknown()) {
    const Int n = hint.bound().get();
    MV buf = MI::basicUnsafeNew(n);
    Int i = 0;
    auto checked = [&](const auto& ch) {
      const Int k = BM::chunkLength(ch);
      if (k < 0) [[unlikely]]
        return;
      // i <= n always holds once n >= 0; a negative n admits nothing.
      if (k > 0 && (i > n || k > n - i)) [[unlikely]]
        detail::failOverfilled("vunstream", site::internalErrorInVunstream, n);
      BM::fillChunk<V>(ch, buf, i);
      i += k;
    };
    // Chunks of one element each, known to fit up front, are written
    // without the check.
    using K = typename B::ChunkStream::Elem;
    decltype(auto) chunks = BM::chunkStream(b);
    if constexpr (requires(const K& ch) { ch.template writeAt<V>(buf, i); }) {
      BM::detail::driveWithin(
          chunks, n,
          [&](const K& ch) {
            ch.template writeAt<V>(buf, i);
            ++i;
          },
          checked);
    } else {
      detail::drive(chunks, checked);
    }
    return MI::basicUnsafeSlice(0, i, buf);
  }
  MV buf = MI::basicUnsafeNew(0);
  Int i = 0;
  detail::drive(BM::chunkStream(b), [&](const auto& ch) {
    const Int k = BM::chunkLength(ch);
    if (k < 0) [[unlikely]]
      return;
    const Int j = detail::addLengths(i, k);
    detail::growToFit(buf, j);
    BM::fillChunk<V>(ch, buf, i);
    i = j;
  });
  return MI::basicUnsafeSlice(0, i, buf);
}

// A fresh array of the results of max(n, 0) runs of act, in the order run;
// each result is stored before the next run. One allocation.
template <MVector MV, class Act>
MV replicateM(Int n, Act act) {
  using MI = MVectorImpl<MV>;
  const Int m = n > 0 ? n : 0;
  MV buf = MI::basicUnsafeNew(m);
  for (Int i = 0; i < m; ++i) MI::basicUnsafeWrite(buf, i, toSlot<detail::Elem<MV>>(act()));
  return MI::basicUnsafeSlice(0, m, buf);
}

// ===========================================================================
// Materialisation from the back

namespace detail {
// Room for one element in front of the elements at i.. of v (0 <= i <=
// length): none needed when i > 0; at i = 0 prepend growth: a new array of
// c + max(c, 1) elements (c = length) takes all of v at its back and its new
// front is initialised, i moving with the old elements. v is replaced, not
// changed, by a growth.
template <class MV>
void prependRoom(MV& v, Int& i) {
  using MI = MVectorImpl<MV>;
  if (i != 0) return;
  const Int c = MI::basicLength(v);
  // The growth rule's step for one more element: max(c, 1), its sum checked.
  const Int d = Data::Vector::Internal::growthBy(c, addLengths(c, 1));
  MV w = MI::basicUnsafeNew(addLengths(c, d));
  MI::basicUnsafeCopy(MI::basicUnsafeSlice(d, c, w), v);
  MI::basicInitialize(MI::basicUnsafeSlice(0, d, w));
  v = std::move(w);
  i = d;
}

// munstreamR, with the overfilled-hint failure reported as `who`.
template <MVector MV, ABundle B>
MV munstreamRAs(const B& b, const Overfill& who) {
  using MI = MVectorImpl<MV>;
  using Items = OneByOne<B>;
  const auto hint = b.sSize();
  if (!hint.isUnknown()) {
    const Int n = hint.bound().get();
    MV buf = MI::basicUnsafeNew(n);
    Int z = n;
    drive(Items::stream(b), [&](auto&& x) {
      if (z <= 0) [[unlikely]]
        who.raise(n);
      --z;
      Items::put(buf, z, std::forward<decltype(x)>(x));
    });
    return MI::basicUnsafeSlice(z, n - z, buf);
  }
  MV buf = MI::basicUnsafeNew(0);
  Int z = 0;
  drive(Items::stream(b), [&](auto&& x) {
    prependRoom(buf, z);
    --z;
    Items::put(buf, z, std::forward<decltype(x)>(x));
  });
  return MI::basicUnsafeSlice(z, MI::basicLength(buf) - z, buf);
}
}  // namespace detail

// x put in front of the elements at i.. of v (0 <= i <= length): at i - 1 when
// i > 0, with no allocation; at i = 0 by prepend growth: a new array of
// c + max(c, 1) elements (c = length) takes all of v at its back, its new
// front is initialised and x goes just before the old elements. Gives the
// array that holds x and x's position. v is not changed by a growth.
template <MVector MV, class X>
std::pair<MV, Int> unsafePrepend1(MV v, Int i, X&& x) {
  detail::prependRoom(v, i);
  detail::put(v, i - 1, std::forward<X>(x));
  return {std::move(v), i - 1};
}

// The elements of a bundle whose steps are plain calls, in a fresh array
// holding the last one yielded first. Exact/Max n: one allocation of n, filled
// from position n - 1 down; Unknown: prepend growth. The result is the filled
// back part of the buffer, not a copy.
template <MVector MV, ABundle B>
MV munstreamR(const B& b) {
  static_assert(detail::plainContext<typename B::Context>,
                "munstreamR runs bundles whose steps are plain calls (Direct or Id); collect a short-circuiting "
                "context's elements first");
  return detail::munstreamRAs<MV>(b, {moduleName, "munstreamR", site::internalErrorInMunstreamR});
}

// The elements of a pure bundle in a fresh array, the last one yielded first,
// as munstreamR.
template <MVector MV, ABundle B>
MV unstreamR(const B& b) {
  static_assert(std::is_same_v<typename B::Context, Platform::Id>, "unstreamR takes a pure bundle; use munstreamR");
  return munstreamR<MV>(b);
}

}  // namespace Data::Vector::Generic::Mutable
