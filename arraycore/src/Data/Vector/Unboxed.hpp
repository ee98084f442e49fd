#pragma once
// Data.Vector.Unboxed: immutable arrays whose storage is chosen by the element
// type (Data/Vector/Unboxed/Base.hpp): Vector<T> for every T with an Unbox
// implementation.
//
// Every generic immutable operation reaches these arrays through the one
// using-directive below; the module's own operations are those whose
// call-site chain is its own (at, indexM, slice), indexed (whose pair array
// is built column by column), the builders whose element type no argument
// tells, and the text form.
//
// Call-site chains. `at` (!), indexM and slice report fixed chains that end at
// their own entry in this module and hold nothing of their caller; head, last,
// headM, lastM, init and tail report the generic fixed chains.
//
// Folds that need an element raise, on an empty array, the stream layer's
// empty-stream message with one of three fixed two-entry chains
// (errorEmptyFoldl1M, errorEmptyFoldr1M, errorEmptyFoldl1MStrict).
#include <Data/Vector/Unboxed/Base.hpp>
#include <Data/Vector/Unboxed/impl/Core.hpp>
#include <Data/Vector/Unboxed/impl/Access.hpp>
#include <Data/Vector/Unboxed/impl/Construction.hpp>
#include <Data/Vector/Unboxed/impl/Map.hpp>
#include <Data/Vector/Unboxed/impl/Show.hpp>
