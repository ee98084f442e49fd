#pragma once
// The identity of libjsonlay as it appears in its call-site records.
#include <string_view>

namespace Data::Json::Encode {

inline constexpr std::string_view packageId = "jsonlay-0.1.0.0";

}  // namespace Data::Json::Encode
