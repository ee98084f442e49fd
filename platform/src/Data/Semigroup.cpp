/*
 * Raises the error that stimes reports for a multiplier below 1, along with a call stack.
 */
#include <Data/Semigroup.hpp>

#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>

namespace Data::Semigroup::detail {

[[gnu::cold]] void failStimes() { Platform::raise("stimes: positive multiplier expected", Platform::CallStack()); }

}  // namespace Data::Semigroup::detail
