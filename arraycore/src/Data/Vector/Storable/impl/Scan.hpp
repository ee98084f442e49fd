#pragma once
// Scans of foreign-memory arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {

// The strict postscans compute z after the allocation, also for an empty
// source, so a refused allocation is reported before a failing z.
using Generic::detail::lateStart::postscanlPrime;
using Generic::detail::lateStart::postscanrPrime;

}  // namespace Data::Vector::Storable
