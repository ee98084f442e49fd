/*
 * Cold, out-of-line reporters for mutable-array checks. Index and slice failures extend the
 * caller's chain with a checkIndex or checkSlice entry. Overfilled bundles and negative chunk
 * lengths raise internal errors under a one-entry internalError chain, with text naming the
 * operation and the offending number.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <string>

namespace Data::Vector::Generic::Mutable::detail {

namespace Check = Data::Vector::Internal::Check;

[[gnu::cold]] void failIndexAt(const CallStack& chain, const Platform::SrcLoc& own, Int i, Int n) {
  Check::detail::failIndex(chain.push("checkIndex", own), i, n);
}

[[gnu::cold]] void failSliceAt(const CallStack& chain, Int i, Int m, Int n) {
  Check::detail::failSlice(chain.push("checkSlice", site::checkSliceInSlice), i, m, n);
}

// For a slice with no caller chain: makes one slice entry at sliceSite, then takes the same
// checkSlice path.
[[gnu::cold]] void failFixedSlice(const Platform::SrcLoc& sliceSite, Int i, Int m, Int n) {
  failSliceAt(CallStack().push("slice", sliceSite), i, m, n);
}

[[gnu::cold]] void failOverfilled(std::string_view op, const Platform::SrcLoc& at, Int n) {
  std::string text = "Data.Vector.Generic.Mutable.";
  text += op;
  text += ": the bundle yields more elements than its size hint of ";
  text += std::to_string(n);
  Check::internalError(CallStack().push("internalError", at), text);
}

[[gnu::cold]] void failNegativeChunk(std::string_view op, const Platform::SrcLoc& at, Int k) {
  std::string text = "Data.Vector.Generic.Mutable.";
  text += op;
  text += ": a chunk of negative length ";
  text += std::to_string(k);
  Check::internalError(CallStack().push("internalError", at), text);
}

}  // namespace Data::Vector::Generic::Mutable::detail
