#pragma once
// The module's name, its call sites, its error values and the one
// using-directive through which the generic operations reach primitive
// arrays (qualified lookup finds this module's own version first).
#include <arraycore_export.h>

#include <string_view>

#include <Data/Vector/Generic/Base.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Primitive {

using Platform::CallStack;
using Platform::Int;

// Every generic operation, for the operations this module does not define
// itself.
using namespace Data::Vector::Generic;

inline constexpr std::string_view moduleName = "Data.Vector.Primitive";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Primitive";

// The entries this module's operations put on failure chains.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// The bottoms of the fixed chains of !, indexM, slice and copy.
inline constexpr SrcLoc indexInAt{packageId, moduleName, sourceFile, 338, 7, 338, 12};
inline constexpr SrcLoc indexMInIndexM{packageId, moduleName, sourceFile, 393, 10, 393, 18};
inline constexpr SrcLoc sliceInSlice{packageId, moduleName, sourceFile, 436, 9, 436, 16};
inline constexpr SrcLoc copyInCopy{packageId, moduleName, sourceFile, 1892, 8, 1892, 14};
// `error`, pushed on the caller's chain by unsafeCast.
inline constexpr SrcLoc errorInUnsafeCast{packageId, moduleName, sourceFile, 1831, 17, 1831, 22};
// The bottoms of the fixed chains of backpermute and gunfold.
inline constexpr SrcLoc backpermuteInBackpermute{packageId, moduleName, sourceFile, 855, 15, 855, 28};
inline constexpr SrcLoc gunfoldInGunfold{packageId, moduleName, sourceFile, 239, 18, 239, 27};
}  // namespace site

namespace detail {
using Data::Vector::Internal::FixedSite;
}  // namespace detail

}  // namespace Data::Vector::Primitive
