// The compiled parts of Data.Unisect.Internal: its error raiser.
#include <string>

#include <Data/Unisect/Internal.hpp>
#include <Data/Unisect/Package.hpp>
#include <Platform/Error.hpp>

namespace Data::Unisect::Internal {

inline namespace Aligning {

// Builds the message as the fixed prefix followed by text, and raises it with a call stack whose
// single pushed frame is named "error" at the fixed location.
[[gnu::cold]] void oops(std::string_view text) {
  static constexpr Platform::SrcLoc at{packageId, "Data.Unisect.Internal", "src/Data/Unisect/Internal", 85, 8, 85, 13};
  std::string message = "Data.Align: internal error: ";
  message += text;
  Platform::raise(std::move(message), Platform::CallStack().push("error", at));
}

}  // namespace Aligning

}  // namespace Data::Unisect::Internal

namespace Data::Unisect::Internal::detail {

[[gnu::cold]] void alignStepUnreachable() {
  static constexpr Platform::SrcLoc span{packageId, "Data.Unisect.Internal", "src/Data/Unisect/Internal", 746, 25, 748, 43};
  // Reports a failed pattern match over the fixed span with the standard non-exhaustive-case
  // message.
  Platform::patternMatchFail(span, "Non-exhaustive patterns in case");
}

}  // namespace Data::Unisect::Internal::detail
