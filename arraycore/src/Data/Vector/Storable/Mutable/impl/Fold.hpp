#pragma once
// Traversals and folds of foreign-memory mutable arrays: the module has none
// of its own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>

namespace Data::Vector::Storable::Mutable {}  // namespace Data::Vector::Storable::Mutable
