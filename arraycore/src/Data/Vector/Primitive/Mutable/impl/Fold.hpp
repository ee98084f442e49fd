#pragma once
// Traversals and folds of primitive mutable arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>

namespace Data::Vector::Primitive::Mutable {}  // namespace Data::Vector::Primitive::Mutable
