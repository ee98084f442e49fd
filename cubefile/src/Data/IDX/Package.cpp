// libcubefile's package identifier, for its call-site records.
#include <cubefile_export.h>

namespace Data::IDX {
CUBEFILE_API extern const char* const packageId;
const char* const packageId = "cubefile-0.1.0.0";
}  // namespace Data::IDX
