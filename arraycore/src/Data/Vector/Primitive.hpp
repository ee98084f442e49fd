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
// caller: `at` (!), indexM, slice, backpermute and copy report fixed chains
// that end at their own entry here; head, last, headM, lastM, init and tail
// report the generic fixed chains. unsafeCast alone pushes its entry on the
// caller's chain.
//
// The family's files (the same names in every family folder): impl/Module
// (name, call sites, errors, the using-directive), impl/Type (the array and
// its class implementation), impl/Pending (operations not built yet), then
// the topics: Build, Access, Convert, Map, Zip, Filter, Search, Fold, Scan,
// Update, and Instances.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive/Mutable.hpp>
#include <Data/Vector/Primitive/impl/Module.hpp>
#include <Data/Vector/Primitive/impl/Type.hpp>
#include <Data/Vector/Primitive/impl/Pending.hpp>
#include <Data/Vector/Primitive/impl/Build.hpp>
#include <Data/Vector/Primitive/impl/Access.hpp>
#include <Data/Vector/Primitive/impl/Convert.hpp>
#include <Data/Vector/Primitive/impl/Map.hpp>
#include <Data/Vector/Primitive/impl/Zip.hpp>
#include <Data/Vector/Primitive/impl/Filter.hpp>
#include <Data/Vector/Primitive/impl/Search.hpp>
#include <Data/Vector/Primitive/impl/Fold.hpp>
#include <Data/Vector/Primitive/impl/Scan.hpp>
#include <Data/Vector/Primitive/impl/Update.hpp>
#include <Data/Vector/Primitive/impl/Instances.hpp>
