#pragma once
// Searches of unboxed arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {}  // namespace Data::Vector::Unboxed
