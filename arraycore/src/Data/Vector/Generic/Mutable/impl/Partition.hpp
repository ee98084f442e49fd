#pragma once
// A pure bundle split into two fresh mutable arrays by a caller's function.
// Known size (Exact n / Max n): the storage is allocated once and never grows
// (one buffer of n shared by both parts for the predicate forms, the rejected
// part filled from the back; two buffers of n for partitionWithBundle).
// Unknown: each part starts empty and grows on its own by append growth.
// f is called once per element, in order of arrival, and each element is
// stored before the next step. The results are slices, never copies.
#include <Data/Vector/Generic/Mutable/impl/Materialise.hpp>
#include <Data/Vector/Generic/Mutable/impl/Reorder.hpp>

namespace Data::Vector::Generic::Mutable {

namespace detail {

template <class B>
void requirePure() {
  static_assert(std::is_same_v<typename B::Context, Platform::Id>, "the bundle partitions take a pure bundle");
}

// Both parts in one buffer of n: accepted from the front, rejected from the
// back (most recent first). Gives the two parts, slices of the buffer, the
// rejected one turned back into order of arrival when keepArrival.
// Checked: whether the bundle may bring more than n elements (a hint that
// lies); the stream of an array brings exactly its length, and its loop
// then carries no overfill test.
template <class MV, bool Checked = true, class F, class B>
std::pair<MV, MV> partitionKnown(const F& f, const B& b, Int n, bool keepArrival) {
  using MI = MVectorImpl<MV>;
  MV buf = MI::basicUnsafeNew(n);
  Int i = 0;
  Int j = n;
  drive(b.sElems, [&](auto&& x) {
    const bool accepted = static_cast<bool>(Platform::call(f, x));
    if (Checked && i >= j) [[unlikely]]
      failOverfilled(keepArrival ? "partitionBundle" : "unstablePartitionBundle", site::internalErrorInPartition, n);
    if (accepted) {
      put(buf, i, std::forward<decltype(x)>(x));
      ++i;
    } else {
      --j;
      put(buf, j, std::forward<decltype(x)>(x));
    }
  });
  MV rejected = MI::basicUnsafeSlice(j, n - j, buf);
  if (keepArrival) reverse(rejected);
  return {MI::basicUnsafeSlice(0, i, std::move(buf)), std::move(rejected)};
}

// Two buffers that start empty and grow by append growth, each on its own.
template <class MV1, class MV2, class B, class Route>
std::pair<MV1, MV2> partitionUnknown(const B& b, Route route) {
  MV1 b1 = MVectorImpl<MV1>::basicUnsafeNew(0);
  MV2 b2 = MVectorImpl<MV2>::basicUnsafeNew(0);
  Int k1 = 0;
  Int k2 = 0;
  drive(b.sElems, [&](auto&& x) {
    route(std::forward<decltype(x)>(x), [&](auto&& y) { b1 = unsafeAppend1(std::move(b1), k1++, std::forward<decltype(y)>(y)); },
          [&](auto&& z) { b2 = unsafeAppend1(std::move(b2), k2++, std::forward<decltype(z)>(z)); });
  });
  return {MVectorImpl<MV1>::basicUnsafeSlice(0, k1, b1), MVectorImpl<MV2>::basicUnsafeSlice(0, k2, b2)};
}

// Sends x to the first part when f holds for it, else to the second.
template <class F>
struct ByPredicate {
  const F& f;
  template <class X, class First, class Second>
  void operator()(X&& x, First&& first, Second&& second) const {
    if (static_cast<bool>(Platform::call(f, x)))
      first(std::forward<X>(x));
    else
      second(std::forward<X>(x));
  }
};

template <class MV, class F, class B>
std::pair<MV, MV> partitionBy(const F& f, const B& b, bool keepArrival) {
  requirePure<B>();
  const auto hint = b.sSize();
  if (!hint.isUnknown()) return partitionKnown<MV>(f, b, hint.bound().get(), keepArrival);
  return partitionUnknown<MV, MV>(b, ByPredicate<F>{f});
}

}  // namespace detail

// (the elements for which f holds, the others): the first part in order of
// arrival; the second in order of arrival for an Unknown hint and reversed for
// a known one (it is filled from the back of the shared buffer).
template <MVector MV, class F, ABundle B>
std::pair<MV, MV> unstablePartitionBundle(F f, const B& b) {
  return detail::partitionBy<MV>(f, b, false);
}

// (the elements for which f holds, the others), both in order of arrival. A
// known hint reverses the back-filled second part in place afterwards
// (floor(m/2) swaps for m elements).
template <MVector MV, class F, ABundle B>
std::pair<MV, MV> partitionBundle(F f, const B& b) {
  return detail::partitionBy<MV>(f, b, true);
}

// partitionBundle and unstablePartitionBundle (keepArrival false) over the
// stream of an array of n elements, which brings exactly n: one buffer of n.
template <MVector MV, class F, ABundle B>
std::pair<MV, MV> partitionArrayBundle(F f, const B& b, Int n, bool keepArrival) {
  detail::requirePure<B>();
  return detail::partitionKnown<MV, false>(f, b, n, keepArrival);
}

// (the y of every Left y, the z of every Right z) that f gives for the
// elements, both in order of arrival; the two parts may differ in element type.
// f answers a Platform::Either; the value inside is stored as it is. Known
// hint: two buffers of n, the first made first.
template <MVector MV1, MVector MV2, class F, ABundle B>
std::pair<MV1, MV2> partitionWithBundle(F f, const B& b) {
  detail::requirePure<B>();
  auto route = [&f](auto&& x, auto&& first, auto&& second) {
    auto e = Platform::call(f, x);
    if (e.isLeft())
      first(e.fromLeft());
    else
      second(std::move(e.fromRight()));
  };
  const auto hint = b.sSize();
  if (hint.isUnknown()) return detail::partitionUnknown<MV1, MV2>(b, route);
  const Int n = hint.bound().get();
  MV1 b1 = MVectorImpl<MV1>::basicUnsafeNew(n);
  MV2 b2 = MVectorImpl<MV2>::basicUnsafeNew(n);
  Int k1 = 0;
  Int k2 = 0;
  detail::drive(b.sElems, [&](auto&& x) {
    route(std::forward<decltype(x)>(x),
          [&](auto&& y) {
            if (k1 + k2 >= n) [[unlikely]]
              detail::failOverfilled("partitionWithBundle", site::internalErrorInPartition, n);
            detail::put(b1, k1++, std::forward<decltype(y)>(y));
          },
          [&](auto&& z) {
            if (k1 + k2 >= n) [[unlikely]]
              detail::failOverfilled("partitionWithBundle", site::internalErrorInPartition, n);
            detail::put(b2, k2++, std::forward<decltype(z)>(z));
          });
  });
  return {MVectorImpl<MV1>::basicUnsafeSlice(0, k1, b1), MVectorImpl<MV2>::basicUnsafeSlice(0, k2, b2)};
}

}  // namespace Data::Vector::Generic::Mutable
