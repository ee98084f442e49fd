#pragma once
// Data.Align: alignment (Unisect, Align, Unalign), salign and the padding zips.
#include <Data/These.hpp>
#include <Data/Unisect/Internal.hpp>

namespace Data::Align {

using namespace Data::Unisect::Internal::Aligning;

using Data::These::That;
using Data::These::These;
using Data::These::This;

}  // namespace Data::Align
