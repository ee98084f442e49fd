#pragma once
// Immutable foreign-memory arrays: elements in pinned, aligned memory, laid
// out by the element-layout class (Foreign::Storable), whose address can be
// handed to code that works on raw addresses.
//
// Every generic immutable operation reaches these arrays through the one
// using-directive below (qualified lookup finds a version of this module
// first). Results of maps, folds and the like are built as the generic
// operations build them, through the family's class implementations: one
// pinned block per new array, allocated with the family's allocation rule and
// its errors (Data/Vector/Storable/Mutable.hpp).
//
// Folds that need an element raise, on an empty array, the stream layer's
// empty-stream message with a fixed two-entry chain: foldl1 with "error"
// (src/Data/Stream/Monadic 947:27-32) over "foldl1M"
// (src/Data/Vector/Fusion/Bundle/Monadic 566:13-22); foldr1 with "error"
// (1036:27-32) over "foldr1M" (622:13-22); foldl1Prime, foldr1Prime and the
// extrema with "error" (995:27-32) over "foldl1M'" (597:14-24).
#include <initializer_list>
#include <ranges>
#include <utility>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/Internal.hpp>
#include <Data/Vector/Storable/Mutable.hpp>
#include <Data/Vector/Storable/impl/Interop.hpp>
#include <Data/Vector/Storable/impl/Vector.hpp>
#include <Foreign/Storable.hpp>

namespace Data::Vector::Storable {

// Every generic immutable operation, on foreign-memory arrays.
using namespace Data::Vector::Generic;

// The allocation errors, as the growth of a build of unknown size raises them
// (the same texts and chains as every other allocation).
using Data::Vector::Storable::Mutable::errorLengthTooLarge;
using Data::Vector::Storable::Mutable::errorNegativeLength;

// The empty-array errors of the folds that need an element.
[[noreturn]] inline void errorEmptyFoldl1() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1M); }
[[noreturn]] inline void errorEmptyFoldr1() { Generic::emptyFoldError(Generic::EmptyFold::Foldr1M); }
[[noreturn]] inline void errorEmptyFoldl1Strict() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1MPrime); }

// Builds whose result type no argument tells: the family fixed here.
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
