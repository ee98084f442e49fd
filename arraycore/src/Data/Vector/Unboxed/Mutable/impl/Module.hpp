#pragma once
// The module's name and the one using-directive through which the generic
// mutable operations reach unboxed mutable arrays (qualified lookup finds
// this module's own version first).
#include <string_view>

#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Unboxed::Mutable {

using Platform::Int;

// Every generic mutable operation, for the operations this module does not
// define itself.
using namespace Data::Vector::Generic::Mutable;

inline constexpr std::string_view moduleName = "Data.Vector.Unboxed.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Unboxed/Mutable";

}  // namespace Data::Vector::Unboxed::Mutable
