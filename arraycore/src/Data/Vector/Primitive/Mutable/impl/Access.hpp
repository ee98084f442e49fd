#pragma once
// Length, slicing, overlap and single elements of primitive mutable arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>

namespace Data::Vector::Primitive::Mutable {}  // namespace Data::Vector::Primitive::Mutable
