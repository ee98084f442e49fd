#pragma once
// The standard instances of foreign-memory mutable arrays: full evaluation,
// which reads no element (the elements are raw memory).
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
