#pragma once
// Operations on one mutable array, written once against MVectorImpl<MV>, and
// the materialisers that run a bundle into a fresh mutable array.
//
// Mutable operations are plain calls: the state-threading contexts are direct
// C++ calls, so there is no context argument and no state token. The array's
// class implementation is MVectorImpl<MV>, found from the array's type.
//
// Checked operations that take their caller's call-site chain come in two
// overloads: one with an explicit `const CallStack&` first, and one that takes
// the caller's std::source_location as a defaulted last argument and turns it
// into a one-entry chain only when the check fails. A frozen chain is passed
// on unchanged.
//
// The module's parts, in impl/:
//   Materialise  bundles into fresh arrays, from the front and from the back
//   Access       length, slices and single elements
//   Alloc        allocation, growth, fills, copies and moves
//   Stream       streams out of and into an array; in-place transformation
//   Reorder      reverse, in-place partition, next permutation
//   Partition    a bundle split into two fresh arrays
//   Fold         traversals and folds
//   Accum        updates and accumulation from a bundle of index-value pairs
#include <Data/Vector/Generic/Mutable/impl/Common.hpp>
#include <Data/Vector/Generic/Mutable/impl/Materialise.hpp>
#include <Data/Vector/Generic/Mutable/impl/Access.hpp>
#include <Data/Vector/Generic/Mutable/impl/Reorder.hpp>
#include <Data/Vector/Generic/Mutable/impl/Partition.hpp>
#include <Data/Vector/Generic/Mutable/impl/Alloc.hpp>
#include <Data/Vector/Generic/Mutable/impl/Stream.hpp>
#include <Data/Vector/Generic/Mutable/impl/Fold.hpp>
#include <Data/Vector/Generic/Mutable/impl/Accum.hpp>
