#pragma once
// Operations on immutable arrays, written once against the array classes:
// VectorImpl<V> for every array read or built, and the twin's MVectorImpl
// reached through VectorImpl<V>::Mutable. No operation names a family.
//
// How results are built. An operation allocates a fresh mutable array of the
// twin type, writes its elements, cuts the written prefix and freezes it in
// place (no copy):
//   - known size n: one basicUnsafeNew n, writes at 0, 1, ..., n-1;
//   - bounded by n: one basicUnsafeNew n, the result covers what was written
//     and the spare tail stays unused behind it;
//   - growing: basicUnsafeNew 0, and before a write that does not fit,
//     basicUnsafeGrow by max(max(c, vunstream1), end - c): capacities 0, 1, 2,
//     4, 8, ... for one element at a time, grown part not initialised.
// A one-element write goes straight to its index; by the class laws that is
// the write at index 0 of the one-element slice, without a handle per element.
//
// Elements. Reading never evaluates an element. A computed element is handed
// to the target family as its slot type wants it: a deferred application that
// shares the one copy of the user's function for a family whose slots are
// Platform::Lazy, the value at once for the strict families. User functions go
// through the call adapter (Platform::call): a parameter declared as
// Platform::Lazy<T> receives the element or accumulator unevaluated.
//
// Lists. A list argument is any input range, read no further than the
// operation needs. toList gives a lazy view over the array (element i is read
// when reached; nothing is allocated).
//
// Call-site chains. `at` (!), `indexM`, `slice`, `copy` and `backpermute` take
// their caller's chain: one overload takes it explicitly, the other captures
// the caller's std::source_location and makes a one-entry chain of it only on
// failure.
// head, last, headM, lastM, init, tail, constructN and constructrN report the
// fixed chains of the records below. Failures are raised out of line.
//
// Folds that need an element raise, on an empty array, the stream layer's
// empty-stream message with one of three fixed two-entry chains (EmptyFold).
//
// Stack. Deferred left folds and iterated elements declare the cell they
// force first, so long chains force in constant stack. A right fold whose
// function takes its rest as a value is run from the right end in a loop
// (after forcing, left to right, what the nested calls would force first);
// one that takes its rest as Platform::Lazy and forces it recursively uses
// stack per element, like any user function that recurses.
//
// unstreamR given more elements than its Exact/Max hint raises an internal
// error with a fixed chain (site::internalErrorInUnstreamR under Check's
// `error`), never writing past the buffer.
#include <Data/Vector/Generic/impl/Common.hpp>
#include <Data/Vector/Generic/impl/Build.hpp>
#include <Data/Vector/Generic/impl/Stream.hpp>
#include <Data/Vector/Generic/impl/Access.hpp>
#include <Data/Vector/Generic/impl/Construct.hpp>
#include <Data/Vector/Generic/impl/ConstructM.hpp>
#include <Data/Vector/Generic/impl/Append.hpp>
#include <Data/Vector/Generic/impl/Combine.hpp>
#include <Data/Vector/Generic/impl/Map.hpp>
#include <Data/Vector/Generic/impl/Zip.hpp>
#include <Data/Vector/Generic/impl/MapM.hpp>
#include <Data/Vector/Generic/impl/Update.hpp>
#include <Data/Vector/Generic/impl/Fold.hpp>
#include <Data/Vector/Generic/impl/Extremum.hpp>
#include <Data/Vector/Generic/impl/Search.hpp>
#include <Data/Vector/Generic/impl/Filter.hpp>
#include <Data/Vector/Generic/impl/FoldM.hpp>
#include <Data/Vector/Generic/impl/Scan.hpp>
#include <Data/Vector/Generic/impl/Partition.hpp>
#include <Data/Vector/Generic/impl/Compare.hpp>
#include <Data/Vector/Generic/impl/Text.hpp>
