#pragma once
// The builders whose element type no argument tells: the generic ones with
// this family fixed (Unboxed::fromList<Int>({1, 2, 3})).
#include <initializer_list>
#include <ranges>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {

// The array of no elements.
template <class T>
Vector<T> empty() { return Generic::empty<Vector<T>>(); }
// [x].
template <class T>
Vector<T> singleton(const T& x) { return Generic::singleton<Vector<T>>(x); }
// max(n, 0) copies of x: one allocation, one fill.
template <class T>
Vector<T> replicate(Int n, const T& x) { return Generic::replicate<Vector<T>>(n, x); }
// [f 0, ..., f (n-1)]. One allocation.
template <class T, class F>
Vector<T> generate(Int n, F f) { return Generic::generate<Vector<T>>(n, std::move(f)); }
// The elements of the list xs (any input range) in order. Growing.
template <class T, std::ranges::input_range R>
Vector<T> fromList(R&& xs) { return Generic::fromList<Vector<T>>(std::forward<R>(xs)); }
template <class T>
Vector<T> fromList(std::initializer_list<T> xs) { return Generic::fromList<Vector<T>>(xs); }
// The first max(n, 0) elements of xs at most. One allocation of max(n, 0).
template <class T, std::ranges::input_range R>
Vector<T> fromListN(Int n, R&& xs) { return Generic::fromListN<Vector<T>>(n, std::forward<R>(xs)); }

}  // namespace Data::Vector::Unboxed
