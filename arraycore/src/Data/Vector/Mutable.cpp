/*
 * Out-of-line parts of the boxed mutable module: the shared uninitialised-element error and new's
 * negative-length failure.
 */
#include <Data/Vector/Mutable.hpp>

#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Internal/Check.hpp>
#include <Platform/Error.hpp>

namespace Data::Vector::Mutable {

const std::exception_ptr& uninitialisedError() {
  // Built once, on the first call, as a function-local static; every call returns that same
  // exception pointer.
  static const std::exception_ptr e = std::make_exception_ptr(Platform::Error(
      "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
      "'Data.Vector.force' function to remove uninitialised elements from the underlying array.",
      Platform::CallStack().push("error", site::errorInUninitialised)));
  return e;
}

namespace detail {

[[gnu::cold]] void failNew(Int n) {
  // The chain is new at newInNew, then checkLength at the generic new's site.
  Data::Vector::Internal::Check::detail::failLength(
      Platform::CallStack().push("new", site::newInNew).push("checkLength", Data::Vector::Generic::site::checkLengthInNew),
      n);
}

}  // namespace detail

}  // namespace Data::Vector::Mutable
