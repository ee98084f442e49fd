#pragma once
// Operations on one mutable array, written once against MVectorImpl<MV>, and
// the materialisers that run a bundle into a fresh mutable array.
//
// Mutable operations are plain calls: the state-threading contexts are direct
// C++ calls, so there is no context argument and no state token. The array's
// class implementation is MVectorImpl<MV>, found from the array's type.
//
// Checked operations that take their caller's call-site chain come in two
// overloads: one with an explicit `const CallStack&` first, and one that takes
// the caller's std::source_location as a defaulted last argument and turns it
// into a one-entry chain only when the check fails. A frozen chain is passed
// on unchanged.
//
// Growth policy of the materialisers. A size hint of Exact n or Max n
// allocates n elements once and never grows; a bundle that yields more than n
// raises an internal error instead of writing past the buffer. An Unknown hint
// starts from 0 elements and grows:
//   - append growth (element by element, unsafeAppend1): a full array of
//     capacity c grows by max(c, 1) and the new part is passed to
//     basicInitialize before the element is written;
//   - chunk growth (chunk by chunk, vunstream): a chunk of k elements at i
//     that does not fit grows the array by max(max(c, vunstream1), i + k - c),
//     the new part not initialised.
// Both give the capacities 0, 1, 2, 4, 8, ... one element at a time. The result
// is the slice of the elements written, over the same storage (no copy).
//
// A known-size path given more elements than its hint raises an internal
// error with a fixed chain (the site records below), never writing past.
#include <arraycore_export.h>

#include <algorithm>
#include <optional>
#include <source_location>
#include <string_view>
#include <type_traits>
#include <utility>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Fusion/Bundle/Size.hpp>
#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/Check.hpp>
#include <Data/Vector/Internal/Growth.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Platform/Call.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Generic::Mutable {

using Data::Vector::Fusion::Bundle::Monadic::ABundle;
using Data::Vector::Generic::Base::MutableOf;
using Data::Vector::Generic::Base::toSlot;
using Data::Vector::Generic::Base::VectorImpl;
using Data::Vector::Generic::Mutable::Base::MVector;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::CallStack;
using Platform::Int;

inline constexpr std::string_view moduleName = "Data.Vector.Generic.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Generic/Mutable";

// The entries this module pushes on a failure, by who pushes them.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
// `checkSlice`, pushed by slice.
inline constexpr SrcLoc checkSliceInSlice = here.at(373, 15, 373, 25);
// `slice`, the bottom of the fixed chains of init and tail.
inline constexpr SrcLoc sliceInInit = here.at(411, 10, 411, 15);
inline constexpr SrcLoc sliceInTail = here.at(417, 10, 417, 15);
// `checkIndex`, pushed by the element operations.
inline constexpr SrcLoc checkIndexInRead = here.at(652, 12, 652, 22);
inline constexpr SrcLoc checkIndexInWrite = here.at(676, 15, 676, 25);
inline constexpr SrcLoc checkIndexInModify = here.at(682, 16, 682, 26);
inline constexpr SrcLoc checkIndexInModifyM = here.at(690, 17, 690, 27);
inline constexpr SrcLoc checkIndexInSwapI = here.at(696, 14, 696, 24);
inline constexpr SrcLoc checkIndexInSwapJ = here.at(697, 14, 697, 24);
inline constexpr SrcLoc checkIndexInExchange = here.at(703, 18, 703, 28);
// `internalError`, pushed when a known-size materialisation overfills.
inline constexpr SrcLoc internalErrorInMunstream = here.at(1003, 21, 1003, 34);
inline constexpr SrcLoc internalErrorInVunstream = here.at(1051, 21, 1051, 34);
}  // namespace site

