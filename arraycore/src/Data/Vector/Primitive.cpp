/*
 * Raises "Element size mismatch" for the primitive array family, pushing `error` at unsafeCast's
 * site onto the caller's chain.
 */
#include <Data/Vector/Primitive.hpp>

#include <Platform/Error.hpp>

namespace Data::Vector::Primitive::detail {

[[gnu::cold]] void failElementSize(const CallStack& chain) {
  Platform::raise("Element size mismatch", chain.push("error", site::errorInUnsafeCast));
}

}  // namespace Data::Vector::Primitive::detail
