#include <Data/Vector/Generic.hpp>

#include <string>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Internal/Check.hpp>

namespace Data::Vector::Generic {

namespace Check = Data::Vector::Internal::Check;

namespace detail {

[[gnu::cold]] void failUpdateIndex(Int i, Int n) {
  Data::Vector::Internal::failIndex(CallStack().push("update", site::updateInUpdate).push("upd", site::updInUpdate), site::checkIndexInUpd,
                i, n);
}

[[gnu::cold]] void failAccumIndex(Int i, Int n) {
  Data::Vector::Internal::failIndex(CallStack().push("accum", site::accumInAccum).push("upd", site::updInAccum),
                site::checkIndexInAccumUpd, i, n);
}

}  // namespace detail

}  // namespace Data::Vector::Generic
