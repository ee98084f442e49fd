#pragma once
// Data.Unisect: every align and zip class with its operations and the free
// functions built on them.
#include <Data/Align.hpp>
#include <Data/Unisect/Indexed.hpp>
#include <Data/Unisect/Internal.hpp>
#include <Data/Zip.hpp>

namespace Data::Unisect {

using Data::These::That;
using Data::These::These;
using Data::These::This;

using Internal::Align;
using Internal::AlignDefaults;
using Internal::ClassRep;
using Internal::classRep;
using Internal::IsAlign;
using Internal::IsRepeat;
using Internal::IsRepeatWithIndex;
using Internal::IsUnalign;
using Internal::IsUnisect;
using Internal::IsUnisectWithIndex;
using Internal::IsUnzip;
using Internal::IsZip;
using Internal::IsZipWithIndex;
using Internal::Repeat;
using Internal::RepeatDefaults;
using Internal::RepeatWithIndex;
using Internal::RepeatWithIndexDefaults;
using Internal::Unalign;
using Internal::UnalignDefaults;
using Internal::Unisect;
using Internal::UnisectDefaults;
using Internal::UnisectWithIndex;
using Internal::UnisectWithIndexDefaults;
using Internal::Unzip;
using Internal::UnzipDefaults;
using Internal::Zip;
using Internal::ZipDefaults;
using Internal::ZipWithIndex;
using Internal::ZipWithIndexDefaults;

using Internal::align;
using Internal::alignWith;
using Internal::ialignWith;
using Internal::irepeat;
using Internal::izipWith;
using Internal::lpadZip;
using Internal::lpadZipWith;
using Internal::nil;
using Internal::padZip;
using Internal::padZipWith;
using Internal::repeat;
using Internal::rpadZip;
using Internal::rpadZipWith;
using Internal::salign;
using Internal::unalign;
using Internal::unalignWith;
using Internal::unzip;
using Internal::unzipDefault;
using Internal::unzipWith;
using Internal::zip;
using Internal::zipWith;

}  // namespace Data::Unisect
