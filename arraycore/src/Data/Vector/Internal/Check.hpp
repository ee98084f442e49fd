#pragma once
// The argument checks of the library (index, slice, length), the guarded
// check, the kinds of check, and the two raisers through which every check
// failure leaves.
//
// The pass path of a check is inline: one test of the kind, the comparisons,
// nothing allocated. Messages and call-site entries are built only after a
// failure, in the out-of-line cold raisers below.
//
// Integer and condition arguments are plain values or deferred ones (a
// Platform::Lazy or a callable taking no arguments); a deferred argument is
// evaluated only when the check is really performed, left to right. A check
// returns its last argument x when it passes. C++ evaluates x before the call,
// so code that must not compute x unless the check passes uses the forms
// without x and computes it afterwards.
#include <arraycore_export.h>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace Data::Vector::Internal::Check {

using Platform::CallStack;
using Platform::Int;

// The kind of a check. Only Bounds checks are performed; Unsafe and Internal
// checks pass without looking at their other arguments.
enum class Checks : std::uint8_t { Bounds, Unsafe, Internal };

inline constexpr std::string_view moduleName = "Data.Vector.Internal.Check";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Internal/Check";

// The entries this module pushes on a failure, by who pushes them.
namespace site {
using Platform::SrcLoc;
// `error`, pushed by internalError.
inline constexpr SrcLoc errorInInternalError{packageId, moduleName, sourceFile, 89, 5, 89, 12};
// `internalError`, pushed by checkError for kind Internal.
inline constexpr SrcLoc internalErrorInCheckError{packageId, moduleName, sourceFile, 99, 19, 99, 32};
// `error`, pushed by checkError for any other kind.
inline constexpr SrcLoc errorInCheckError{packageId, moduleName, sourceFile, 100, 12, 100, 19};
// `checkError`, pushed by every failing check before it calls checkError.
inline constexpr SrcLoc checkErrorInCheck{packageId, moduleName, sourceFile, 106, 17, 106, 27};
// `check`, pushed by checkIndex, checkLength and checkSlice.
inline constexpr SrcLoc checkInCheckIndex{packageId, moduleName, sourceFile, 119, 5, 119, 10};
inline constexpr SrcLoc checkInCheckLength{packageId, moduleName, sourceFile, 132, 22, 132, 27};
inline constexpr SrcLoc checkInCheckSlice{packageId, moduleName, sourceFile, 146, 5, 146, 10};
}  // namespace site

// Message builders. Built only on the failure path.
// "index out of bounds (i,n)"
ARRAYCORE_API std::string checkIndex_msgHash(Int i, Int n);
// "invalid slice (i,m,n)": start, length, array length.
ARRAYCORE_API std::string checkSlice_msgHash(Int i, Int m, Int n);
// "negative length n"
ARRAYCORE_API std::string checkLength_msgHash(Int n);
// The slice message of deferred integers: forces i, then m, then n.
ARRAYCORE_API std::string checkSlice_msg(const Platform::Lazy<Int>& i, const Platform::Lazy<Int>& m,
                                         const Platform::Lazy<Int>& n);

// Raises the message with `error` pushed on the chain; kind Internal goes
// through internalError with `internalError` pushed instead. A caller that
// carries its own test pushes the `checkError` entry (site::checkErrorInCheck)
// itself, as the checks below do.
[[noreturn]] ARRAYCORE_API void checkError(const CallStack& chain, Checks kind, std::string_view message);

// Raises the two banner lines and the message, each ending in a newline, with
// `error` pushed on the chain.
[[noreturn]] ARRAYCORE_API void internalError(const CallStack& chain, std::string_view message);

namespace detail {

// The failure paths of the checks: build the message and the entries, raise.
[[noreturn]] ARRAYCORE_API void failIndex(const CallStack& chain, Int i, Int n);
[[noreturn]] ARRAYCORE_API void failSlice(const CallStack& chain, Int i, Int m, Int n);
[[noreturn]] ARRAYCORE_API void failLength(const CallStack& chain, Int n);
[[noreturn]] ARRAYCORE_API void failCheck(const CallStack& chain, std::string_view message);

// What a check gives back: a reference for an lvalue, a value moved out of an
// rvalue (never a reference to a temporary).
template <class X>
using Passed = std::conditional_t<std::is_lvalue_reference_v<X>, X, std::remove_cvref_t<X>>;

template <class A, class T>
concept LazyOf = Platform::IsLazy<A> && std::same_as<typename std::remove_cvref_t<A>::value_type, T>;

template <class A, class T>
concept ThunkOf = !Platform::IsLazy<A> && std::invocable<const std::remove_cvref_t<A>&> &&
                  std::convertible_to<std::invoke_result_t<const std::remove_cvref_t<A>&>, T>;

template <class A>
concept IntArg = std::integral<std::remove_cvref_t<A>> || LazyOf<A, Int> || ThunkOf<A, Int>;

template <class A>
concept BoolArg = std::same_as<std::remove_cvref_t<A>, bool> || LazyOf<A, bool> || ThunkOf<A, bool>;

template <class A>
concept TextArg = std::convertible_to<const A&, std::string_view> || LazyOf<A, std::string> || ThunkOf<A, std::string>;

template <class T, class A>
inline T eval(const A& a) {
  if constexpr (Platform::IsLazy<A>)
    return a.get();
  else if constexpr (std::invocable<const A&>)
    return static_cast<T>(a());
  else
    return static_cast<T>(a);
}

template <class A>
[[noreturn]] void failCheckWith(const CallStack& chain, const A& message) {
  if constexpr (std::convertible_to<const A&, std::string_view>) {
    failCheck(chain, std::string_view(message));
  } else {
    const std::string text = eval<std::string>(message);
    failCheck(chain, text);
  }
}

}  // namespace detail