namespace detail {

using Data::Vector::Internal::CallerLocation;
using Data::Vector::Internal::GivenChain;

// This module's internal errors (`internalError` at `at`).
[[noreturn]] inline void failOverfilled(std::string_view op, const Platform::SrcLoc& at, Int n) {
  Data::Vector::Internal::failOverfilled(moduleName, op, at, n);
}
[[noreturn]] inline void failNegativeChunk(std::string_view op, const Platform::SrcLoc& at, Int k) {
  Data::Vector::Internal::failNegativeChunk(moduleName, op, at, k);
}

template <class MV>
using Elem = Data::Vector::Generic::Mutable::Base::ElemOf<MV>;

using Data::Vector::Fusion::Bundle::Monadic::detail::drive;
using Data::Vector::Fusion::Bundle::Monadic::detail::plainContext;
using Data::Vector::Generic::Base::applyToSlot;
using Data::Vector::Internal::addLengths;
using Data::Vector::Internal::growToFit;

// Element by element into an array of n elements allocated once.
template <class MV, class St>
MV fillKnown(const St& st, Int n, std::string_view op, const Platform::SrcLoc& at) {
  using MI = MVectorImpl<MV>;
  MV buf = MI::basicUnsafeNew(n);
  Int i = 0;
  drive(st, [&](auto&& x) {
    if (i >= n) [[unlikely]]
      failOverfilled(op, at, n);
    MI::basicUnsafeWrite(buf, i, toSlot<Elem<MV>>(std::forward<decltype(x)>(x)));
    ++i;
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
    detail::drive(b.sChunks, [&](const auto& ch) {
      const Int k = BM::chunkLength(ch);
      if (k < 0) [[unlikely]]
        detail::failNegativeChunk("vunstream", site::internalErrorInVunstream, k);
      // i <= n always holds once n >= 0; a negative n admits nothing.
      if (k > 0 && (i > n || k > n - i)) [[unlikely]]
        detail::failOverfilled("vunstream", site::internalErrorInVunstream, n);
      BM::fillChunk<V>(ch, buf, i);
      i += k;
    });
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
// Length and slicing. O(1); every result shares v's storage.

// The number of elements.
template <MVector MV>
Int length(const MV& v) {
  return MVectorImpl<MV>::basicLength(v);
}

// Whether v has no elements.
template <MVector MV>
bool null(const MV& v) {
  return MVectorImpl<MV>::basicLength(v) == 0;
}

// The n elements from position i; fails unless 0 <= i, 0 <= n, i + n <= length.
template <MVector MV>
MV slice(const CallStack& chain, Int i, Int n, const MV& v) {
  return Data::Vector::Internal::sliceFrom<MVectorImpl<MV>>(detail::GivenChain{chain}, site::checkSliceInSlice, i, n, v);
}
template <MVector MV>
MV slice(Int i, Int n, const MV& v, std::source_location where = std::source_location::current()) {
  return Data::Vector::Internal::sliceFrom<MVectorImpl<MV>>(detail::CallerLocation{"slice", where}, site::checkSliceInSlice, i, n, v);
}

// All elements but the last; fails on an empty array, with a fixed chain.
template <MVector MV>
MV init(const MV& v) {
  const Int len = MVectorImpl<MV>::basicLength(v);
  if (len < 1) [[unlikely]]
    Data::Vector::Internal::failSliceUnder("slice", site::sliceInInit, site::checkSliceInSlice, 0, Platform::wrapSub(len, 1), len);
  return MVectorImpl<MV>::basicUnsafeSlice(0, len - 1, v);
}

// All elements but the first; fails on an empty array, with a fixed chain.
template <MVector MV>
MV tail(const MV& v) {
  const Int len = MVectorImpl<MV>::basicLength(v);
  if (len < 1) [[unlikely]]
    Data::Vector::Internal::failSliceUnder("slice", site::sliceInTail, site::checkSliceInSlice, 1, Platform::wrapSub(len, 1), len);
  return MVectorImpl<MV>::basicUnsafeSlice(1, len - 1, v);
}

// The first n elements, n clamped to 0..length.
template <MVector MV>
MV take(Int n, const MV& v) {
  const Int len = MVectorImpl<MV>::basicLength(v);
  return MVectorImpl<MV>::basicUnsafeSlice(0, n < 1 ? 0 : std::min(n, len), v);
}

// All but the first n elements, n clamped to 0..length.
template <MVector MV>
MV drop(Int n, const MV& v) {
  const Int len = MVectorImpl<MV>::basicLength(v);
  const Int s = std::min(std::max(n, Int{0}), len);
  return MVectorImpl<MV>::basicUnsafeSlice(s, len - s, v);
}

// (take n v, drop n v).
template <MVector MV>
std::pair<MV, MV> splitAt(Int n, const MV& v) {
  const Int len = MVectorImpl<MV>::basicLength(v);
  const Int s = std::min(std::max(n, Int{0}), len);
  return {MVectorImpl<MV>::basicUnsafeSlice(0, s, v), MVectorImpl<MV>::basicUnsafeSlice(s, len - s, v)};
}

// The n elements from i, unchecked.
template <MVector MV>
MV unsafeSlice(Int i, Int n, const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(i, n, v);
}

// The first n elements, unchecked.
template <MVector MV>
MV unsafeTake(Int n, const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(0, n, v);
}

// All but the first n elements, unchecked.
template <MVector MV>
MV unsafeDrop(Int n, const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(n, Platform::wrapSub(MVectorImpl<MV>::basicLength(v), n), v);
}

// All but the last element, unchecked.
template <MVector MV>
MV unsafeInit(const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(0, Platform::wrapSub(MVectorImpl<MV>::basicLength(v), 1), v);
}

// All but the first element, unchecked.
template <MVector MV>
MV unsafeTail(const MV& v) {
  return MVectorImpl<MV>::basicUnsafeSlice(1, Platform::wrapSub(MVectorImpl<MV>::basicLength(v), 1), v);
}

// ===========================================================================
// Element access. The checked forms test the index (unsigned, so a negative
// index fails) before anything is read or written.

// The element at i, unchecked. A deferred element is not evaluated.
template <MVector MV>
detail::Elem<MV> unsafeRead(const MV& v, Int i) {
  return MVectorImpl<MV>::basicUnsafeRead(v, i);
}

// x stored at i, unchecked.
template <MVector MV, class X>
void unsafeWrite(const MV& v, Int i, X&& x) {
  MVectorImpl<MV>::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(std::forward<X>(x)));
}

// The element at i replaced by f of it, unchecked; a deferred slot receives
// the application unevaluated.
template <MVector MV, class F>
void unsafeModify(const MV& v, F f, Int i) {
  using MI = MVectorImpl<MV>;
  const detail::Elem<MV> x = MI::basicUnsafeRead(v, i);
  MI::basicUnsafeWrite(v, i, detail::applyToSlot<detail::Elem<MV>>(f, x));
}

// The element at i replaced by the result of the action f x, unchecked; f's
// effects run between the read and the write.
template <MVector MV, class F>
void unsafeModifyM(const MV& v, F f, Int i) {
  using MI = MVectorImpl<MV>;
  const detail::Elem<MV> x = MI::basicUnsafeRead(v, i);
  MI::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(Platform::call(f, x)));
}

// The elements at i and j exchanged, unchecked; i == j changes nothing.
template <MVector MV>
void unsafeSwap(const MV& v, Int i, Int j) {
  using MI = MVectorImpl<MV>;
  detail::Elem<MV> x = MI::basicUnsafeRead(v, i);
  detail::Elem<MV> y = MI::basicUnsafeRead(v, j);
  MI::basicUnsafeWrite(v, i, y);
  MI::basicUnsafeWrite(v, j, x);
}

// x stored at i; the element that was there, unchecked.
template <MVector MV, class X>
detail::Elem<MV> unsafeExchange(const MV& v, Int i, X&& x) {
  using MI = MVectorImpl<MV>;
  detail::Elem<MV> old = MI::basicUnsafeRead(v, i);
  MI::basicUnsafeWrite(v, i, toSlot<detail::Elem<MV>>(std::forward<X>(x)));
  return old;
}

namespace detail {
template <class O, class MV>
void checkIndexAt(const O& origin, const Platform::SrcLoc& own, Int i, const MV& v) {
  Data::Vector::Internal::checkIndexFrom(origin, own, i, MVectorImpl<MV>::basicLength(v));
}
}  // namespace detail

// The element at i; fails unless 0 <= i < length.
template <MVector MV>
detail::Elem<MV> read(const CallStack& chain, const MV& v, Int i) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInRead, i, v);
  return unsafeRead(v, i);
}
template <MVector MV>
detail::Elem<MV> read(const MV& v, Int i, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"read", where}, site::checkIndexInRead, i, v);
  return unsafeRead(v, i);
}

