#pragma once
// Data.Zip: zipping, repetition and unzipping (Zip, Repeat, Unzip).
#include <Data/Unisect/Internal.hpp>

namespace Data::Zip {

using namespace Data::Unisect::Internal::Zipping;

}  // namespace Data::Zip
