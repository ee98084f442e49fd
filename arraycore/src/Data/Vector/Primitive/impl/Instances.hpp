#pragma once
// The standard instances of primitive arrays. The operators == and <=> live in
// the module's namespace, beside the array types, where lookup by argument finds them; the text form,
// reading, full evaluation and reflection are specialisations of the
// platform's traits (Platform::Show, Platform::Read, Platform::NFData, ...).
// Each is a short forward to the one generic helper (Generic::eq,
// Generic::cmp, Generic::showsPrec, Generic::readPrec, the reflection helpers
// of the generic module).
#include <Data/Vector/Primitive/impl/Type.hpp>

namespace Data::Vector::Primitive {}  // namespace Data::Vector::Primitive
