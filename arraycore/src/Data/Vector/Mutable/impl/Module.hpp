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
// The bottoms of the other checked operations' fixed chains.
inline constexpr SrcLoc sliceInSlice{packageId, moduleName, sourceFile, 240, 9, 240, 16};
inline constexpr SrcLoc growInGrow{packageId, moduleName, sourceFile, 407, 8, 407, 14};
inline constexpr SrcLoc readInRead{packageId, moduleName, sourceFile, 441, 8, 441, 14};
inline constexpr SrcLoc writeInWrite{packageId, moduleName, sourceFile, 463, 9, 463, 16};
inline constexpr SrcLoc modifyInModify{packageId, moduleName, sourceFile, 468, 10, 468, 18};
inline constexpr SrcLoc modifyMInModifyM{packageId, moduleName, sourceFile, 475, 11, 475, 20};
inline constexpr SrcLoc swapInSwap{packageId, moduleName, sourceFile, 480, 8, 480, 14};
inline constexpr SrcLoc exchangeInExchange{packageId, moduleName, sourceFile, 485, 12, 485, 22};
inline constexpr SrcLoc copyInCopy{packageId, moduleName, sourceFile, 535, 8, 535, 14};
inline constexpr SrcLoc moveInMove{packageId, moduleName, sourceFile, 556, 8, 556, 14};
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
