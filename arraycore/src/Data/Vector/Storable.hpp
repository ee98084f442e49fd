#pragma once
// Immutable foreign-memory arrays: elements in pinned, aligned memory, laid
// out by the element-layout class (Foreign::Storable), whose address can be
// handed to code that works on raw addresses.
//
// Every generic immutable operation reaches these arrays through the
// module's using-directive (qualified lookup finds a version of this module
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
//
// The family's files (the same names in every family folder): impl/Module
// (name, call sites, errors, the using-directive), impl/Type (the array and
// its class implementation), impl/Pending (operations not built yet), then
// the topics: Build, Access, Convert, Map, Zip, Filter, Search, Fold, Scan,
// Update, and Instances.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/Mutable.hpp>
#include <Data/Vector/Storable/impl/Module.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>
#include <Data/Vector/Storable/impl/Pending.hpp>
#include <Data/Vector/Storable/impl/Build.hpp>
#include <Data/Vector/Storable/impl/Access.hpp>
#include <Data/Vector/Storable/impl/Convert.hpp>
#include <Data/Vector/Storable/impl/Map.hpp>
#include <Data/Vector/Storable/impl/Zip.hpp>
#include <Data/Vector/Storable/impl/Filter.hpp>
#include <Data/Vector/Storable/impl/Search.hpp>
#include <Data/Vector/Storable/impl/Fold.hpp>
#include <Data/Vector/Storable/impl/Scan.hpp>
#include <Data/Vector/Storable/impl/Update.hpp>
#include <Data/Vector/Storable/impl/Instances.hpp>
