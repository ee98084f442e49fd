#pragma once
// Data.Vector.Unboxed: immutable arrays whose storage is chosen by the element
// type (Data/Vector/Unboxed/Base.hpp): Vector<T> for every T with an Unbox
// implementation.
//
// Every generic immutable operation reaches these arrays through the
// module's using-directive; the module's own operations are those whose
// call-site chain is its own (at, indexM, slice, backpermute, copy), the
// zips and unzips (constant time: a tuple array is its columns), indexed
// (whose pair array is built column by column), the builders whose element
// type no argument tells, freezing, combining, and the instances.
//
// Call-site chains. `at` (!), indexM, slice, backpermute and copy report fixed
// chains that end at their own entry in this module and hold nothing of their
// caller; head, last, headM, lastM, init, tail, the checked updates and
// accumulations, constructN and constructrN report the generic fixed chains.
//
// Folds that need an element raise, on an empty array, the stream layer's
// empty-stream message with one of three fixed two-entry chains
// (errorEmptyFoldl1M, errorEmptyFoldr1M, errorEmptyFoldl1MStrict).
//
// The family's files (the same names in every family folder): impl/Module
// (name, call sites, errors, the using-directive), impl/Type (the array and
// its class implementation), impl/Pending (operations not built yet), then
// the topics: Build, Access, Convert, Map, Zip, Filter, Search, Fold, Scan,
// Update, and Instances.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed/Mutable.hpp>
#include <Data/Vector/Unboxed/impl/Module.hpp>
#include <Data/Vector/Unboxed/impl/Type.hpp>
#include <Data/Vector/Unboxed/impl/Pending.hpp>
#include <Data/Vector/Unboxed/impl/Build.hpp>
#include <Data/Vector/Unboxed/impl/Access.hpp>
#include <Data/Vector/Unboxed/impl/Convert.hpp>
#include <Data/Vector/Unboxed/impl/Map.hpp>
#include <Data/Vector/Unboxed/impl/Zip.hpp>
#include <Data/Vector/Unboxed/impl/Filter.hpp>
#include <Data/Vector/Unboxed/impl/Search.hpp>
#include <Data/Vector/Unboxed/impl/Fold.hpp>
#include <Data/Vector/Unboxed/impl/Scan.hpp>
#include <Data/Vector/Unboxed/impl/Update.hpp>
#include <Data/Vector/Unboxed/impl/Instances.hpp>
