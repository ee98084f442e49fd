#pragma once
// The failures of the bundle operations: the fixed chains of the operations
// that meet the end of a stream too early, the negative position of `at`, and
// the length failure of the checked enumerations. The raisers are cold and
// out of line; the chains are built once, on first use.
#include <arraycore_export.h>

#include <cstdint>
#include <string_view>

#include <Data/Stream/Monadic.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Fusion::Bundle::Monadic {

inline constexpr std::string_view moduleName = "Data.Vector.Fusion.Bundle.Monadic";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Fusion/Bundle/Monadic";

// The entries of this module's fixed chains.
namespace site {
using Data::Vector::Internal::packageId;
using Platform::SrcLoc;
inline constexpr std::string_view streamFile = "src/Data/Stream/Monadic";
inline constexpr SrcLoc inStream(int sl, int sc, int el, int ec) {
  return {Data::Stream::Monadic::packageId, Data::Stream::Monadic::moduleName, streamFile, sl, sc, el, ec};
}
inline constexpr SrcLoc inBundle(int sl, int sc, int el, int ec) {
  return {packageId, moduleName, sourceFile, sl, sc, el, ec};
}
// The checked enumerations: their `len` and `check` records.
inline constexpr SrcLoc lenInEnumFromToInt = inBundle(863, 80, 863, 83);
inline constexpr SrcLoc checkInEnumFromToInt = inBundle(868, 27, 868, 32);
inline constexpr SrcLoc lenInEnumFromToIntlike = inBundle(880, 84, 880, 87);
inline constexpr SrcLoc checkInEnumFromToIntlike = inBundle(885, 27, 885, 32);
inline constexpr SrcLoc lenInEnumFromToBigWord = inBundle(918, 85, 918, 88);
inline constexpr SrcLoc checkInEnumFromToBigWord = inBundle(923, 27, 923, 32);
inline constexpr SrcLoc lenInEnumFromToBigInt = inBundle(962, 84, 962, 87);
inline constexpr SrcLoc checkInEnumFromToBigInt = inBundle(967, 27, 967, 32);
inline constexpr SrcLoc lenInEnumFromToDouble = inBundle(1016, 76, 1016, 79);
inline constexpr SrcLoc checkInEnumFromToDouble = inBundle(1023, 27, 1023, 32);
}  // namespace site

// The operations whose failure on a stream that ends too early carries a
// fixed chain of two entries: `error` in the stream layer, then the operation.
enum class EndedEarly : std::uint8_t { Init, Tail, Head, Last, Index, Foldl1M, Foldl1MPrime, Foldr1M };

// The fixed chain of an operation.
ARRAYCORE_API const Platform::CallStack& endedEarlyChain(EndedEarly op);
// The error of an operation: the empty-stream message with its chain, one
// shared value built on first use.
ARRAYCORE_API const Platform::Error& endedEarlyError(EndedEarly op);
// Raises the operation's error value.
[[noreturn]] ARRAYCORE_API void endedEarly(EndedEarly op);

// Raises "negative index (i)" with the fixed chain of `at`.
[[noreturn]] ARRAYCORE_API void negativeIndex(Platform::Int i);

// The checked enumerations, by the records of their length check.
enum class CheckedEnum : std::uint8_t { Int64, Intlike, BigWord, BigInt, Double };

// Raises "vector too large" through checkError, with `check` and `len` of the
// variant pushed on the caller's chain.
[[noreturn]] ARRAYCORE_API void vectorTooLarge(CheckedEnum which, const Platform::CallStack& caller);

}  // namespace Data::Vector::Fusion::Bundle::Monadic
