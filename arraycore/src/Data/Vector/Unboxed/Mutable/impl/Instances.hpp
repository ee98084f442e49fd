#pragma once
// The standard instances of unboxed mutable arrays: full evaluation. Every
// representation stores computed values, so evaluating the array value is
// all there is, and the element function liftRnf is given is not needed
// (Platform::rnf of an array is in Data/Vector/Unboxed/Base.hpp).
#include <Data/Vector/Unboxed/Mutable/impl/Type.hpp>
#include <Platform/Context.hpp>

namespace Data::Vector::Unboxed::Mutable {

template <class R, class T>
Platform::Unit liftRnf(const R&, const MVector<T>&) noexcept {
  return {};
}

}  // namespace Data::Vector::Unboxed::Mutable
