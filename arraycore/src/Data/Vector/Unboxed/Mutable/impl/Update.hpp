#pragma once
// Fills, copies, moves and permutations of unboxed mutable arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>

namespace Data::Vector::Unboxed::Mutable {}  // namespace Data::Vector::Unboxed::Mutable
