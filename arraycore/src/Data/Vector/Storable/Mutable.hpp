#pragma once
// Data.Vector.Storable.Mutable: mutable foreign-memory arrays, a length and a
// foreign pointer into pinned, aligned memory whose address can be handed to
// code that works on raw addresses. There is no offset: a slice is a new
// array value with the address moved and the same owner.
//
// A caller's memory wrapped as an array keeps the owner its maker gave it,
// release action included; the family never adds, runs or removes one.
//
// Generic mutable operations reach this family through the module's
// using-directive (qualified lookup finds this module's own version first).
//
// The module's files (the same names in every family's Mutable folder):
// impl/Module (name, call sites, errors, the using-directive), impl/Type (the
// array and its class implementation), impl/Pending (operations not built
// yet), then the topics: Build, Access, Update, Fold, Convert, and Instances.
#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Storable/Mutable/impl/Module.hpp>
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Data/Vector/Storable/Mutable/impl/Pending.hpp>
#include <Data/Vector/Storable/Mutable/impl/Build.hpp>
#include <Data/Vector/Storable/Mutable/impl/Access.hpp>
#include <Data/Vector/Storable/Mutable/impl/Update.hpp>
#include <Data/Vector/Storable/Mutable/impl/Fold.hpp>
#include <Data/Vector/Storable/Mutable/impl/Convert.hpp>
#include <Data/Vector/Storable/Mutable/impl/Instances.hpp>
