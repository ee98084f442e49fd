#pragma once
// Boxed arrays: Data::Vector::Vector<T>, a window (offset, length) onto a
// block of deferred element handles (Platform::Lazy<T>) shared by an array
// and its slices, and its mutable twin Data::Vector::Mutable::MVector<T>.
//
// Elements are stored unevaluated: maps, generate and the accumulations store
// deferred applications that share the one copy of the user's function and
// run at most once, when the element is first used; an error of an element is
// raised each time that element is used, never when it is stored, copied or
// counted. An evaluated small trivially copyable element lives inside its
// handle, so such an array costs one handle per element and no further
// allocation. Slots that nothing has written hold the uninitialised element.
//
// The operations check with fixed call-site chains (none takes its caller's
// chain). The generic operations reach this family through the
// using-directive at the end: qualified lookup finds this module's own
// version first, where its behaviour or chain differs, and the generic one
// otherwise. (This module is the parent namespace of the others, so its
// using-directive comes after its own declarations, not in impl/Module.)
//
// The family's files (the same names in every family folder): impl/Module
// (name, call sites, errors), impl/Type (the array and its class
// implementation), impl/Pending (operations not built yet), then the topics:
// Build, Access, Convert, Map, Zip, Filter, Search, Fold, Scan, Update, and
// Instances; this family's own last topic, impl/Sequence, is the array as a
// context (Context).
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Mutable.hpp>
#include <Data/Vector/impl/Module.hpp>
#include <Data/Vector/impl/Type.hpp>
#include <Data/Vector/impl/Pending.hpp>
#include <Data/Vector/impl/Build.hpp>
#include <Data/Vector/impl/Access.hpp>
#include <Data/Vector/impl/Convert.hpp>
#include <Data/Vector/impl/Map.hpp>
#include <Data/Vector/impl/Zip.hpp>
#include <Data/Vector/impl/Filter.hpp>
#include <Data/Vector/impl/Search.hpp>
#include <Data/Vector/impl/Fold.hpp>
#include <Data/Vector/impl/Scan.hpp>
#include <Data/Vector/impl/Update.hpp>
#include <Data/Vector/impl/Instances.hpp>
#include <Data/Vector/impl/Sequence.hpp>

namespace Data::Vector {

// Every generic operation, for the operations this module does not define
// itself.
using namespace Data::Vector::Generic;

}  // namespace Data::Vector
