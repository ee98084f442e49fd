#pragma once
// The module's name, its call sites, its error values, the allocation rule
// and the one using-directive through which the generic mutable operations
// reach primitive mutable arrays (qualified lookup finds this module's own
// version first).
//
// The allocation rule. Every operation of the family that creates storage for
// n elements goes through allocate<T>(n), which tests, in this order:
//   n < 0          "Primitive.basicUnsafeNew: negative length: n"
//                  chain `error` at src/Data/Vector/Primitive/Mutable 139:15-139:20;
//   size 0         the arithmetic division-by-zero error;
//   n > maxInt / size
//                  "Primitive.basicUnsafeNew: length too large: n"
//                  chain `error` at src/Data/Vector/Primitive/Mutable 140:16-140:21;
// and then allocates n * size bytes, uninitialised. Nothing is allocated or
// written before a failing test.
#include <arraycore_export.h>

#include <string_view>

#include <Data/Primitive/ByteArray.hpp>
#include <Data/Primitive/Types.hpp>
#include <Data/Vector/Generic/Mutable/Base.hpp>
#include <Data/Vector/Internal/FixedChecks.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Data/Vector/Internal/Raise.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Primitive::Mutable {

using Data::Primitive::MutableByteArray;
using Data::Primitive::Prim;
using Data::Primitive::PrimType;
using Platform::Int;

// Every generic mutable operation, for the operations this module does not
// define itself.
using namespace Data::Vector::Generic::Mutable;

inline constexpr std::string_view moduleName = "Data.Vector.Primitive.Mutable";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Primitive/Mutable";

// The entries of the allocation rule's fixed chains.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr SrcLoc errorInNegativeLength{packageId, moduleName, sourceFile, 139, 15, 139, 20};
inline constexpr SrcLoc errorInLengthTooLarge{packageId, moduleName, sourceFile, 140, 16, 140, 21};
// The bottoms of the fixed chains of the checked operations.
inline constexpr Data::Vector::Internal::Module here{packageId, moduleName, sourceFile};
inline constexpr SrcLoc sliceInSlice = here.at(198, 9, 198, 16);
inline constexpr SrcLoc newInNew = here.at(281, 7, 281, 12);
inline constexpr SrcLoc growInGrow = here.at(369, 8, 369, 14);
inline constexpr SrcLoc readInRead = here.at(403, 8, 403, 14);
inline constexpr SrcLoc writeInWrite = here.at(425, 9, 425, 16);
inline constexpr SrcLoc modifyInModify = here.at(430, 10, 430, 18);
inline constexpr SrcLoc modifyMInModifyM = here.at(437, 11, 437, 20);
inline constexpr SrcLoc swapInSwap = here.at(442, 8, 442, 14);
inline constexpr SrcLoc exchangeInExchange = here.at(447, 12, 447, 22);
inline constexpr SrcLoc copyInCopy = here.at(498, 8, 498, 14);
inline constexpr SrcLoc moveInMove = here.at(521, 8, 521, 14);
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
// `error`, pushed on the caller's chain by unsafeCast.
inline constexpr SrcLoc errorInUnsafeCast = here.at(707, 17, 707, 22);
}  // namespace site

namespace detail {
[[noreturn]] ARRAYCORE_API void failNegativeLength(Int n);
[[noreturn]] ARRAYCORE_API void failLengthTooLarge(Int n);
// "Element size mismatch", with `error` at `at` (the speaking module's
// unsafeCast) pushed on the caller's chain.
[[noreturn]] ARRAYCORE_API void failElementSize(const Platform::CallStack& chain, const Platform::SrcLoc& at);
// The checked operations, reporting this module's fixed chains.
using Checked = Data::Vector::Internal::FixedChecks<site::Fixed>;
}  // namespace detail

// The byte count of n elements of `size` bytes, after the allocation rule's
// tests (which raise).
inline Int allocationBytes(Int n, Int size) {
  if (n < 0) [[unlikely]]
    Data::Vector::Primitive::Mutable::detail::failNegativeLength(n);
  if (size == 0) [[unlikely]]
    Platform::divideByZero();
  if (n > Platform::maxInt / size) [[unlikely]]
    Data::Vector::Primitive::Mutable::detail::failLengthTooLarge(n);
  return n * size;
}

// A fresh byte array for n elements of T, by the allocation rule. One
// allocation; contents not initialised.
template <PrimType T>
MutableByteArray allocate(Int n) {
  return Data::Primitive::newByteArray(Data::Vector::Primitive::Mutable::allocationBytes(n, Prim<T>::sizeOf));
}

}  // namespace Data::Vector::Primitive::Mutable
