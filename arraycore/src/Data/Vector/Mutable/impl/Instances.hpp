#pragma once
// The standard instances of boxed mutable arrays: none. The module has no
// equality, ordering, text form, full evaluation or reflection of its own.
#include <Data/Vector/Mutable/impl/Type.hpp>

namespace Data::Vector::Mutable {}  // namespace Data::Vector::Mutable
