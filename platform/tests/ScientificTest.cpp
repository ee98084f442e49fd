#include <Data/Scientific.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <Platform/Int.hpp>

namespace scientific_test {

namespace {

using Data::Scientific::FPFormat;
using Data::Scientific::Scientific;
using Data::Scientific::formatScientific;
using Platform::Int;

Scientific sci(const char* c, Int e) { return Scientific(mpz_class(c), e); }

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
  EXPECT_EQ(formatScientific(FPFormat::Exponent, sci("25", big)), "2.5e9223372036854775808");
  EXPECT_EQ(formatScientific(FPFormat::Generic, sci("-7", small)), "-7.0e-9223372036854775808");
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
  EXPECT_GT(sci("10000000000000000001", 0), sci("1", 19));
  EXPECT_EQ(sci("10000000000000000000", 0), sci("1", 19));
  // Huge exponents compare without expanding 10^|e| (which could not fit).
  const Int big = std::numeric_limits<Int>::max();
  const Int small = std::numeric_limits<Int>::min();
  EXPECT_GT(sci("1", big), sci("9", big - 1));
  EXPECT_LT(sci("1", small), sci("1", small + 1));
  EXPECT_GT(sci("1", small), sci("0", 0));
  EXPECT_LT(sci("-1", big), sci("-1", big - 1));
  EXPECT_EQ(sci("10", big - 1), sci("1", big));
  EXPECT_LT(sci("1", small), sci("1", big));
}

RC_GTEST_PROP(Scientific, OrderAgreesWithExactRationals, (long a, int ea, long b, int eb)) {
  const Int xa = ea % 30, xb = eb % 30;
  const Scientific x(mpz_class(a), xa), y(mpz_class(b), xb);
  // Both scaled to the smaller exponent: exact integers.
  const Int lo = std::min(xa, xb);
  mpz_class p, q, s;
  mpz_ui_pow_ui(s.get_mpz_t(), 10, static_cast<unsigned long>(xa - lo));
  p = mpz_class(a) * s;
  mpz_ui_pow_ui(s.get_mpz_t(), 10, static_cast<unsigned long>(xb - lo));
  q = mpz_class(b) * s;
  RC_ASSERT((x < y) == (p < q));
  RC_ASSERT((x == y) == (p == q));
}

TEST(Scientific, FloatsTakeTheirShortestDigits) {
  using Data::Scientific::fromFloatDigits;
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(0.1)), "0.1");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(0.1f)), "0.1");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(-1.5e300)), "-1.5e300");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(5.0)), "5.0");
  EXPECT_EQ(formatScientific(FPFormat::Generic, fromFloatDigits(4.9e-324)), "5.0e-324");
}

RC_GTEST_PROP(Scientific, FloatDigitsReadBackToTheFloat, (double d)) {
  RC_PRE(std::isfinite(d));
  const std::string t = formatScientific(FPFormat::Exponent, Data::Scientific::fromFloatDigits(d));
  RC_ASSERT(std::stod(t) == d);
}

}  // namespace

}  // namespace scientific_test
