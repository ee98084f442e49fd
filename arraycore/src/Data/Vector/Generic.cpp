#include <Data/Vector/Generic.hpp>

#include <string>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Internal/Check.hpp>

namespace Data::Vector::Generic {

namespace Check = Data::Vector::Internal::Check;

namespace detail {

[[gnu::cold]] void failIndexFrom(const CallStack& chain, const Platform::SrcLoc& own, Int i, Int n) {
  Check::detail::failIndex(chain.push("checkIndex", own), i, n);
}

[[gnu::cold]] void failSliceFrom(const CallStack& chain, Int i, Int m, Int n) {
  Check::detail::failSlice(chain.push("checkSlice", site::checkSliceInSlice), i, m, n);
}

[[gnu::cold]] void failCopyLength(const CallStack& chain) {
  Check::detail::failCheck(chain.push("check", site::checkInCopy), "length mismatch");
}

[[gnu::cold]] void failFixedIndex(std::string_view fn, const Platform::SrcLoc& bottom, const Platform::SrcLoc& own,
                                  Int i, Int n) {
  failIndexFrom(CallStack().push(fn, bottom), own, i, n);
}

[[gnu::cold]] void failFixedSlice(const Platform::SrcLoc& bottom, Int i, Int m, Int n) {
  failSliceFrom(CallStack().push("slice", bottom), i, m, n);
}

[[gnu::cold]] void failFixedLength(const Platform::SrcLoc& bottom, Int n) {
  Check::detail::failLength(CallStack().push("new", bottom).push("checkLength", site::checkLengthInNew), n);
}

[[gnu::cold]] void failOverfilled(std::string_view op, const Platform::SrcLoc& at, Int n) {
  std::string text = "Data.Vector.Generic.";
  text += op;
  text += ": the bundle yields more elements than its size hint of ";
  text += std::to_string(n);
  Check::internalError(CallStack().push("internalError", at), text);
}

[[gnu::cold]] void failUpdateIndex(Int i, Int n) {
  failIndexFrom(CallStack().push("update", site::updateInUpdate).push("upd", site::updInUpdate), site::checkIndexInUpd,
                i, n);
}

[[gnu::cold]] void failAccumIndex(Int i, Int n) {
  failIndexFrom(CallStack().push("accum", site::accumInAccum).push("upd", site::updInAccum),
                site::checkIndexInAccumUpd, i, n);
}

}  // namespace detail

}  // namespace Data::Vector::Generic
