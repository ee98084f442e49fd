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

// Element by element into an array of n elements allocated once.
template <class MV, class St>
MV fillKnown(const St& st, Int n, std::string_view op, const Platform::SrcLoc& at) {
  using MI = MVectorImpl<MV>;
  MV buf = MI::basicUnsafeNew(n);
  Int i = 0;
  auto put = [&](auto&& x) {
    MI::basicUnsafeWrite(buf, i, toSlot<Elem<MV>>(std::forward<decltype(x)>(x)));
    ++i;
  };
  Data::Vector::Fusion::Bundle::Monadic::detail::driveWithin(st, n, put, [&](auto&& x) {
    if (i >= n) [[unlikely]]
      failOverfilled(op, at, n);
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
  MVectorImpl<MV>::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(std::forward<X>(x)));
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
  const auto hint = b.sSize();
  if (!hint.isUnknown())
    return detail::fillKnown<MV>(b.sElems, hint.bound().get(), "munstream", site::internalErrorInMunstream);
  MV buf = MI::basicUnsafeNew(0);
  Int i = 0;
  detail::drive(b.sElems, [&](auto&& x) {
    buf = unsafeAppend1(std::move(buf), i, std::forward<decltype(x)>(x));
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
        detail::failNegativeChunk("vunstream", site::internalErrorInVunstream, k);
      // i <= n always holds once n >= 0; a negative n admits nothing.
      if (k > 0 && (i > n || k > n - i)) [[unlikely]]
        detail::failOverfilled("vunstream", site::internalErrorInVunstream, n);
      BM::fillChunk<V>(ch, buf, i);
      i += k;
    };
    // Chunks of one element each, known to fit up front, are written
    // without the check.
    using K = typename std::remove_cvref_t<decltype(b.sChunks)>::Elem;
    if constexpr (requires(const K& ch) { ch.template writeAt<V>(buf, i); }) {
      BM::detail::driveWithin(
          b.sChunks, n,
          [&](const K& ch) {
            ch.template writeAt<V>(buf, i);
            ++i;
          },
          checked);
    } else {
      detail::drive(b.sChunks, checked);
    }
    return MI::basicUnsafeSlice(0, i, buf);
  }
  MV buf = MI::basicUnsafeNew(0);
  Int i = 0;
  detail::drive(b.sChunks, [&](const auto& ch) {
    const Int k = BM::chunkLength(ch);
    if (k < 0) [[unlikely]]
      detail::failNegativeChunk("vunstream", site::internalErrorInVunstream, k);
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

// x put in front of the elements at i.. of v (0 <= i <= length): at i - 1 when
// i > 0, with no allocation; at i = 0 by prepend growth: a new array of
// c + max(c, 1) elements (c = length) takes all of v at its back, its new
// front is initialised and x goes just before the old elements. Gives the
// array that holds x and x's position. v is not changed by a growth.
template <MVector MV, class X>
std::pair<MV, Int> unsafePrepend1(MV v, Int i, X&& x) {
  using MI = MVectorImpl<MV>;
  if (i != 0) {
    detail::put(v, i - 1, std::forward<X>(x));
    return {std::move(v), i - 1};
  }
  const Int c = MI::basicLength(v);
  // The growth rule's step for one more element: max(c, 1), its sum checked.
  const Int d = Data::Vector::Internal::growthBy(c, detail::addLengths(c, 1));
  MV w = MI::basicUnsafeNew(c + d);
  MI::basicUnsafeCopy(MI::basicUnsafeSlice(d, c, w), v);
  MI::basicInitialize(MI::basicUnsafeSlice(0, d, w));
  detail::put(w, d - 1, std::forward<X>(x));
  return {std::move(w), d - 1};
}

// The elements of a bundle whose steps are plain calls, in a fresh array
// holding the last one yielded first. Exact/Max n: one allocation of n, filled
// from position n - 1 down; Unknown: prepend growth. The result is the filled
// back part of the buffer, not a copy.
template <MVector MV, ABundle B>
MV munstreamR(const B& b) {
  using C = typename B::Context;
  static_assert(detail::plainContext<C>,
                "munstreamR runs bundles whose steps are plain calls (Direct or Id); collect a short-circuiting "
                "context's elements first");
  using MI = MVectorImpl<MV>;
  const auto hint = b.sSize();
  if (!hint.isUnknown()) {
    const Int n = hint.bound().get();
    MV buf = MI::basicUnsafeNew(n);
    Int z = n;
    detail::drive(b.sElems, [&](auto&& x) {
      if (z <= 0) [[unlikely]]
        detail::failOverfilled("munstreamR", site::internalErrorInMunstreamR, n);
      --z;
      detail::put(buf, z, std::forward<decltype(x)>(x));
    });
    return MI::basicUnsafeSlice(z, n - z, buf);
  }
  std::pair<MV, Int> st{MI::basicUnsafeNew(0), 0};
  detail::drive(b.sElems, [&](auto&& x) {
    st = unsafePrepend1(std::move(st.first), st.second, std::forward<decltype(x)>(x));
  });
  return MI::basicUnsafeSlice(st.second, MI::basicLength(st.first) - st.second, st.first);
}

// The elements of a pure bundle in a fresh array, the last one yielded first,
// as munstreamR.
template <MVector MV, ABundle B>
MV unstreamR(const B& b) {
  static_assert(std::is_same_v<typename B::Context, Platform::Id>, "unstreamR takes a pure bundle; use munstreamR");
  return munstreamR<MV>(b);
}

}  // namespace Data::Vector::Generic::Mutable
