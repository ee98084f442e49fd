#pragma once
// Data.Vector.Unboxed.Mutable: mutable arrays whose storage is chosen by the
// element type (Data/Vector/Unboxed/Base.hpp): MVector<T> for every T with an
// Unbox implementation.
//
// Generic mutable operations reach this family through the module's
// using-directive (qualified lookup finds this module's own version first).
//
// The module's files (the same names in every family's Mutable folder):
// impl/Module (name, call sites, errors, the using-directive), impl/Type (the
// array and its class implementation), impl/Pending (operations not built
// yet), then the topics: Build, Access, Update, Fold, Convert, and Instances.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Module.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Pending.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Build.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Access.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Update.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Fold.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Convert.hpp>
#include <Data/Vector/Unboxed/Mutable/impl/Instances.hpp>
