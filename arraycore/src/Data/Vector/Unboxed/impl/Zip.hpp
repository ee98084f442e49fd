#pragma once
// Zips into tuple arrays and unzips out of them, in constant time: a tuple
// array is one array per component beside the common length, so a zip cuts
// every input to the shortest length and puts the cut arrays side by side,
// and an unzip hands back the columns as stored. No element is read, copied
// or written. The zips with a function are the generic ones.
#include <cstddef>
#include <tuple>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {

namespace detail {

// The array of tuples of the inputs' elements: every input cut to the
// shortest length (measured in argument order), also when already that long.
// A unit array takes a negative length; beside one, the zip ends at 0, as
// the element-wise zips do, and no column is cut to a length it cannot have.
template <class E, class... T>
Vector<E> zipColumns(const Vector<T>&... vs) {
  const Int n = Generic::detail::clampCount(Generic::detail::shortestLength(vs...));
  return Vector<E>{n, Generic::Base::VectorImpl<Vector<T>>::basicUnsafeSlice(0, n, vs)...};
}

// The columns of v, in component order, as stored.
template <class Out, class V, std::size_t... K>
Out columnsOf(const V& v, std::index_sequence<K...>) {
  return Out{v.template column<K>()...};
}
template <class... T>
std::tuple<Vector<T>...> unzipColumns(const Vector<std::tuple<T...>>& v) {
  return columnsOf<std::tuple<Vector<T>...>>(v, std::index_sequence_for<T...>{});
}

}  // namespace detail

template <class A, class B>
Vector<std::pair<A, B>> zip(const Vector<A>& a, const Vector<B>& b) {
  return detail::zipColumns<std::pair<A, B>>(a, b);
}
template <class A, class B, class C>
  requires Unboxable<std::tuple<A, B, C>>
Vector<std::tuple<A, B, C>> zip3(const Vector<A>& a, const Vector<B>& b, const Vector<C>& c) {
  return detail::zipColumns<std::tuple<A, B, C>>(a, b, c);
}
template <class A, class B, class C, class D>
  requires Unboxable<std::tuple<A, B, C, D>>
Vector<std::tuple<A, B, C, D>> zip4(const Vector<A>& a, const Vector<B>& b, const Vector<C>& c, const Vector<D>& d) {
  return detail::zipColumns<std::tuple<A, B, C, D>>(a, b, c, d);
}
template <class A, class B, class C, class D, class E>
  requires Unboxable<std::tuple<A, B, C, D, E>>
Vector<std::tuple<A, B, C, D, E>> zip5(const Vector<A>& a, const Vector<B>& b, const Vector<C>& c, const Vector<D>& d,
                                       const Vector<E>& e) {
  return detail::zipColumns<std::tuple<A, B, C, D, E>>(a, b, c, d, e);
}
template <class A, class B, class C, class D, class E, class F>
  requires Unboxable<std::tuple<A, B, C, D, E, F>>
Vector<std::tuple<A, B, C, D, E, F>> zip6(const Vector<A>& a, const Vector<B>& b, const Vector<C>& c,
                                          const Vector<D>& d, const Vector<E>& e, const Vector<F>& f) {
  return detail::zipColumns<std::tuple<A, B, C, D, E, F>>(a, b, c, d, e, f);
}

template <class A, class B>
std::pair<Vector<A>, Vector<B>> unzip(const Vector<std::pair<A, B>>& v) {
  return detail::columnsOf<std::pair<Vector<A>, Vector<B>>>(v, std::make_index_sequence<2>{});
}
template <class A, class B, class C>
  requires Unboxable<std::tuple<A, B, C>>
auto unzip3(const Vector<std::tuple<A, B, C>>& v) {
  return detail::unzipColumns(v);
}
template <class A, class B, class C, class D>
  requires Unboxable<std::tuple<A, B, C, D>>
auto unzip4(const Vector<std::tuple<A, B, C, D>>& v) {
  return detail::unzipColumns(v);
}
template <class A, class B, class C, class D, class E>
  requires Unboxable<std::tuple<A, B, C, D, E>>
auto unzip5(const Vector<std::tuple<A, B, C, D, E>>& v) {
  return detail::unzipColumns(v);
}
template <class A, class B, class C, class D, class E, class F>
  requires Unboxable<std::tuple<A, B, C, D, E, F>>
auto unzip6(const Vector<std::tuple<A, B, C, D, E, F>>& v) {
  return detail::unzipColumns(v);
}

}  // namespace Data::Vector::Unboxed
