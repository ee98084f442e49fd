#pragma once
#include <Data/Vector/Generic/Mutable/impl/Partition.hpp>
#include <Data/Vector/Generic/Mutable/impl/Reorder.hpp>
#include <Data/Vector/Generic/impl/Access.hpp>
#include <Data/Vector/Generic/impl/Compare.hpp>
#include <Data/Vector/Generic/impl/Rebind.hpp>
#include <Data/Vector/Generic/impl/Search.hpp>
#include <Data/Vector/Generic/impl/Steps.hpp>
#include <Data/Vector/Generic/impl/Stream.hpp>
#include <Platform/List.hpp>

namespace Data::Vector::Generic {

// ===========================================================================
// Partitions and splitting. The partitions copy every element once into
// fresh storage (the bundle partitions of the mutable layer, frozen in
// place); the splits and the runs are slices of the source. Elements are
// stored as read: only the caller's test evaluates anything.

// The bundle's elements split by p: (those with p x, those without), both in
// stream order. A known hint: one storage of n holds both results, the
// second filled from the back and reversed in place; Unknown: two storages,
// each grown on its own. V is the result type (the bundle's by default).
template <class V = void, class P, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto partition_stream(P p, const B& b) {
  using Out = detail::BundleTarget<V, B>;
  auto [yes, no] = Data::Vector::Generic::Mutable::partitionBundle<MutableOf<Out>>(std::move(p), b);
  return std::pair<Out, Out>{VectorImpl<Out>::basicUnsafeFreeze(std::move(yes)),
                             VectorImpl<Out>::basicUnsafeFreeze(std::move(no))};  // braces: first part first
}

// As partition_stream, except that with a known hint the second result lists
// its elements last first (no reversal).
template <class V = void, class P, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
auto unstablePartition_stream(P p, const B& b) {
  using Out = detail::BundleTarget<V, B>;
  auto [yes, no] = Data::Vector::Generic::Mutable::unstablePartitionBundle<MutableOf<Out>>(std::move(p), b);
  return std::pair<Out, Out>{VectorImpl<Out>::basicUnsafeFreeze(std::move(yes)),
                             VectorImpl<Out>::basicUnsafeFreeze(std::move(no))};  // braces: first part first
}

// (the payloads of the Left results of f, those of the Right ones), both in
// stream order, in arrays of types WL and WR (a Platform::Either answers each
// element). A known hint: two storages of n each.
template <class WL, class WR, class F, Data::Vector::Fusion::Bundle::Monadic::ABundle B>
std::pair<WL, WR> partition_with_stream(F f, const B& b) {
  auto [left, right] = Data::Vector::Generic::Mutable::partitionWithBundle<MutableOf<WL>, MutableOf<WR>>(std::move(f), b);
  return {VectorImpl<WL>::basicUnsafeFreeze(std::move(left)), VectorImpl<WR>::basicUnsafeFreeze(std::move(right))};
}

namespace detail {
// partition_stream and unstablePartition_stream over v's stream, whose length
// is v's own.
template <class P, class V>
std::pair<V, V> partitionArray(P p, const V& v, bool keepArrival) {
  auto [yes, no] = Data::Vector::Generic::Mutable::partitionArrayBundle<MutableOf<V>>(
      std::move(p), stream(v), VectorImpl<V>::basicLength(v), keepArrival);
  return std::pair<V, V>{VectorImpl<V>::basicUnsafeFreeze(std::move(yes)),
                         VectorImpl<V>::basicUnsafeFreeze(std::move(no))};  // braces: first part first
}
}  // namespace detail

// (the elements with p x, those without), both in source order, as two slices
// of one fresh storage of length v.
template <class P, Vector V>
std::pair<V, V> partition(P p, const V& v) {
  return detail::partitionArray(std::move(p), v, true);
}

// As partition, the second part in reverse source order (no reversal pass).
template <class P, Vector V>
std::pair<V, V> unstablePartition(P p, const V& v) {
  return detail::partitionArray(std::move(p), v, false);
}

// (the payloads of f's Left results, those of its Right results), in source
// order; two fresh storages of length v. WL and WR default to v's family at
// the payload types.
template <class WL = void, class WR = void, class F, Vector V>
auto partitionWith(F f, const V& v) {
  using R = detail::ValueOf<Platform::CallResult<const F&, const ElemOf<V>&>>;
  using L = detail::ResultArray<WL, V, detail::ValueOf<decltype(std::declval<const R&>().fromLeft())>>;
  using Rt = detail::ResultArray<WR, V, detail::ValueOf<decltype(std::declval<const R&>().fromRight())>>;
  return partition_with_stream<L, Rt>(std::move(f), stream(v));
}

// The array the recipe builds, partitioned in place: (the elements with p x,
// the others), two slices of it; the order inside each part is the one the
// swaps leave. Allocates nothing beyond the recipe.
template <class P, class V, class Act>
std::pair<V, V> unstablePartition_new(P p, const New::New<V, Act>& r) {
  const MutableOf<V> mv = r.action()();
  const Int i = Data::Vector::Generic::Mutable::unstablePartition(std::move(p), mv);
  const V w = VectorImpl<V>::basicUnsafeFreeze(mv);
  const Int n = VectorImpl<V>::basicLength(w);
  return {VectorImpl<V>::basicUnsafeSlice(0, i, w), VectorImpl<V>::basicUnsafeSlice(i, n - i, w)};
}

namespace detail {
// (the elements before position k, the rest) as slices of v; when no
// position was found, k >= n, (v, a fresh empty array). A unit array of
// negative length has no position to find: the search gives 0 beside it.
template <class V>
std::pair<V, V> splitAtFound(const V& v, Int k, Int n) {
  if (k >= n) return {v, finish<V>(alloc<V>(0), 0)};
  return {VectorImpl<V>::basicUnsafeSlice(0, k, v), VectorImpl<V>::basicUnsafeSlice(k, n - k, v)};
}
template <class P>
struct Not {
  P p;
  template <class X>
  bool operator()(const X& x) const {
    return !static_cast<bool>(Platform::call(p, x));
  }
};
}  // namespace detail

// (the elements before the first x with p x, the rest from it on), slices
// of v; (v, a fresh empty array) when there is none. Nothing after that
// element is tested.
template <class P, Vector V>
std::pair<V, V> break_(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  return detail::splitAtFound(v, detail::firstFrom0(p, v, n), n);
}

// (the elements before the first x without p x, the rest from it on); as
// break_ with the test inverted.
template <class P, Vector V>
std::pair<V, V> span(P p, const V& v) {
  const Int n = VectorImpl<V>::basicLength(v);
  return detail::splitAtFound(v, detail::firstFrom0(detail::Not<P>{std::move(p)}, v, n), n);
}

namespace detail {
// The list of the runs of v: each run is x0 and the elements after it for
// which eq x0 y holds (x0 first), a slice of v. Each run and the rest of the
// list are found when the list is walked that far.
template <class V, class H>
Platform::List<V> runsOf(const H& eq, const V& v) {
  return Platform::List<V>::lazily([eq, v]() -> typename Platform::List<V>::Node {
    const Int n = VectorImpl<V>::basicLength(v);
    if (n == 0) return {};
    Int k = 1;
    if (n > 1) {  // x0 is read for the first comparison, not for a lone element
      const ElemOf<V> x0 = read(v, 0);
      while (k < n && static_cast<bool>(Platform::call(eq.get(), x0, read(v, k)))) ++k;
    }
    // No candidate is left: also for a unit array of negative length, which
    // is one run and has no rest to split off.
    if (k >= n) return Platform::List<V>::makeNode(Lazy<V>::value(v), Platform::List<V>());
    return Platform::List<V>::makeNode(Lazy<V>::value(VectorImpl<V>::basicUnsafeSlice(0, k, v)),
                                       runsOf(eq, VectorImpl<V>::basicUnsafeSlice(k, n - k, v)));
  });
}
}  // namespace detail

// The runs of v in order, each a non-empty slice of v whose elements y after
// its first x0 satisfy eq x0 y; their concatenation is v. A lazy list: each
// run is found when the list is walked to it.
template <class Eq, Vector V>
Platform::List<V> groupBy(Eq eq, const V& v) {
  return detail::runsOf(Platform::Shared<Eq>(std::move(eq)), v);
}

// groupBy with the element type's ==.
template <Vector V>
Platform::List<V> group(const V& v) {
  return groupBy(Platform::equal, v);
}

}  // namespace Data::Vector::Generic
