#pragma once
// The identity of this library as it appears in its call-site records and in
// the internal-error banner.
#include <string_view>

namespace Data::Vector::Internal {

inline constexpr std::string_view packageId = "arraycore-0.1.0.0";

// Where the internal-error banner sends people.
inline constexpr std::string_view issueTracker = "https://github.com/arraycore-suite/arraycore/issues";

}  // namespace Data::Vector::Internal
