#pragma once
// Updates, accumulations and permutations of primitive arrays: the module's own versions. The others are the generic
// ones, reached through the module's using-directive.
#include <Data/Vector/Primitive/impl/Type.hpp>

namespace Data::Vector::Primitive {}  // namespace Data::Vector::Primitive
