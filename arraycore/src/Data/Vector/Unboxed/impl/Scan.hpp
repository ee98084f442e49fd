#pragma once
// Scans of unboxed arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Unboxed/impl/Type.hpp>

namespace Data::Vector::Unboxed {}  // namespace Data::Vector::Unboxed
