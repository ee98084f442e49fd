/*
 * Raises the two allocation failures of the mutable foreign-memory arrays through Platform::raise,
 * each with its own message and a call stack built fresh here.
 */
#include <Data/Vector/Storable/Mutable.hpp>

#include <string>

#include <Platform/Error.hpp>

namespace Data::Vector::Storable::Mutable {

[[gnu::cold]] void errorNegativeLength(Int n) {
  Platform::raise("Storable.basicUnsafeNew: negative length: " + std::to_string(n),
                  Platform::CallStack().push("error", site::errorInNegativeLength));
}

// Reached when n is past the largest Int divided by the element size raised to 1, where the byte
// count would overflow.
[[gnu::cold]] void errorLengthTooLarge(Int n) {
  Platform::raise("Storable.basicUnsafeNew: length too large: " + std::to_string(n),
                  Platform::CallStack().push("error", site::errorInLengthTooLarge));
}

}  // namespace Data::Vector::Storable::Mutable
