#pragma once
// Data.Vector.Mutable: boxed mutable arrays, a window (offset, size) onto a
// block of deferred element handles shared by every array cut from it.
//
// Fresh slots hold the uninitialised element: reading one gives a handle
// whose use raises the one shared error; storing, reading or copying it never
// fails. Elements are stored, copied and returned as handles, never evaluated.
//
// The operations of this module check with fixed call-site chains: none takes
// its caller's chain. Generic mutable operations reach this family through the
// module's using-directive (qualified lookup finds this module's own version
// first).
//
// The module's files (the same names in every family's Mutable folder):
// impl/Module (name, call sites, errors, the using-directive), impl/Type (the
// array and its class implementation), impl/Pending (operations not built
// yet), then the topics: Build, Access, Update, Fold, Convert, and Instances.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Mutable/impl/Module.hpp>
#include <Data/Vector/Mutable/impl/Type.hpp>
#include <Data/Vector/Mutable/impl/Pending.hpp>
#include <Data/Vector/Mutable/impl/Build.hpp>
#include <Data/Vector/Mutable/impl/Access.hpp>
#include <Data/Vector/Mutable/impl/Update.hpp>
#include <Data/Vector/Mutable/impl/Fold.hpp>
#include <Data/Vector/Mutable/impl/Convert.hpp>
#include <Data/Vector/Mutable/impl/Instances.hpp>
