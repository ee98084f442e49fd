#pragma once
// The standard instances of foreign-memory mutable arrays. The operators == and <=> live in
// the module's namespace, beside the array types, where lookup by argument finds them; the text form,
// reading, full evaluation and reflection are specialisations of the
// platform's traits (Platform::Show, Platform::Read, Platform::NFData, ...).
// Each is a short forward to the one generic helper (Generic::eq,
// Generic::cmp, Generic::showsPrec, Generic::readPrec, the reflection helpers
// of the generic module).
#include <Data/Vector/Storable/Mutable/impl/Type.hpp>
#include <Platform/Context.hpp>
#include <Platform/NFData.hpp>

namespace Data::Vector::Storable::Mutable {

// Full evaluation with a function for the elements (unused: the elements
// are raw memory and are not read).
template <class F, class T>
Platform::Unit liftRnf(const F&, const MVector<T>&) noexcept {
  return {};
}

}  // namespace Data::Vector::Storable::Mutable

// Full evaluation: the array's fields are values already, and its elements
// are raw memory, which is not read.
template <class T>
struct Platform::NFData<Data::Vector::Storable::Mutable::MVector<T>> {
  static Platform::Unit rnf(const Data::Vector::Storable::Mutable::MVector<T>&) noexcept { return {}; }
};
