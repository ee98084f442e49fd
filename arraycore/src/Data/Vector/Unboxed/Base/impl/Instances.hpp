#pragma once
// The standard instances that module Data.Vector.Unboxed.Base gives every
// unboxed array, whatever its representation: full evaluation (an array's
// elements are computed values, so evaluating the array is all there is),
// and the call site that reflection's gunfold reports (the reflection
// functions themselves are those of the unboxed module, in
// Data/Vector/Unboxed/impl/Instances.hpp).
#include <string_view>

#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Unboxed/Base/impl/Family.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/NFData.hpp>

namespace Data::Vector::Unboxed::Base {

inline constexpr std::string_view moduleName = "Data.Vector.Unboxed.Base";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Unboxed/Base";

namespace site {
inline constexpr Platform::SrcLoc gunfoldInGunfold{Data::Vector::Internal::packageId, moduleName, sourceFile, 99, 18,
                                                   99, 27};
}  // namespace site

}  // namespace Data::Vector::Unboxed::Base

template <class T>
struct Platform::NFData<Data::Vector::Unboxed::Base::Vector<T>> {
  static Platform::Unit rnf(const Data::Vector::Unboxed::Base::Vector<T>&) noexcept { return {}; }
};
template <class T>
struct Platform::NFData<Data::Vector::Unboxed::Base::MVector<T>> {
  static Platform::Unit rnf(const Data::Vector::Unboxed::Base::MVector<T>&) noexcept { return {}; }
};
