#pragma once
// Folds of foreign-memory arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {}  // namespace Data::Vector::Storable
