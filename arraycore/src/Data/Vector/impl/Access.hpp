#pragma once
// Length, indexing and slicing of boxed arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {}  // namespace Data::Vector
