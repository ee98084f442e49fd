#pragma once
// Data.Vector.Primitive.Mutable: mutable arrays of primitive elements, a
// slice (offset and length, in elements) of one mutable byte array in which
// the elements lie back to back. Every allocation goes through one allocation
// rule (allocate<T>, impl/Module).
//
// Generic mutable operations reach this family through the module's
// using-directive (qualified lookup finds this module's own version first).
//
// The module's files (the same names in every family's Mutable folder):
// impl/Module (name, call sites, errors, the using-directive), impl/Type (the
// array and its class implementation), impl/Pending (operations not built
// yet), then the topics: Build, Access, Update, Fold, Convert, and Instances.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Module.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Pending.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Build.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Access.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Update.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Fold.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Convert.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Instances.hpp>
