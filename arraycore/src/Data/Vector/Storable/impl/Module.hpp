#pragma once
// The module's name, its error values and the one using-directive through
// which the generic operations reach foreign-memory arrays (qualified lookup
// finds this module's own version first).
#include <string_view>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Storable/Mutable/impl/Module.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable {

using Platform::Int;

// Every generic operation, for the operations this module does not define
// itself.
using namespace Data::Vector::Generic;

inline constexpr std::string_view moduleName = "Data.Vector.Storable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Storable";

// The allocation errors, as the growth of a build of unknown size raises them
// (the same texts and chains as every other allocation).
using Data::Vector::Storable::Mutable::errorLengthTooLarge;
using Data::Vector::Storable::Mutable::errorNegativeLength;

// The empty-array errors of the folds that need an element.
[[noreturn]] inline void errorEmptyFoldl1() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1M); }
[[noreturn]] inline void errorEmptyFoldr1() { Generic::emptyFoldError(Generic::EmptyFold::Foldr1M); }
[[noreturn]] inline void errorEmptyFoldl1Strict() { Generic::emptyFoldError(Generic::EmptyFold::Foldl1MPrime); }

}  // namespace Data::Vector::Storable
