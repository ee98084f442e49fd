// libunisect's package identifier, for its call-site records.
#include <unisect_export.h>

namespace Data::Unisect {
UNISECT_API extern const char* const packageId;
const char* const packageId = "unisect-0.1.0.0";
}  // namespace Data::Unisect
