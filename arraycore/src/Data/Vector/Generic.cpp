/*
 * Out-of-line failure paths for update, accum and gunfold, plus the data-type description of an
 * immutable array. mkVecType and mkVecConstr refer to each other: the constructor reaches its type
 * through a lambda that calls mkVecType by name.
 */
#include <Data/Vector/Generic.hpp>

#include <string>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Internal/Check.hpp>

namespace Data::Vector::Generic {

namespace Check = Data::Vector::Internal::Check;

namespace detail {

// Each index failure reports a fixed two-entry chain, outer operation first and then upd, together
// with that operation's own checkIndex site.
[[gnu::cold]] void failUpdateIndex(Int i, Int n) {
  Data::Vector::Internal::failIndex(CallStack().push("update", site::updateInUpdate).push("upd", site::updInUpdate), site::checkIndexInUpdate,
                i, n);
}

[[gnu::cold]] void failAccumIndex(Int i, Int n) {
  Data::Vector::Internal::failIndex(CallStack().push("accum", site::accumInAccum).push("upd", site::updInAccum),
                site::checkIndexInAccum, i, n);
}

[[gnu::cold]] void failGunfold(const CallStack& chain) {
  Platform::raise("gunfold", chain.push("error", site::errorInGunfold));
}

}  // namespace detail

Platform::DataType mkVecType(const std::string& name) { return Platform::mkDataType(name, {mkVecConstr(name)}); }

Platform::Constr mkVecConstr(const std::string& name) {
  return Platform::mkConstr([name] { return mkVecType(name); }, "fromList", {}, Platform::Fixity::Prefix);
}

}  // namespace Data::Vector::Generic