// The element at i, or nothing when i is out of range. Never fails.
template <MVector MV>
std::optional<detail::Elem<MV>> readMaybe(const MV& v, Int i) {
  if (!Data::Vector::Internal::Check::inRange(i, MVectorImpl<MV>::basicLength(v))) return std::nullopt;
  return unsafeRead(v, i);
}

// x stored at i; fails unless 0 <= i < length.
template <MVector MV, class X>
void write(const CallStack& chain, const MV& v, Int i, X&& x) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInWrite, i, v);
  unsafeWrite(v, i, std::forward<X>(x));
}
template <MVector MV, class X>
void write(const MV& v, Int i, X&& x, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"write", where}, site::checkIndexInWrite, i, v);
  unsafeWrite(v, i, std::forward<X>(x));
}

// The element at i replaced by f of it; fails unless 0 <= i < length.
template <MVector MV, class F>
void modify(const CallStack& chain, const MV& v, F f, Int i) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInModify, i, v);
  unsafeModify(v, std::move(f), i);
}
template <MVector MV, class F>
void modify(const MV& v, F f, Int i, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"modify", where}, site::checkIndexInModify, i, v);
  unsafeModify(v, std::move(f), i);
}

// The element at i replaced by the result of the action f x; fails unless
// 0 <= i < length.
template <MVector MV, class F>
void modifyM(const CallStack& chain, const MV& v, F f, Int i) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInModifyM, i, v);
  unsafeModifyM(v, std::move(f), i);
}
template <MVector MV, class F>
void modifyM(const MV& v, F f, Int i, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"modifyM", where}, site::checkIndexInModifyM, i, v);
  unsafeModifyM(v, std::move(f), i);
}

