#pragma once
// Exact decimal numbers: an unbounded integer coefficient c and an Int
// exponent e, the value c * 10^e. The pair is kept as given (100e-2 and 1e0
// are different representations of one value); comparisons are by value.
//
// Nothing here expands 10^|e|: comparing two numbers costs at most the size
// of their coefficients, and a huge exponent turns into many digits only
// where a notation writes them out (positional notation of 1e-1000000).
#include <arraycore_export.h>

#include <compare>
#include <string>
#include <utility>

#include <gmpxx.h>

#include <Data/Text/Builder.hpp>
#include <Platform/Int.hpp>
#include <Platform/Ordering.hpp>

namespace Data::Scientific {

using Platform::Int;

class Scientific;

namespace detail {
ARRAYCORE_API Platform::Ordering compareValues(const Scientific& a, const Scientific& b);
}  // namespace detail

class Scientific {
 public:
  // Zero.
  Scientific() = default;
  // c * 10^e.
  Scientific(mpz_class c, Int e) : c_(std::move(c)), e_(e) {}

  const mpz_class& coefficient() const noexcept { return c_; }
  Int base10Exponent() const noexcept { return e_; }

  // By value.
  friend bool operator==(const Scientific& a, const Scientific& b) {
    return detail::compareValues(a, b) == Platform::Ordering::EQ;
  }
  friend std::strong_ordering operator<=>(const Scientific& a, const Scientific& b) {
    const Platform::Ordering o = detail::compareValues(a, b);
    return o == Platform::Ordering::LT   ? std::strong_ordering::less
           : o == Platform::Ordering::GT ? std::strong_ordering::greater
                                         : std::strong_ordering::equal;
  }

 private:
  mpz_class c_;
  Int e_ = 0;
};

// c * 10^e.
inline Scientific scientific(mpz_class c, Int e) { return Scientific(std::move(c), e); }

// The value of a finite x from its shortest decimal digits that read back to
// x (0.1 is 1e-1, not the binary fraction); x must be finite. Each type by
// its own digits: a long double beyond double's range keeps its value.
ARRAYCORE_API Scientific fromFloatDigits(double x);
ARRAYCORE_API Scientific fromFloatDigits(float x);
ARRAYCORE_API Scientific fromFloatDigits(long double x);

// The notations.
enum class FPFormat { Exponent, Fixed, Generic };

// x in the notation, with no fixed number of decimals:
//   Exponent: 0.0e0, 5.0e-3, 1.25e2;  Fixed: 0.005, 125.0, 0.0;
//   Generic: Exponent when the point position is below 0 or above 7,
//   Fixed otherwise.
ARRAYCORE_API void appendScientific(FPFormat f, const Scientific& x, std::string& out);
ARRAYCORE_API std::string formatScientific(FPFormat f, const Scientific& x);
inline Data::Text::Builder formatScientificBuilder(FPFormat f, Scientific x) {
  return Data::Text::Builder::unsafeFromWriter(
      [f, x = std::move(x)](std::string& out) { appendScientific(f, x, out); });
}

}  // namespace Data::Scientific
