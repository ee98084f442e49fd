#pragma once
// Traversals and folds of boxed mutable arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {}  // namespace Data::Vector::Mutable
