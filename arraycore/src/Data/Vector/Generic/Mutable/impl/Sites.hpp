#pragma once
// The mutable module's name, the call sites its failures push, and its raisers.
#include <string_view>

#include <Data/Vector/Internal/Check.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Generic::Mutable {

using Platform::CallStack;
using Platform::Int;

inline constexpr std::string_view moduleName = "Data.Vector.Generic.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Generic/Mutable";

// The entries this module pushes on a failure, by who pushes them.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
// `checkSlice`, pushed by slice.
inline constexpr SrcLoc checkSliceInSlice = here.at(373, 15, 373, 25);
// `slice`, the bottom of the fixed chains of init and tail.
inline constexpr SrcLoc sliceInInit = here.at(411, 10, 411, 15);
inline constexpr SrcLoc sliceInTail = here.at(417, 10, 417, 15);
// `checkLength`, pushed by new, grow and growFront.
inline constexpr SrcLoc checkLengthInNew = here.at(465, 9, 465, 20);
inline constexpr SrcLoc checkLengthInGrow = here.at(543, 13, 543, 24);
inline constexpr SrcLoc checkLengthInGrowFront = here.at(556, 18, 556, 29);
// `checkIndex`, pushed by the element operations.
inline constexpr SrcLoc checkIndexInRead = here.at(652, 12, 652, 22);
inline constexpr SrcLoc checkIndexInWrite = here.at(676, 15, 676, 25);
inline constexpr SrcLoc checkIndexInModify = here.at(682, 16, 682, 26);
inline constexpr SrcLoc checkIndexInModifyM = here.at(690, 17, 690, 27);
inline constexpr SrcLoc checkIndexInSwapI = here.at(696, 14, 696, 24);
inline constexpr SrcLoc checkIndexInSwapJ = here.at(697, 14, 697, 24);
inline constexpr SrcLoc checkIndexInExchange = here.at(703, 18, 703, 28);
// `check`, pushed by copy (overlap, then lengths) and by move (lengths).
inline constexpr SrcLoc checkOverlapInCopy = here.at(946, 16, 946, 21);
inline constexpr SrcLoc checkLengthsInCopy = here.at(947, 16, 947, 21);
inline constexpr SrcLoc checkLengthsInMove = here.at(962, 16, 962, 21);
// accum and update: `upd` under the caller's chain, then `checkIndex`.
inline constexpr SrcLoc updInAccum = here.at(995, 29, 995, 32);
inline constexpr SrcLoc checkIndexInAccum = here.at(1000, 24, 1000, 34);
inline constexpr SrcLoc updInUpdate = here.at(1007, 28, 1007, 31);
inline constexpr SrcLoc checkIndexInUpdate = here.at(1011, 17, 1011, 27);
// `internalError`, pushed when a known-size materialisation overfills.
inline constexpr SrcLoc internalErrorInMunstream = here.at(1003, 21, 1003, 34);
inline constexpr SrcLoc internalErrorInVunstream = here.at(1051, 21, 1051, 34);
inline constexpr SrcLoc internalErrorInMunstreamR = here.at(1093, 21, 1093, 34);
inline constexpr SrcLoc internalErrorInPartition = here.at(1141, 21, 1141, 34);
// `internalError`, pushed when a stream writes past the array it fills.
inline constexpr SrcLoc internalErrorInFill = here.at(1207, 21, 1207, 34);
}  // namespace site

namespace detail {

using Data::Vector::Internal::CallerLocation;
using Data::Vector::Internal::GivenChain;

// A caller's chain with one more entry of this module pushed on it (a frozen
// chain stays as it is).
template <class O>
struct Under {
  O origin;
  std::string_view function;
  const Platform::SrcLoc& at;
  CallStack get() const { return CallStack(origin.get()).push(function, at); }
};

// This module's internal errors (`internalError` at `at`).
[[noreturn]] inline void failOverfilled(std::string_view op, const Platform::SrcLoc& at, Int n) {
  Data::Vector::Internal::failOverfilled(moduleName, op, at, n);
}

// A stream given to a fill that yields more than the array's n positions.
[[noreturn]] inline void failStreamTooLong(std::string_view op, Int n) {
  Data::Vector::Internal::failStreamTooLong(moduleName, op, site::internalErrorInFill, n);
}

}  // namespace detail

}  // namespace Data::Vector::Generic::Mutable
