#pragma once
// Streams out of and into an existing mutable array, from either end, and
// the in-place transformation that joins the two. No element storage is
// allocated; every result is a slice of the array.
//
// A stream out of an array reads each element when it is stepped, so a write
// between two steps is seen by the later ones. A stream written into an array
// must not yield more elements than the array has positions, and an in-place
// transformer must never have yielded more than it has consumed; a fill that
// would pass either end of its array raises an internal error instead.
#include <Data/Vector/Generic/Mutable/impl/Access.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {

// The steps of a stream over v's positions, reading each element as its
// step runs; plain steps, so any plain context runs them.
template <class MV>
struct ForwardRead {
  MV v;
  Int n;
  Data::Stream::Monadic::Step<Elem<MV>, Int> operator()(Int i) const {
    using Out = Data::Stream::Monadic::Step<Elem<MV>, Int>;
    if (i < n) return Out::yield(MVectorImpl<MV>::basicUnsafeRead(v, i), i + 1);
    return Out::done();
  }
};

template <class MV>
struct BackwardRead {
  MV v;
  // The state is one past the position read next.
  Data::Stream::Monadic::Step<Elem<MV>, Int> operator()(Int i) const {
    using Out = Data::Stream::Monadic::Step<Elem<MV>, Int>;
    // Tested before the step back: a unit array's length may be the smallest Int.
    if (i <= 0) return Out::done();
    return Out::yield(MVectorImpl<MV>::basicUnsafeRead(v, i - 1), i - 1);
  }
};

template <class St>
void requirePlainSteps() {
  static_assert(plainContext<typename St::Context>,
                "a mutable array is filled from a stream whose steps are plain calls (Direct or Id)");
}

// fill over the n positions of v (n read once by the caller).
template <class MV, class St>
MV fillFrontFrom(const MV& v, Int n, const St& s) {
  requirePlainSteps<St>();
  Int i = 0;
  drive(s, [&](auto&& x) {
    if (i >= n) [[unlikely]]
      failStreamTooLong("fill", n);
    put(v, i, std::forward<decltype(x)>(x));
    ++i;
  });
  return MVectorImpl<MV>::basicUnsafeSlice(0, i, v);
}

// fillR over the n positions of v (n read once by the caller).
template <class MV, class St>
MV fillBackFrom(const MV& v, Int n, const St& s) {
  requirePlainSteps<St>();
  Int i = n;
  drive(s, [&](auto&& x) {
    if (i <= 0) [[unlikely]]
      failStreamTooLong("fillR", n);
    --i;
    put(v, i, std::forward<decltype(x)>(x));
  });
  return MVectorImpl<MV>::basicUnsafeSlice(i, n - i, v);
}

}  // namespace detail

// v's elements from position 0 up, each read when its step runs. The length
// is read once, now.
template <class C = Platform::Direct, MVector MV>
auto mstream(const MV& v) {
  return Data::Stream::Monadic::makeStream<C>(detail::ForwardRead<MV>{v, MVectorImpl<MV>::basicLength(v)}, Int{0});
}

// v's elements from the last position down, each read when its step runs.
template <class C = Platform::Direct, MVector MV>
auto mstreamR(const MV& v) {
  return Data::Stream::Monadic::makeStream<C>(detail::BackwardRead<MV>{v}, MVectorImpl<MV>::basicLength(v));
}

// s's elements written at 0, 1, 2, ... of v, each right after its step; the
// slice of the positions written. s yields at most length(v) elements.
template <MVector MV, class St>
MV fill(const MV& v, const St& s) {
  return detail::fillFrontFrom(v, MVectorImpl<MV>::basicLength(v), s);
}

// s's elements written at length-1, length-2, ... of v; the slice of the
// positions written, which holds them in the reverse of the order yielded.
template <MVector MV, class St>
MV fillR(const MV& v, const St& s) {
  return detail::fillBackFrom(v, MVectorImpl<MV>::basicLength(v), s);
}

// fill v (t (mstream v)) with the length read once for both: t's output written over v from the front as it is
// produced; the slice of the first k positions for k outputs.
template <class T, MVector MV>
MV transform(T t, const MV& v) {
  const Int n = MVectorImpl<MV>::basicLength(v);
  auto in = Data::Stream::Monadic::makeStream<Platform::Direct>(detail::ForwardRead<MV>{v, n}, Int{0});
  return detail::fillFrontFrom(v, n, t(std::move(in)));
}

// fillR v (t (mstreamR v)) with the length read once for both: v read and
// written from the back; the slice of the last k positions for k outputs,
// in which an order-keeping transformer leaves the elements in v's order.
template <class T, MVector MV>
MV transformR(T t, const MV& v) {
  const Int n = MVectorImpl<MV>::basicLength(v);
  auto in = Data::Stream::Monadic::makeStream<Platform::Direct>(detail::BackwardRead<MV>{v}, n);
  return detail::fillBackFrom(v, n, t(std::move(in)));
}

}  // namespace Data::Vector::Generic::Mutable
