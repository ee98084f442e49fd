#pragma once
// Zips and unzips of unboxed mutable arrays: views in constant time. A tuple
// array is its length and one array per component, so zipping cuts the
// arguments to the shortest length and wraps them, and unzipping hands the
// columns back; nothing is copied or allocated, and a write through either
// side is seen through the other.
#include <algorithm>
#include <tuple>
#include <utility>

#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Unboxed::Mutable {

namespace detail {
// The tuple array over the first n elements of each argument, n the
// smallest length (read left to right), or 0 beside a unit array of negative
// length (grown past the largest Int): it has no elements, and a negative
// length would pass the unsigned index check over the other columns.
template <class E, class... Cs>
MVector<E> zipColumns(const MVector<Cs>&... vs) {
  Int n = Platform::maxInt;
  ((n = std::min(n, MI<Cs>::basicLength(vs))), ...);
  n = std::max(n, Int{0});
  return MVector<E>{n, MI<Cs>::basicUnsafeSlice(0, n, vs)...};
}
template <class T, std::size_t... K>
auto columnsOf(const MVector<T>& v, std::index_sequence<K...>) {
  return std::tuple{v.template column<K>()...};
}
}  // namespace detail

// The pairs of as and bs, cut to the shorter length. O(1), no copy.
template <class A, class B>
MVector<std::pair<A, B>> zip(const MVector<A>& as, const MVector<B>& bs) {
  return detail::zipColumns<std::pair<A, B>>(as, bs);
}
// The triples (and up to 6-tuples) of the arguments, cut to the shortest
// length. O(1), no copy.
template <class A, class B, class C>
MVector<std::tuple<A, B, C>> zip3(const MVector<A>& as, const MVector<B>& bs, const MVector<C>& cs) {
  return detail::zipColumns<std::tuple<A, B, C>>(as, bs, cs);
}
template <class A, class B, class C, class D>
MVector<std::tuple<A, B, C, D>> zip4(const MVector<A>& as, const MVector<B>& bs, const MVector<C>& cs,
                                     const MVector<D>& ds) {
  return detail::zipColumns<std::tuple<A, B, C, D>>(as, bs, cs, ds);
}
template <class A, class B, class C, class D, class E>
MVector<std::tuple<A, B, C, D, E>> zip5(const MVector<A>& as, const MVector<B>& bs, const MVector<C>& cs,
                                        const MVector<D>& ds, const MVector<E>& es) {
  return detail::zipColumns<std::tuple<A, B, C, D, E>>(as, bs, cs, ds, es);
}
template <class A, class B, class C, class D, class E, class F>
MVector<std::tuple<A, B, C, D, E, F>> zip6(const MVector<A>& as, const MVector<B>& bs, const MVector<C>& cs,
                                           const MVector<D>& ds, const MVector<E>& es, const MVector<F>& fs) {
  return detail::zipColumns<std::tuple<A, B, C, D, E, F>>(as, bs, cs, ds, es, fs);
}

// The two columns of a pair array, sharing its storage. O(1), no copy.
template <class A, class B>
std::pair<MVector<A>, MVector<B>> unzip(const MVector<std::pair<A, B>>& v) {
  return {v.template column<0>(), v.template column<1>()};
}
// The columns of a tuple array, in component order, sharing its storage.
// O(1), no copy.
template <class A, class B, class C>
std::tuple<MVector<A>, MVector<B>, MVector<C>> unzip3(const MVector<std::tuple<A, B, C>>& v) {
  return detail::columnsOf(v, std::make_index_sequence<3>{});
}
template <class A, class B, class C, class D>
std::tuple<MVector<A>, MVector<B>, MVector<C>, MVector<D>> unzip4(const MVector<std::tuple<A, B, C, D>>& v) {
  return detail::columnsOf(v, std::make_index_sequence<4>{});
}
template <class A, class B, class C, class D, class E>
std::tuple<MVector<A>, MVector<B>, MVector<C>, MVector<D>, MVector<E>> unzip5(
    const MVector<std::tuple<A, B, C, D, E>>& v) {
  return detail::columnsOf(v, std::make_index_sequence<5>{});
}
template <class A, class B, class C, class D, class E, class F>
std::tuple<MVector<A>, MVector<B>, MVector<C>, MVector<D>, MVector<E>, MVector<F>> unzip6(
    const MVector<std::tuple<A, B, C, D, E, F>>& v) {
  return detail::columnsOf(v, std::make_index_sequence<6>{});
}

}  // namespace Data::Vector::Unboxed::Mutable
