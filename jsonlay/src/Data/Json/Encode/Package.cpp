// libjsonlay's package identifier.
#include <jsonlay_export.h>

namespace Data::Json::Encode {
JSONLAY_API extern const char* const packageId;
const char* const packageId = "jsonlay-0.1.0.0";
}  // namespace Data::Json::Encode
