#pragma once
// The size hint of a bundle and the arithmetic that derives the hint of a
// result from the hints of its inputs.
//
// A hint is Exact n (exactly n elements), Max n (at most n) or Unknown. The
// form is a plain value; n is a deferred integer, and reading the form never
// forces it. Materialisers allocate once from Exact and Max, so Exact n must
// be the true count and Max n never below it.
//
// Where a result equals an operand, the operand itself is returned (its n
// stays the same cell). The minimums and maximums that the hints of zips and
// cuts need are deferred; + and - are checked and computed at the call.
#include <arraycore_export.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <Data/Vector/Internal/Package.hpp>
#include <Platform/CallStack.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>
#include <Platform/Show.hpp>

namespace Data::Vector::Fusion::Bundle::Size {

using Platform::Int;
using Platform::Lazy;

class Size {
 public:
  enum class Form : std::uint8_t { Exact, Max, Unknown };

  // Unknown.
  Size() noexcept = default;
  Size(Form form, Lazy<Int> n) noexcept : form_(form), n_(std::move(n)) {}

  Form form() const noexcept { return form_; }
  bool isExact() const noexcept { return form_ == Form::Exact; }
  bool isMax() const noexcept { return form_ == Form::Max; }
  bool isUnknown() const noexcept { return form_ == Form::Unknown; }

  // The deferred n of Exact n and Max n; an empty handle for Unknown.
  const Lazy<Int>& bound() const noexcept { return n_; }

 private:
  Form form_ = Form::Unknown;
  Lazy<Int> n_;
};

inline constexpr std::string_view moduleName = "Data.Vector.Fusion.Bundle.Size";
inline constexpr std::string_view sourceFile = "src/Data/Vector/Fusion/Bundle/Size";

// The one entry (`error`) of each fixed failure chain of this module.
namespace site {
using Platform::SrcLoc;
using Data::Vector::Internal::packageId;
inline constexpr SrcLoc mulError{packageId, moduleName, sourceFile, 50, 12, 50, 17};
inline constexpr SrcLoc absError{packageId, moduleName, sourceFile, 51, 12, 51, 17};
inline constexpr SrcLoc signumError{packageId, moduleName, sourceFile, 52, 12, 52, 17};
inline constexpr SrcLoc checkedAddError{packageId, moduleName, sourceFile, 59, 7, 59, 12};
inline constexpr SrcLoc checkedSubtractError{packageId, moduleName, sourceFile, 68, 7, 68, 12};
}  // namespace site

// Constructors; n is not evaluated. O(1), no allocation.
inline Size Exact(Lazy<Int> n) noexcept { return Size(Size::Form::Exact, std::move(n)); }
inline Size Exact(Int n) noexcept { return Exact(Lazy<Int>::value(n)); }
inline Size Max(Lazy<Int> n) noexcept { return Size(Size::Form::Max, std::move(n)); }
inline Size Max(Int n) noexcept { return Max(Lazy<Int>::value(n)); }
inline Size Unknown() noexcept { return Size(); }
// The shared Exact 0.
inline Size exactZero() noexcept { return Exact(Int{0}); }

// Raises "...checkedAdd: overflow: r" with its fixed chain. Every operation
// that adds array lengths reports overflow through this.
[[noreturn]] ARRAYCORE_API void overflowError(Int wrappedSum);

// Checked addition: Unknown absorbs; Exact + Exact is Exact, otherwise Max.
// Forces m then n; raises overflowError when the wrapped sum is below either.
ARRAYCORE_API Size operator+(const Size& a, const Size& b);
// Checked subtraction; see smaller/clampedSubtract for the hints of cuts.
// Raises "...checkedSubtract: underflow: d" when a formed difference is negative.
ARRAYCORE_API Size operator-(const Size& a, const Size& b);
// Not defined for hints: raise their fixed errors without looking at the operands.
[[noreturn]] ARRAYCORE_API Size operator*(const Size& a, const Size& b);
[[noreturn]] ARRAYCORE_API Size abs(const Size& h);
[[noreturn]] ARRAYCORE_API Size signum(const Size& h);
// Exact 0 - h.
ARRAYCORE_API Size negate(const Size& h);
// fromInteger (from an unbounded integer) is in Size/Integer.hpp.

// The hint of the shorter of two bundles (a zip). Minimums deferred.
ARRAYCORE_API Size smaller(const Size& a, const Size& b);
// The hint of the longer of two bundles.
ARRAYCORE_API Size larger(const Size& a, const Size& b);
// The hint of a bundle cut to at most k elements. Minimums deferred, k too.
ARRAYCORE_API Size smallerThan(Int k, const Size& h);
ARRAYCORE_API Size smallerThan(const Lazy<Int>& k, const Size& h);
// The hint of a without as many leading elements as b has. Never raises.
ARRAYCORE_API Size clampedSubtract(const Size& a, const Size& b);
// Exact n becomes Max n; anything else is returned as it is.
ARRAYCORE_API Size toMax(const Size& h);
// n for Exact n, 0 otherwise.
ARRAYCORE_API Int lowerBound(const Size& h);
// n for Exact n and Max n, nothing for Unknown.
ARRAYCORE_API std::optional<Int> upperBound(const Size& h);

// Same form and, for Exact and Max, equal integers (forces both).
ARRAYCORE_API bool operator==(const Size& a, const Size& b);

// Text forms: Unknown, Exact n, Max n (n at precedence 11; parenthesised
// when d >= 11).
ARRAYCORE_API void showsPrec(int d, const Size& h, std::string& out);
ARRAYCORE_API std::string show(const Size& h);
ARRAYCORE_API void showList(std::span<const Size> hs, std::string& out);

}  // namespace Data::Vector::Fusion::Bundle::Size

template <>
struct Platform::Show<Data::Vector::Fusion::Bundle::Size::Size> {
  static void showsPrec(int d, const Data::Vector::Fusion::Bundle::Size::Size& h, std::string& out) {
    Data::Vector::Fusion::Bundle::Size::showsPrec(d, h, out);
  }
};
