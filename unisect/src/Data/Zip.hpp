#pragma once
// Data.Zip: zipping, repetition and unzipping (Zip, Repeat, Unzip).
#include <Data/Unisect/Internal.hpp>

namespace Data::Zip {

using Data::Unisect::Internal::IsRepeat;
using Data::Unisect::Internal::IsUnzip;
using Data::Unisect::Internal::IsZip;
using Data::Unisect::Internal::Repeat;
using Data::Unisect::Internal::RepeatDefaults;
using Data::Unisect::Internal::Unzip;
using Data::Unisect::Internal::UnzipDefaults;
using Data::Unisect::Internal::Zip;
using Data::Unisect::Internal::ZipDefaults;

using Data::Unisect::Internal::repeat;
using Data::Unisect::Internal::unzip;
using Data::Unisect::Internal::unzipDefault;
using Data::Unisect::Internal::unzipWith;
using Data::Unisect::Internal::zip;
using Data::Unisect::Internal::zipWith;

}  // namespace Data::Zip
