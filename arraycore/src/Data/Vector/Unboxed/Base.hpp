#pragma once
// Data.Vector.Unboxed.Base: the unboxed array families Vector<T> and
// MVector<T>, whose storage is chosen by the element type, and the element
// class Unbox<T>, which names the two class implementations every unboxed
// operation goes through.
//
// Representations, each chosen by the element type's traits:
//   scalars (the machine integers, float, double, char32_t)
//           the primitive array of T (offset, length, byte array); held()
//           is that array, and the array is made from one;
//   Unit    the length alone;
//   pairs and tuples of three to six components
//           the length and one unboxed array per component (column<K>()),
//           each in its own representation; arrays of equal length combine
//           into a tuple array without a copy;
//   another type's arrays (StoredAs<T>)
//           bool as bytes (any non-zero byte reads true); All and Any as
//           bool; the thirteen single-value wrappers as the type they hold;
//           Complex and Arg as pairs; UnboxViaPrim as a primitive array; As
//           (and a client type adopting it) as the arrays of its
//           representation type. held() is that array.
#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Data/Vector/Unboxed/Base/impl/Scalar.hpp>
#include <Data/Vector/Unboxed/Base/impl/Unit.hpp>
#include <Data/Vector/Unboxed/Base/impl/Columns.hpp>
#include <Data/Vector/Unboxed/Base/impl/Held.hpp>
#include <Data/Vector/Unboxed/Base/impl/Truth.hpp>
#include <Data/Vector/Unboxed/Base/impl/Wrappers.hpp>
#include <Data/Vector/Unboxed/Base/impl/Via.hpp>
#include <Data/Vector/Unboxed/Base/impl/Instances.hpp>
