#pragma once
// The identity of libunisect as it appears in its call-site records.
#include <string_view>

namespace Data::Unisect {

inline constexpr std::string_view packageId = "unisect-1.3";

}  // namespace Data::Unisect
