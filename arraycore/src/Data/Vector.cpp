/*
 * Builds, once each on first use, the fixed call-site chains for copy, backpermute and gunfold,
 * and the type and constructor descriptions named Data.Vector.Vector. Each is held in a
 * function-local static, so every call returns the same object.
 */
#include <Data/Vector.hpp>

#include <Data/Vector/Internal/Check.hpp>

namespace Data::Vector::detail {

[[gnu::cold]] void failCopyLength() {
  static const Platform::CallStack chain = Platform::CallStack().push("copy", Data::Vector::site::copyInCopy);
  // The length mismatch is reported by the generic handler, but with this module's own copy chain
  // rather than the caller's.
  Data::Vector::Generic::detail::failCopyLength(chain);
}

const Platform::CallStack& backpermuteChain() {
  static const Platform::CallStack chain = Platform::CallStack().push("backpermute", Data::Vector::site::backpermuteInBackpermute);
  return chain;
}

const Platform::CallStack& gunfoldChain() {
  static const Platform::CallStack chain = Platform::CallStack().push("gunfold", Data::Vector::site::gunfoldInGunfold);
  return chain;
}

const Platform::DataType& vectorDataType() {
  static const Platform::DataType dt = Data::Vector::Generic::mkVecType("Data.Vector.Vector");
  return dt;
}

const Platform::Constr& vectorConstr() {
  static const Platform::Constr c = Data::Vector::Generic::mkVecConstr("Data.Vector.Vector");
  return c;
}

}  // namespace Data::Vector::detail
