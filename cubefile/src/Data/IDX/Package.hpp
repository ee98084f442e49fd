#pragma once
// The identity of libcubefile as it appears in its call-site records.
#include <string_view>

namespace Data::IDX {

inline constexpr std::string_view packageId = "cubefile-0.1.0.0";

}  // namespace Data::IDX
