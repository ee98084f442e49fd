#pragma once
// Length, slicing, overlap and single elements of foreign-memory mutable arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>

namespace Data::Vector::Storable::Mutable {}  // namespace Data::Vector::Storable::Mutable
