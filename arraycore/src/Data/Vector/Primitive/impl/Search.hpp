#pragma once
// Searches of primitive arrays: the module has none of its
// own; all are the generic ones, reached through its using-directive.
#include <Data/Vector/Primitive/impl/Type.hpp>

namespace Data::Vector::Primitive {}  // namespace Data::Vector::Primitive
