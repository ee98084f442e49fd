#pragma once
// Data.Unisect: every align and zip class with its operations and the free
// functions built on them.
#include <Data/These.hpp>
#include <Data/Unisect/Internal.hpp>

namespace Data::Unisect {

using namespace Internal::Aligning;
using namespace Internal::Indexing;
using namespace Internal::Reflection;
using namespace Internal::Zipping;

using Data::These::That;
using Data::These::These;
using Data::These::This;

}  // namespace Data::Unisect
