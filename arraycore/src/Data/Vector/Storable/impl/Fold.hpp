#pragma once
// Folds of foreign-memory arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Storable/impl/Type.hpp>

namespace Data::Vector::Storable {}  // namespace Data::Vector::Storable
