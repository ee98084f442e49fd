#pragma once
// The module's name, its call sites and its error values. The boxed module is
// also the parent namespace of every other module, so its one using-directive
// (of the generic operations) is the last line of Data/Vector.hpp: placed
// before the module's own declarations, it would make their names ambiguous
// with the generic ones inside this namespace.
#include <arraycore_export.h>

#include <string_view>

#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Data.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector {

using Platform::Int;
using Platform::Lazy;

inline constexpr std::string_view moduleName = "Data.Vector";
inline constexpr std::string_view sourceFile = "src/Data/Vector";

namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// `copy`, the bottom of copy's fixed chain.
inline constexpr SrcLoc copyInCopy{packageId, moduleName, sourceFile, 2246, 8, 2246, 14};
// `backpermute`, the bottom of backpermute's fixed chain.
inline constexpr SrcLoc backpermuteInBackpermute{packageId, moduleName, sourceFile, 1058, 15, 1058, 28};
// The bottoms of the fixed chains of !, indexM and slice.
inline constexpr SrcLoc indexInAt{packageId, moduleName, sourceFile, 495, 7, 495, 12};
inline constexpr SrcLoc indexMInIndexM{packageId, moduleName, sourceFile, 550, 10, 550, 18};
inline constexpr SrcLoc sliceInSlice{packageId, moduleName, sourceFile, 592, 9, 592, 16};
// `gunfold`, the bottom of gunfold's fixed chain.
inline constexpr SrcLoc gunfoldInGunfold{packageId, moduleName, sourceFile, 266, 18, 266, 27};
}  // namespace site

namespace detail {
[[noreturn]] ARRAYCORE_API void failCopyLength();
ARRAYCORE_API const Platform::CallStack& backpermuteChain();
// Reflection: gunfold's fixed chain, the data type "Data.Vector.Vector" and
// its constructor "fromList".
ARRAYCORE_API const Platform::CallStack& gunfoldChain();
ARRAYCORE_API const Platform::DataType& vectorDataType();
ARRAYCORE_API const Platform::Constr& vectorConstr();
}  // namespace detail

}  // namespace Data::Vector
