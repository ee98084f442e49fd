#pragma once
// The module's name, its error values and the one using-directive through
// which the generic operations reach foreign-memory arrays (qualified lookup
// finds this module's own version first).
#include <string_view>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Data/Vector/Storable/Mutable/impl/Module.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable {

using Platform::Int;

// Every generic operation, for the operations this module does not define
// itself.
using namespace Data::Vector::Generic;

inline constexpr std::string_view moduleName = "Data.Vector.Storable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Storable";

// The entries this module's operations put on failure chains.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
// The bottoms of the fixed chains of !, indexM, slice, backpermute, copy and
// gunfold.
inline constexpr SrcLoc indexInAt = here.at(349, 7, 349, 12);
inline constexpr SrcLoc indexMInIndexM = here.at(404, 10, 404, 18);
inline constexpr SrcLoc sliceInSlice = here.at(447, 9, 447, 16);
inline constexpr SrcLoc backpermuteInBackpermute = here.at(866, 15, 866, 28);
inline constexpr SrcLoc copyInCopy = here.at(1939, 8, 1939, 14);
inline constexpr SrcLoc gunfoldInGunfold = here.at(249, 18, 249, 27);
}  // namespace site

namespace detail {
using Data::Vector::Internal::FixedSite;
}  // namespace detail

// The allocation errors, as the growth of a build of unknown size raises them
// (the same texts and chains as every other allocation).
using Data::Vector::Storable::Mutable::errorLengthTooLarge;
using Data::Vector::Storable::Mutable::errorNegativeLength;

// The empty-array errors of the folds that need an element.
[[noreturn]] inline void errorEmptyFoldl1() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1M); }
[[noreturn]] inline void errorEmptyFoldr1() { Generic::emptyFoldError(Generic::EmptyFold::Foldr1M); }
[[noreturn]] inline void errorEmptyFoldl1Strict() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1MPrime); }

}  // namespace Data::Vector::Storable
