#pragma once
// The standard instances of primitive mutable arrays: full evaluation. The
// elements are computed values, so evaluating the array value evaluates
// everything, and the element function liftRnf is given is not needed.
#include <Data/Vector/Primitive/Mutable/impl/Type.hpp>
#include <Platform/Context.hpp>
#include <Platform/NFData.hpp>

namespace Data::Vector::Primitive::Mutable {

template <class R, class T>
Platform::Unit liftRnf(const R&, const MVector<T>&) noexcept {
  return {};
}

}  // namespace Data::Vector::Primitive::Mutable

template <class T>
struct Platform::NFData<Data::Vector::Primitive::Mutable::MVector<T>> {
  static Platform::Unit rnf(const Data::Vector::Primitive::Mutable::MVector<T>&) noexcept { return {}; }
};