// The elements at i and j exchanged; i is checked completely before j.
template <MVector MV>
void swap(const CallStack& chain, const MV& v, Int i, Int j) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInSwapI, i, v);
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInSwapJ, j, v);
  unsafeSwap(v, i, j);
}
template <MVector MV>
void swap(const MV& v, Int i, Int j, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"swap", where}, site::checkIndexInSwapI, i, v);
  detail::checkIndexAt(detail::CallerLocation{"swap", where}, site::checkIndexInSwapJ, j, v);
  unsafeSwap(v, i, j);
}

// x stored at i; the element that was there. Fails unless 0 <= i < length.
template <MVector MV, class X>
detail::Elem<MV> exchange(const CallStack& chain, const MV& v, Int i, X&& x) {
  detail::checkIndexAt(detail::GivenChain{chain}, site::checkIndexInExchange, i, v);
  return unsafeExchange(v, i, std::forward<X>(x));
}
template <MVector MV, class X>
detail::Elem<MV> exchange(const MV& v, Int i, X&& x, std::source_location where = std::source_location::current()) {
  detail::checkIndexAt(detail::CallerLocation{"exchange", where}, site::checkIndexInExchange, i, v);
  return unsafeExchange(v, i, std::forward<X>(x));
}

}  // namespace Data::Vector::Generic::Mutable
