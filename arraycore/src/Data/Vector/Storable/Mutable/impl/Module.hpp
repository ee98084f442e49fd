#pragma once
// The module's name, its call sites, its error values and the one
// using-directive through which the generic mutable operations reach
// foreign-memory mutable arrays (qualified lookup finds this module's own
// version first).
//
// Allocation of n elements (basicUnsafeNew, and the start of
// basicUnsafeReplicate and basicUnsafeGrow): n < 0 raises
// "Storable.basicUnsafeNew: negative length: n"; n > 9223372036854775807 /
// max(sizeOf, 1) raises "Storable.basicUnsafeNew: length too large: n"; both
// with a fixed one-entry chain and before anything is allocated.
#include <arraycore_export.h>

#include <string_view>

#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/FixedChecks.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Storable::Mutable {

using Platform::Int;

// Every generic mutable operation, for the operations this module does not
// define itself.
using namespace Data::Vector::Generic::Mutable;

inline constexpr std::string_view moduleName = "Data.Vector.Storable.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Storable/Mutable";

namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
// `error`, the one entry of the allocation errors' chains.
inline constexpr SrcLoc errorInNegativeLength{packageId, moduleName, sourceFile, 162, 15, 162, 20};
inline constexpr SrcLoc errorInLengthTooLarge{packageId, moduleName, sourceFile, 163, 16, 163, 21};
// The bottoms of the fixed chains of the checked operations.
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
inline constexpr SrcLoc sliceInSlice = here.at(297, 9, 297, 16);
inline constexpr SrcLoc newInNew = here.at(380, 7, 380, 12);
inline constexpr SrcLoc growInGrow = here.at(468, 8, 468, 14);
inline constexpr SrcLoc readInRead = here.at(502, 8, 502, 14);
inline constexpr SrcLoc writeInWrite = here.at(525, 9, 525, 16);
inline constexpr SrcLoc modifyInModify = here.at(530, 10, 530, 18);
inline constexpr SrcLoc modifyMInModifyM = here.at(537, 11, 537, 20);
inline constexpr SrcLoc swapInSwap = here.at(543, 8, 543, 14);
inline constexpr SrcLoc exchangeInExchange = here.at(548, 12, 548, 22);
inline constexpr SrcLoc copyInCopy = here.at(599, 8, 599, 14);
inline constexpr SrcLoc moveInMove = here.at(622, 8, 622, 14);
// The entries above, as the fixed-chain operations take them.
struct Fixed {
  static constexpr const SrcLoc& slice = sliceInSlice;
  static constexpr const SrcLoc& new_ = newInNew;
  static constexpr const SrcLoc& grow = growInGrow;
  static constexpr const SrcLoc& read = readInRead;
  static constexpr const SrcLoc& write = writeInWrite;
  static constexpr const SrcLoc& modify = modifyInModify;
  static constexpr const SrcLoc& modifyM = modifyMInModifyM;
  static constexpr const SrcLoc& swap = swapInSwap;
  static constexpr const SrcLoc& exchange = exchangeInExchange;
  static constexpr const SrcLoc& copy = copyInCopy;
  static constexpr const SrcLoc& move = moveInMove;
};
}  // namespace site

namespace detail {
// The checked operations, reporting this module's fixed chains.
using Checked = Data::Vector::Internal::FixedChecks<site::Fixed>;
}  // namespace detail

// The allocation errors: the count in decimal after the fixed text, with the
// fixed one-entry chain and nothing of the caller's.
[[noreturn]] ARRAYCORE_API void errorNegativeLength(Int n);
[[noreturn]] ARRAYCORE_API void errorLengthTooLarge(Int n);

}  // namespace Data::Vector::Storable::Mutable
