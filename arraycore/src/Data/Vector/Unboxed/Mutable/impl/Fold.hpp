#pragma once
// Traversals and folds of unboxed mutable arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>

namespace Data::Vector::Unboxed::Mutable {}  // namespace Data::Vector::Unboxed::Mutable
