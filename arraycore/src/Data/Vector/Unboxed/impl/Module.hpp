#pragma once
// The module's name, its call sites, its error values and the one
// using-directive through which the generic operations reach unboxed arrays
// (qualified lookup finds this module's own version first).
#include <string_view>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Primitive/Mutable/impl/Module.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Context.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Unboxed {

using Platform::CallStack;
using Platform::Int;
using Platform::Unit;

// Every generic operation, for the operations this module does not define
// itself.
using namespace Data::Vector::Generic;

inline constexpr std::string_view moduleName = "Data.Vector.Unboxed";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Unboxed";

// The entries this module's operations put on failure chains.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
// The bottoms of the fixed chains of !, indexM and slice.
inline constexpr SrcLoc indexInAt = here.at(306, 7, 306, 12);
inline constexpr SrcLoc indexMInIndexM = here.at(361, 10, 361, 18);
inline constexpr SrcLoc sliceInSlice = here.at(403, 9, 403, 16);
// The bottoms of the fixed chains of backpermute and copy.
inline constexpr SrcLoc backpermuteInBackpermute = here.at(873, 15, 873, 28);
inline constexpr SrcLoc copyInCopy = here.at(1968, 8, 1968, 14);
}  // namespace site

// The empty-array errors of the folds that need an element: foldl1; foldr1;
// foldl1Prime, foldr1Prime and the extrema.
[[noreturn]] inline void errorEmptyFoldl1M() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1M); }
[[noreturn]] inline void errorEmptyFoldr1M() { Generic::emptyFoldError(Generic::EmptyFold::Foldr1M); }
[[noreturn]] inline void errorEmptyFoldl1MStrict() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1MPrime); }

// The allocation errors of an Int array built by hand (indexed): the
// messages and one-entry chains of every scalar allocation.
[[noreturn]] inline void errorNegativeLength(Int n) { Data::Vector::Primitive::Mutable::detail::failNegativeLength(n); }
[[noreturn]] inline void errorLengthTooLarge(Int n) { Data::Vector::Primitive::Mutable::detail::failLengthTooLarge(n); }

}  // namespace Data::Vector::Unboxed
