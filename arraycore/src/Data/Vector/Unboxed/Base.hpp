#pragma once
// Data.Vector.Unboxed.Base: the unboxed array families Vector<T> and
// MVector<T>, whose storage is chosen by the element type, and the element
// class Unbox<T>, which names the two class implementations every unboxed
// operation goes through.
//
// Representations:
//   scalars (the machine integers, float, double, char32_t)
//           the primitive array of T (offset, length, byte array); held()
//           is that array, and the array is made from one;
//   Unit    the length alone;
//   pairs   the length and one unboxed array per component (column<0>(),
//           column<1>()), each in its own representation; arrays of equal
//           length combine into a pair array without a copy.
// Tuples take the pairs' column scheme (detail::ColumnArray and its two class
// implementations work for any number of components); a wrapper type keeps
// the array of the type it wraps (detail::WrappedVectorImpl forwards every
// slot to it).
#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Data/Vector/Unboxed/Base/impl/Scalar.hpp>
#include <Data/Vector/Unboxed/Base/impl/Unit.hpp>
#include <Data/Vector/Unboxed/Base/impl/Columns.hpp>
