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
//   Unit    the length alone.
// Element types that store several values (pairs, tuples) keep one unboxed
// array per component beside the length, so zipping arrays of equal length
// is a view over the same columns; a wrapper type keeps the array of the type
// it wraps (detail::WrappedVectorImpl forwards every slot to it).
#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Data/Vector/Unboxed/Base/impl/Scalar.hpp>
#include <Data/Vector/Unboxed/Base/impl/Unit.hpp>