// True exactly for Bounds.
constexpr bool doChecks(Checks kind) noexcept { return kind == Checks::Bounds; }

// i < n compared as unsigned 64-bit integers: a negative i is never in range.
constexpr bool inRange(Int i, Int n) noexcept { return Platform::inRangeUnsigned(i, n); }

// Fails unless i < n (unsigned). Pushes `check` (site::checkInCheckIndex), then `checkError`.
template <detail::IntArg I, detail::IntArg N>
inline void checkIndex(const CallStack& chain, Checks kind, const I& i, const N& n) {
  if (kind != Checks::Bounds) return;
  const Int iv = detail::eval<Int>(i);
  const Int nv = detail::eval<Int>(n);
  if (!inRange(iv, nv)) [[unlikely]]
    detail::failIndex(chain, iv, nv);
}
template <detail::IntArg I, detail::IntArg N, class X>
[[nodiscard]] inline detail::Passed<X> checkIndex(const CallStack& chain, Checks kind, const I& i, const N& n,
                                                  X&& x) {
  checkIndex(chain, kind, i, n);
  return std::forward<X>(x);
}

// Fails unless 0 <= i, 0 <= m and i + m <= n, tested without forming i + m.
// Pushes `check` (site::checkInCheckSlice), then `checkError`.
template <detail::IntArg I, detail::IntArg M, detail::IntArg N>
inline void checkSlice(const CallStack& chain, Checks kind, const I& i, const M& m, const N& n) {
  if (kind != Checks::Bounds) return;
  // The message needs all three, so a failure evaluates them all anyway.
  const Int iv = detail::eval<Int>(i);
  const Int mv = detail::eval<Int>(m);
  const Int nv = detail::eval<Int>(n);
  // i > n is tested first so that n - i cannot wrap when n is negative.
  if (iv < 0 || mv < 0 || iv > nv || mv > nv - iv) [[unlikely]]
    detail::failSlice(chain, iv, mv, nv);
}
template <detail::IntArg I, detail::IntArg M, detail::IntArg N, class X>
[[nodiscard]] inline detail::Passed<X> checkSlice(const CallStack& chain, Checks kind, const I& i, const M& m,
                                                  const N& n, X&& x) {
  checkSlice(chain, kind, i, m, n);
  return std::forward<X>(x);
}

// Fails unless n >= 0. Pushes `check` (site::checkInCheckLength), then `checkError`.
template <detail::IntArg N>
inline void checkLength(const CallStack& chain, Checks kind, const N& n) {
  if (kind != Checks::Bounds) return;
  const Int nv = detail::eval<Int>(n);
  if (nv < 0) [[unlikely]]
    detail::failLength(chain, nv);
}
template <detail::IntArg N, class X>
[[nodiscard]] inline detail::Passed<X> checkLength(const CallStack& chain, Checks kind, const N& n, X&& x) {
  checkLength(chain, kind, n);
  return std::forward<X>(x);
}

// Fails with the message unless the condition holds. Pushes only `checkError`.
// The message is evaluated only on failure.
template <detail::TextArg S, detail::BoolArg B>
inline void check(const CallStack& chain, Checks kind, const S& message, const B& condition) {
  if (kind != Checks::Bounds) return;
  if (!detail::eval<bool>(condition)) [[unlikely]]
    detail::failCheckWith(chain, message);
}
template <detail::TextArg S, detail::BoolArg B, class X>
[[nodiscard]] inline detail::Passed<X> check(const CallStack& chain, Checks kind, const S& message,
                                             const B& condition, X&& x) {
  check(chain, kind, message, condition);
  return std::forward<X>(x);
}

}  // namespace Data::Vector::Internal::Check
