#pragma once
// The generic module's name, the entries its failures put on call-site
// chains, and its raisers.
#include <string_view>

#include <Data/Vector/Fusion/Bundle/Monadic/impl/Errors.hpp>
#include <Data/Vector/Generic/Mutable/impl/Sites.hpp>
#include <Data/Vector/Internal/Check.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/CallStack.hpp>

namespace Data::Vector::Generic {

using Platform::CallStack;

inline constexpr std::string_view moduleName = "Data.Vector.Generic";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Generic";

// The entries this module's operations put on failure chains, by who puts them.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
// `checkIndex`, pushed by ! and by indexM.
inline constexpr SrcLoc checkIndexInIndex = here.at(245, 11, 245, 21);
inline constexpr SrcLoc checkIndexInIndexM = here.at(329, 14, 329, 24);
// `!`, the bottom of the fixed chains of head and last.
inline constexpr SrcLoc indexInHead = here.at(259, 12, 259, 13);
inline constexpr SrcLoc indexInLast = here.at(264, 12, 264, 13);
// `indexM`, the bottom of the fixed chains of headM and lastM.
inline constexpr SrcLoc indexMInHeadM = here.at(335, 11, 335, 17);
inline constexpr SrcLoc indexMInLastM = here.at(341, 11, 341, 17);
// `checkSlice`, pushed by slice.
inline constexpr SrcLoc checkSliceInSlice = here.at(396, 15, 396, 25);
// `slice`, the bottom of the fixed chains of init and tail.
inline constexpr SrcLoc sliceInInit = here.at(402, 10, 402, 15);
inline constexpr SrcLoc sliceInTail = here.at(408, 10, 408, 15);
// `new`, the bottom of the fixed chains of constructN, constructrN and clone.
inline constexpr SrcLoc newInConstructN = here.at(627, 11, 627, 16);
inline constexpr SrcLoc newInConstructrN = here.at(652, 19, 652, 24);
inline constexpr SrcLoc newInClone = here.at(2567, 11, 2567, 16);
// `checkLength`, pushed by the mutable `new` on a negative length (the
// mutable module's entry).
using Data::Vector::Generic::Mutable::site::checkLengthInNew;
// `check`, pushed by copy.
inline constexpr SrcLoc checkInCopy = here.at(2432, 16, 2432, 21);
// `internalError`, pushed when unstreamR is given more elements than its hint.
inline constexpr SrcLoc internalErrorInUnstreamR = here.at(1690, 21, 1690, 34);

}  // namespace site

// The three forms of the empty-array fold error are those of the bundle
// folds: the empty-stream message with the fold's fixed two-entry chain.
using EmptyFold = Data::Vector::Fusion::Bundle::Monadic::EndedEarly;
[[noreturn]] inline void emptyFoldError(EmptyFold form) { Data::Vector::Fusion::Bundle::Monadic::endedEarly(form); }

namespace detail {

using Data::Vector::Internal::CallerLocation;
using Data::Vector::Internal::GivenChain;
// What the family modules raise for copy: "length mismatch" with `check` pushed.
[[noreturn]] inline void failCopyLength(const CallStack& chain) {
  Data::Vector::Internal::failCheck(chain, site::checkInCopy, "length mismatch");
}

}  // namespace detail

}  // namespace Data::Vector::Generic
