#pragma once
// Searches of boxed arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/impl/Type.hpp>

namespace Data::Vector {}  // namespace Data::Vector
