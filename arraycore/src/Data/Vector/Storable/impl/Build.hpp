#pragma once
// Construction of foreign-memory arrays: the builders whose result type no
// argument tells, with this family fixed (Storable::fromList<int>({1, 2})).
// One pinned block per new array, by the family's allocation rule.
#include <initializer_list>
#include <ranges>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {

template <class T>
Vector<T> empty() { return Generic::empty<Vector<T>>(); }
template <class T>
Vector<T> singleton(const T& x) { return Generic::singleton<Vector<T>>(x); }
template <class T>
Vector<T> replicate(Int n, const T& x) { return Generic::replicate<Vector<T>>(n, x); }
template <class T, class F>
Vector<T> generate(Int n, F f) { return Generic::generate<Vector<T>>(n, std::move(f)); }
template <class T, std::ranges::input_range R>
Vector<T> fromList(R&& xs) { return Generic::fromList<Vector<T>>(std::forward<R>(xs)); }
template <class T>
Vector<T> fromList(std::initializer_list<T> xs) { return Generic::fromList<Vector<T>>(xs); }
template <class T, std::ranges::input_range R>
Vector<T> fromListN(Int n, R&& xs) { return Generic::fromListN<Vector<T>>(n, std::forward<R>(xs)); }

}  // namespace Data::Vector::Storable
