#pragma once
// Data.Vector.Primitive: immutable arrays of primitive elements (any type with
// a Data::Primitive::Prim implementation), stored back to back in a byte
// array. Vector<T> and its twin MVector<T> (Data/Vector/Primitive/Mutable.hpp).
//
// The generic operations apply to these arrays unchanged (one using-directive
// in this namespace); the family's own operations are those whose behaviour
// or call-site chain is its own, and the builders whose element type cannot
// be deduced from an array argument.
//
// Call-site chains. The operations of this module take no chain from their
// caller: `at` (!), indexM, slice and copy report fixed chains that end at
// their own entry here; head, last, headM, lastM, init and tail report the
// generic fixed chains. unsafeCast alone pushes its entry on the caller's
// chain.
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Data/Vector/Primitive/impl/Base.hpp>
#include <Data/Vector/Primitive/impl/Access.hpp>
#include <Data/Vector/Primitive/impl/Construction.hpp>
#include <Data/Vector/Primitive/impl/Convert.hpp>
