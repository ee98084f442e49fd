#pragma once
// The plumbing every checked operation shares: how a module names its call
// sites, where a failing check gets its caller's chain, the one checked slice,
// and the cold raisers through which the modules' checks fail. A raiser is
// told which module speaks (its site records, its name), so a module declares
// only its sites:
//
//   inline constexpr Data::Vector::Internal::Module here{packageId, "Data.Vector.X", "src/Data/Vector/X"};
//   namespace site { inline constexpr SrcLoc checkIndexInIndex = here.at(10, 3, 10, 13); }
//   ... Data::Vector::Internal::checkIndexFrom(origin, site::checkIndexInIndex, i, n);
#include <arraycore_export.h>

#include <source_location>
#include <string_view>

#include <Data/Vector/Internal/Check.hpp>
#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>

namespace Data::Vector::Internal {

using Platform::CallStack;
using Platform::Int;
using Platform::SrcLoc;

// A module as its call-site records name it.
struct Module {
  std::string_view package;
  std::string_view name;
  std::string_view file;
  // The record of a call written at the given lines and columns of the module.
  constexpr SrcLoc at(int startLine, int startCol, int endLine, int endCol) const noexcept {
    return SrcLoc{package, name, file, startLine, startCol, endLine, endCol};
  }
};

// Where a failing check gets its caller's chain: given, or made from the
// caller's location only when it fails.
struct GivenChain {
  const CallStack& chain;
  const CallStack& get() const noexcept { return chain; }
};
struct CallerLocation {
  std::string_view function;
  std::source_location where;
  CallStack get() const { return CallStack::fromCaller(function, where); }
};
// A fixed chain of one entry, `function` at `loc`, made only when a check
// fails: a module's operation that reports its own call site and nothing of
// its caller's.
struct FixedSite {
  std::string_view function;
  const SrcLoc& loc;
  CallStack get() const { return CallStack().push(function, loc); }
};

// Cold raisers. The caller's chain gets the module's entry (`checkIndex`,
// `checkSlice`, `checkLength`, `check` at `own`) pushed, then the check's own
// entries go on top.
[[noreturn]] ARRAYCORE_API void failIndex(const CallStack& chain, const SrcLoc& own, Int i, Int n);
[[noreturn]] ARRAYCORE_API void failSlice(const CallStack& chain, const SrcLoc& own, Int i, Int m, Int n);
[[noreturn]] ARRAYCORE_API void failLength(const CallStack& chain, const SrcLoc& own, Int n);
[[noreturn]] ARRAYCORE_API void failCheck(const CallStack& chain, const SrcLoc& own, std::string_view message);
// The same over a fixed chain of one entry: `fn` at `bottom`.
[[noreturn]] ARRAYCORE_API void failIndexUnder(std::string_view fn, const SrcLoc& bottom, const SrcLoc& own, Int i,
                                               Int n);
[[noreturn]] ARRAYCORE_API void failSliceUnder(std::string_view fn, const SrcLoc& bottom, const SrcLoc& own, Int i,
                                               Int m, Int n);
[[noreturn]] ARRAYCORE_API void failLengthUnder(std::string_view fn, const SrcLoc& bottom, const SrcLoc& own, Int n);
// The internal error of a materialiser `op` of module `module`, with
// `internalError` at `at`: more elements than the size hint of n.
[[noreturn]] ARRAYCORE_API void failOverfilled(std::string_view module, std::string_view op, const SrcLoc& at, Int n);
// The same for a stream that fills an existing array of n elements and
// yields more than n.
[[noreturn]] ARRAYCORE_API void failStreamTooLong(std::string_view module, std::string_view op, const SrcLoc& at,
                                                  Int n);

// Fails unless 0 <= i < n, with the chain `origin` gives.
template <class O>
void checkIndexFrom(const O& origin, const SrcLoc& own, Int i, Int n) {
  if (!Check::inRange(i, n)) [[unlikely]]
    failIndex(origin.get(), own, i, n);
}

// The m elements of v from i, immutable or mutable (Impl is its class
// implementation); fails unless 0 <= i, 0 <= m and i + m <= length.
template <class Impl, class O, class A>
A sliceFrom(const O& origin, const SrcLoc& own, Int i, Int m, const A& v) {
  const Int n = Impl::basicLength(v);
  // i > n first, so that n - i cannot wrap.
  if (i < 0 || m < 0 || i > n || m > n - i) [[unlikely]]
    failSlice(origin.get(), own, i, m, n);
  return Impl::basicUnsafeSlice(i, m, v);
}

}  // namespace Data::Vector::Internal
