/*
 * Tests for an exact decimal number held as an integer coefficient c and a base-ten exponent e,
 * with value c * 10^e. Fixed tables check the three text notations, ordering across different
 * representations of one value, and the digits taken from floating-point values. Rapidcheck
 * properties compare order against exact integer arithmetic, parse each notation back to an exact
 * rational, and read Exponent output back to the original double. The helpers sci and exactValue
 * feed these checks from decimal text, so coefficients can be wider than Int.
 */
#include <Data/Scientific.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <Platform/Int.hpp>

namespace scientific_test {

namespace {

using Data::Scientific::FPFormat;
using Data::Scientific::Scientific;
using Data::Scientific::formatScientific;
using Platform::Int;

// Builds the coefficient from decimal text, so cases can use coefficients wider than Int, such as
// the 30-digit one below.
Scientific sci(const char* c, Int e) { return Scientific(mpz_class(c), e); }

// One value, c * 10^e, with the text each of the three notations must produce for it.
struct NotationCase {
  const char* c;
  Int e;
  const char* fixed;
  const char* exponent;
  const char* generic;
};

TEST(Scientific, NotationsOfOneNumberAgree) {
  const std::vector<NotationCase> cases = {
      {"1", 0, "1.0", "1.0e0", "1.0"},
      {"125", -1, "12.5", "1.25e1", "12.5"},
      {"100", 0, "100.0", "1.0e2", "100.0"},
      {"1", -3, "0.001", "1.0e-3", "1.0e-3"},
      {"15", -4, "0.0015", "1.5e-3", "1.5e-3"},
      {"1", 20, "100000000000000000000.0", "1.0e20", "1.0e20"},
      {"123456789", 0, "123456789.0", "1.23456789e8", "1.23456789e8"},
      {"12345678", -1, "1234567.8", "1.2345678e6", "1234567.8"},
      {"12345678", 0, "12345678.0", "1.2345678e7", "1.2345678e7"},
      {"1234567", 0, "1234567.0", "1.234567e6", "1234567.0"},
      {"100", -2, "1.0", "1.0e0", "1.0"},
      {"1", -1, "0.1", "1.0e-1", "0.1"},
      {"0", 0, "0.0", "0.0e0", "0.0"},
      {"0", -5, "0.0", "0.0e0", "0.0"},
      {"0", 7, "0.0", "0.0e0", "0.0"},
      {"-25", -1, "-2.5", "-2.5e0", "-2.5"},
      {"-3", 2, "-300.0", "-3.0e2", "-300.0"},
      {"-1", -2, "-0.01", "-1.0e-2", "-1.0e-2"},
      {"1200", -2, "12.0", "1.2e1", "12.0"},
      {"123456789012345678901234567890", -10, "12345678901234567890.123456789", "1.2345678901234567890123456789e19",
       "1.2345678901234567890123456789e19"},
  };
  // Each case is checked in all three notations, and the trace names it as c, then "e", then e, so
  // a failure shows which value went wrong.
  for (const auto& k : cases) {
    const Scientific x = sci(k.c, k.e);
    SCOPED_TRACE(std::string(k.c) + "e" + std::to_string(k.e));
    EXPECT_EQ(formatScientific(FPFormat::Fixed, x), k.fixed);
    EXPECT_EQ(formatScientific(FPFormat::Exponent, x), k.exponent);
    EXPECT_EQ(formatScientific(FPFormat::Generic, x), k.generic);
  }
}

TEST(Scientific, ExponentsAtTheEndsOfIntAreWrittenExactly) {
  const Int big = std::numeric_limits<Int>::max();
  const Int small = std::numeric_limits<Int>::min();
  EXPECT_EQ(formatScientific(FPFormat::Exponent, sci("1", big)), "1.0e9223372036854775807");
  // 25 * 10^max is 2.5 * 10^(max+1), so the expected exponent is one past Int's maximum and must
  // still be written exactly.
  EXPECT_EQ(formatScientific(FPFormat::Exponent, sci("25", big)), "2.5e9223372036854775808");
  EXPECT_EQ(formatScientific(FPFormat::Generic, sci("-7", small)), "-7.0e-9223372036854775808");
  // 12 * 10^min is 1.2 * 10^(min+1), so the exponent written here is min plus one.
  EXPECT_EQ(formatScientific(FPFormat::Exponent, sci("12", small)), "1.2e-9223372036854775807");
  // Trailing zeros of the coefficient move into the exponent.
  EXPECT_EQ(formatScientific(FPFormat::Exponent, sci("1000", big - 1)), "1.0e9223372036854775809");
}

TEST(Scientific, ComparesByValueWhateverTheRepresentation) {
  EXPECT_EQ(sci("100", -2), sci("1", 0));
  EXPECT_EQ(sci("0", 5), sci("0", -9));
  EXPECT_LT(sci("-1", 0), sci("0", 0));
  EXPECT_LT(sci("-2", 0), sci("-1", 0));
  EXPECT_LT(sci("99", 0), sci("1", 2));
  EXPECT_LT(sci("1", 2), sci("101", 0));
  // 10^19 is above Int's maximum, so these coefficients exist only as big integers, and one more
  // than 10^19 must still compare greater than 1e19.
  EXPECT_GT(sci("10000000000000000001", 0), sci("1", 19));
  EXPECT_EQ(sci("10000000000000000000", 0), sci("1", 19));
  // Huge exponents compare without expanding 10^|e| (which could not fit).
  const Int big = std::numeric_limits<Int>::max();
  const Int small = std::numeric_limits<Int>::min();
  // 1 * 10^max is ten times 1 * 10^(max-1), so it beats a coefficient of 9 at the lower exponent;
  // the same factor of ten decides each of these lines.
  EXPECT_GT(sci("1", big), sci("9", big - 1));
  EXPECT_LT(sci("1", small), sci("1", small + 1));
  EXPECT_GT(sci("1", small), sci("0", 0));
  // With negative coefficients the order flips: -10^max lies below -10^(max-1).
  EXPECT_LT(sci("-1", big), sci("-1", big - 1));
  EXPECT_EQ(sci("10", big - 1), sci("1", big));
  EXPECT_LT(sci("1", small), sci("1", big));
}

RC_GTEST_PROP(Scientific, OrderAgreesWithExactRationals, (long a, int ea, long b, int eb)) {
  // The exponents are reduced mod 30, giving -29 to 29 with the sign of the generated int, so 10
  // to the exponent difference stays small enough to expand.
  const Int xa = ea % 30, xb = eb % 30;
  const Scientific x(mpz_class(a), xa), y(mpz_class(b), xb);
  // Both scaled to the smaller exponent: exact integers.
  const Int lo = std::min(xa, xb);
  mpz_class p, q, s;
  // xa - lo and xb - lo are never negative, so the unsigned casts keep their values; for example
  // a=3, xa=2, b=250, xb=0 gives lo=0, p=300, q=250, so x must compare greater than y.
  mpz_ui_pow_ui(s.get_mpz_t(), 10, static_cast<unsigned long>(xa - lo));
  p = mpz_class(a) * s;
  mpz_ui_pow_ui(s.get_mpz_t(), 10, static_cast<unsigned long>(xb - lo));
  q = mpz_class(b) * s;
  // Order and equality must both match the integers, so 3e2 and 300e0 have to compare equal.
  RC_ASSERT((x < y) == (p < q));
  RC_ASSERT((x == y) == (p == q));
}

// The exact value of a text "[-]digits[.digits][e[-]digits]", or nothing for
// any other shape.
std::optional<mpq_class> exactValue(const std::string& t) {
  // The digits before and after the point are joined into one integer, and shift records how far
  // the point moved, with the exponent added to it: "-1.25e1" gives digits "125", shift -2 + 1 =
  // -1, value -125/10 = -25/2.
  std::size_t i = 0;
  const bool negative = i < t.size() && t[i] == '-';
  if (negative) ++i;
  const auto digitsFrom = [&t](std::size_t k) {
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    return k;
  };
  std::size_t end = digitsFrom(i);
  // A text with no integer part, such as ".5" or an empty text, is refused.
  if (end == i) return std::nullopt;
  std::string digits = t.substr(i, end - i);
  Int shift = 0;
  if (end < t.size() && t[end] == '.') {
    const std::size_t fracEnd = digitsFrom(end + 1);
    // A point with no digits after it, such as "1.", is refused too, so a notation must always
    // write a digit there.
    if (fracEnd == end + 1) return std::nullopt;
    digits += t.substr(end + 1, fracEnd - end - 1);
    shift = -static_cast<Int>(fracEnd - end - 1);
    end = fracEnd;
  }
  if (end < t.size() && t[end] == 'e') {
    std::size_t k = end + 1;
    const bool minus = k < t.size() && t[k] == '-';
    if (minus) ++k;
    const std::size_t expEnd = digitsFrom(k);
    if (expEnd == k) return std::nullopt;
    const Int x = std::stoll(t.substr(k, expEnd - k));
    shift += minus ? -x : x;
    end = expEnd;
  }
  // Any text left over, such as a second point or an "E", makes the shape wrong.
  if (end != t.size()) return std::nullopt;
  mpz_class c(digits, 10), p;
  if (negative) c = -c;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(shift < 0 ? -shift : shift));
  // A negative shift divides by 10^|shift| and a positive one multiplies; canonicalize reduces the
  // fraction, so that comparing with another rational compares values rather than unreduced
  // numerators and denominators.
  mpq_class q = shift < 0 ? mpq_class(c, p) : mpq_class(c * p);
  q.canonicalize();
  return q;
}

// Each notation writes the exact value of c * 10^e: Fixed without an
// exponent, Exponent with one digit before the point and no trailing zero
// after it, Generic as Fixed exactly when the point position (the value is
// 0.d1d2... * 10^p) is 0 to 7.
RC_GTEST_PROP(Scientific, NotationsWriteTheExactValue, ()) {
  // Coefficient digits: up to 40 characters from '0' to '9', leading zeros allowed, followed by up
  // to 24 zeros so that trailing zeros are exercised.
  const std::string body = *rc::gen::resize(40, rc::gen::nonEmpty(rc::gen::container<std::string>(
                                                    rc::gen::inRange('0', static_cast<char>('9' + 1)))));
  const std::size_t zeros = *rc::gen::inRange<std::size_t>(0, 25);
  const bool negative = *rc::gen::arbitrary<bool>();
  mpz_class c(body + std::string(zeros, '0'), 10);
  if (negative) c = -c;
  // The point position, often around where Generic switches.
  const Int digits = sgn(c) == 0 ? 0 : static_cast<Int>(mpz_class(abs(c)).get_str().size());
  // Since e = r - digits, a nonzero value's point position equals r. Two of the three generators
  // pick r from -1 to 8, straddling Generic's 0 to 7 range at both ends, and the third spreads it
  // from -45 to 45.
  const Int e = *rc::gen::oneOf(rc::gen::inRange<Int>(-1, 9), rc::gen::inRange<Int>(-1, 9), rc::gen::inRange<Int>(-45, 46)) - digits;
  const Scientific x(c, e);
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
  // The expected value is built the same way exactValue builds a parsed one, so the comparisons
  // below are between canonical rationals.
  mpq_class value = e < 0 ? mpq_class(c, p) : mpq_class(c * p);
  value.canonicalize();

  const std::string fixed = formatScientific(FPFormat::Fixed, x);
  const std::string exponent = formatScientific(FPFormat::Exponent, x);
  RC_LOG() << c.get_str() << "e" << e << ": " << fixed << " " << exponent << "\n";
  RC_ASSERT(exactValue(fixed) == std::optional<mpq_class>(value));
  RC_ASSERT(fixed.find('e') == std::string::npos);
  RC_ASSERT(exactValue(exponent) == std::optional<mpq_class>(value));
  const std::size_t from = sgn(c) < 0 ? 1 : 0;
  // The mantissa is the text between an optional sign and the 'e'.
  const std::string mantissa = exponent.substr(from, exponent.find('e') - from);
  RC_ASSERT(mantissa[1] == '.');
  const bool zero = sgn(c) == 0;
  // A nonzero mantissa must start with a nonzero digit, so "12.5" or "0.5" as a mantissa would
  // fail.
  RC_ASSERT((zero ? mantissa == "0.0" : mantissa[0] != '0'));
  // Only a one-digit fraction may be 0: "1.0" passes, "1.50" fails.
  RC_ASSERT(mantissa.size() == 3 || mantissa.back() != '0');

  // For example c=125, e=-1 has 3 digits and point 2, so Generic gives the fixed "12.5"; c=1, e=-3
  // gives point -2 and the exponent form "1.0e-3".
  const Int point = zero ? 0 : digits + e;
  const bool positional = point >= 0 && point <= 7;
  RC_ASSERT(formatScientific(FPFormat::Generic, x) == (positional ? fixed : exponent));
}

TEST(Scientific, FloatsTakeTheirShortestDigits) {
  using Data::Scientific::fromFloatDigits;
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(0.1)), "0.1");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(0.1f)), "0.1");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(-1.5e300)), "-1.5e300");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(5.0)), "5.0");
  // 4.9e-324 is the smallest subnormal double; its shortest digits are a single 5, so it is
  // written as 5.0e-324.
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(4.9e-324)), "5.0e-324");
  // The ends of both types, their subnormals and negative zero: the digits
  // of the value's own type, as a coefficient and exponent with no
  // trailing zeros of the binary expansion.
  struct Case {
    Scientific x;
    const char* coefficient;
    Int exponent;
  };
  // The double maximum, 1.7976931348623157e308, is the 17-digit coefficient times 10^(308-16) =
  // 10^292. 1e23 gives coefficient 1 although no double equals 10^23 exactly, because the shortest
  // digits that read back to it are taken. Negative zero gives coefficient 0 and exponent 0, with
  // no sign kept.
  const Case cases[] = {
      {fromFloatDigits(std::numeric_limits<double>::max()), "17976931348623157", 292},
      {fromFloatDigits(std::numeric_limits<double>::min()), "22250738585072014", -324},
      {fromFloatDigits(std::nextafter(std::numeric_limits<double>::min(), 0.0)), "2225073858507201", -323},
      {fromFloatDigits(-std::numeric_limits<double>::denorm_min()), "-5", -324},
      {fromFloatDigits(1e23), "1", 23},
      {fromFloatDigits(-0.0), "0", 0},
      {fromFloatDigits(std::numeric_limits<float>::max()), "34028235", 31},
      {fromFloatDigits(std::numeric_limits<float>::denorm_min()), "1", -45},
      {fromFloatDigits(std::nextafter(std::numeric_limits<float>::min(), 0.0f)), "11754942", -45},
      {fromFloatDigits(-0.0f), "0", 0},
      // A long double beyond double's range, both ways.
      {fromFloatDigits(1e400L), "1", 400},
      {fromFloatDigits(-2.5e-4000L), "-25", -4001},
      {fromFloatDigits(0.1L), "1", -1},
  };
  // The coefficient and the exponent are compared separately, not just the value, so a result with
  // trailing zeros such as 10 * 10^22 would fail.
  for (const Case& k : cases) {
    EXPECT_EQ(k.x.coefficient(), mpz_class(k.coefficient, 10)) << k.coefficient;
    EXPECT_EQ(k.x.base10Exponent(), k.exponent) << k.coefficient;
  }
}

RC_GTEST_PROP(Scientific, FloatDigitsReadBackToTheFloat, (double d)) {
  // Infinities and NaN are discarded, since they have no digits to write.
  RC_PRE(std::isfinite(d));
  const std::string t = formatScientific(FPFormat::Exponent, Data::Scientific::fromFloatDigits(d));
  // stod must return the same double, so the digits, though shortest, still single out d.
  RC_ASSERT(std::stod(t) == d);
}

}  // namespace

}  // namespace scientific_test
