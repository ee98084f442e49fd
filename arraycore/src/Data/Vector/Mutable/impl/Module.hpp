#pragma once
// The module's name, its call sites, its error values and the one
// using-directive through which the generic mutable operations reach boxed
// mutable arrays (qualified lookup finds this module's own version first).
#include <arraycore_export.h>

#include <exception>
#include <string_view>

#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Mutable {

using Platform::Int;
using Platform::Lazy;

// Every generic mutable operation, for the operations this module does not
// define itself.
using namespace Data::Vector::Generic::Mutable;

inline constexpr std::string_view moduleName = "Data.Vector.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Mutable";

namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// `error`, raised by every use of the uninitialised element.
inline constexpr SrcLoc errorInUninitialised{packageId, moduleName, sourceFile, 215, 17, 215, 22};
// `new`, the bottom of new's fixed chain.
inline constexpr SrcLoc newInNew{packageId, moduleName, sourceFile, 322, 7, 322, 12};
}  // namespace site

// The one error that every use of the uninitialised element raises; made on
// first use.
ARRAYCORE_API const std::exception_ptr& uninitialisedError();

// The uninitialised element: a handle whose every use raises
// uninitialisedError(). Shared by all element types.
template <class T>
Lazy<T> uninitialised() {
  return Lazy<T>::failure(uninitialisedError());
}

namespace detail {
[[noreturn]] ARRAYCORE_API void failNew(Int n);
}  // namespace detail

}  // namespace Data::Vector::Mutable
