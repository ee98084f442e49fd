#pragma once
// Data.Align: alignment (Unisect, Align, Unalign) and the padding zips.
#include <Data/These.hpp>
#include <Data/Unisect/Internal.hpp>

namespace Data::Align {

using Data::These::That;
using Data::These::These;
using Data::These::This;

using Data::Unisect::Internal::Align;
using Data::Unisect::Internal::AlignDefaults;
using Data::Unisect::Internal::IsAlign;
using Data::Unisect::Internal::IsUnalign;
using Data::Unisect::Internal::IsUnisect;
using Data::Unisect::Internal::Unalign;
using Data::Unisect::Internal::UnalignDefaults;
using Data::Unisect::Internal::Unisect;
using Data::Unisect::Internal::UnisectDefaults;

using Data::Unisect::Internal::align;
using Data::Unisect::Internal::alignWith;
using Data::Unisect::Internal::lpadZip;
using Data::Unisect::Internal::lpadZipWith;
using Data::Unisect::Internal::nil;
using Data::Unisect::Internal::padZip;
using Data::Unisect::Internal::padZipWith;
using Data::Unisect::Internal::rpadZip;
using Data::Unisect::Internal::rpadZipWith;
using Data::Unisect::Internal::salign;
using Data::Unisect::Internal::unalign;
using Data::Unisect::Internal::unalignWith;

}  // namespace Data::Align
