#pragma once
// The module's name and the one using-directive through which the generic
// mutable operations reach unboxed mutable arrays (qualified lookup finds
// this module's own version first).
#include <string_view>

#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/FixedChecks.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Unboxed::Mutable {

using Platform::Int;

// Every generic mutable operation, for the operations this module does not
// define itself.
using namespace Data::Vector::Generic::Mutable;

inline constexpr std::string_view moduleName = "Data.Vector.Unboxed.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Unboxed/Mutable";

// The bottoms of the fixed chains of the checked operations: none takes a
// chain from its caller.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
inline constexpr SrcLoc sliceInSlice = here.at(105, 9, 105, 16);
inline constexpr SrcLoc newInNew = here.at(188, 7, 188, 12);
inline constexpr SrcLoc growInGrow = here.at(276, 8, 276, 14);
inline constexpr SrcLoc readInRead = here.at(310, 8, 310, 14);
inline constexpr SrcLoc writeInWrite = here.at(332, 9, 332, 16);
inline constexpr SrcLoc modifyInModify = here.at(337, 10, 337, 18);
inline constexpr SrcLoc modifyMInModifyM = here.at(344, 11, 344, 20);
inline constexpr SrcLoc swapInSwap = here.at(349, 8, 349, 14);
inline constexpr SrcLoc exchangeInExchange = here.at(354, 12, 354, 22);
inline constexpr SrcLoc copyInCopy = here.at(405, 8, 405, 14);
inline constexpr SrcLoc moveInMove = here.at(428, 8, 428, 14);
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


}  // namespace Data::Vector::Unboxed::Mutable
