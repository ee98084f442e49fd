/*
 * Out-of-line, cold raisers for the allocation rule's two length failures and for the size
 * mismatch of a reinterpretation of primitive mutable arrays.
 */
#include <Data/Vector/Primitive/Mutable.hpp>

#include <string>

namespace Data::Vector::Primitive::Mutable::detail {

[[gnu::cold]] void failNegativeLength(Int n) {
  // The chain starts empty, so the report is the allocation rule's fixed chain, whoever called.
  Platform::raise("Primitive.basicUnsafeNew: negative length: " + std::to_string(n),
                  Platform::CallStack().push("error", site::errorInNegativeLength));
}

[[gnu::cold]] void failLengthTooLarge(Int n) {
  Platform::raise("Primitive.basicUnsafeNew: length too large: " + std::to_string(n),
                  Platform::CallStack().push("error", site::errorInLengthTooLarge));
}

// Unlike the two raisers above, this extends the caller's chain, with `error` at the given site.
[[gnu::cold]] void failElementSize(const Platform::CallStack& chain, const Platform::SrcLoc& at) {
  Platform::raise("Element size mismatch", chain.push("error", at));
}

}  // namespace Data::Vector::Primitive::Mutable::detail
