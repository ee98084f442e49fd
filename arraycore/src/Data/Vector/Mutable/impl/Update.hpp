#pragma once
// Fills, copies, moves and permutations of boxed mutable arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {}  // namespace Data::Vector::Mutable
