#include <Platform/Show.hpp>

#include <gtest/gtest.h>

#include <Platform/Int.hpp>

#include <cstdint>
#include <limits>
#include <utility>
#include <string>
#include <vector>

namespace {

using Platform::Int;

// A type with a constructor-like form, to show the layer extends.
struct Box {
  Int v;
};
// One with a list form of its own.
struct Letter {
  char c;
};
struct Unshown {};

}  // namespace

template <>
struct Platform::Show<Box> {
  static void showsPrec(int d, const Box& b, std::string& out) {
    Platform::showParen(d >= Platform::appPrec, out, [&] {
      out += "Box ";
      Platform::showsPrec(Platform::appPrec, b.v, out);
    });
  }
};

template <>
struct Platform::Show<Letter> {
  static void showsPrec(int, const Letter& l, std::string& out) {
    out += '\'';
    out += l.c;
    out += '\'';
  }
  template <class R>
  static void showList(const R& xs, std::string& out) {
    out += '"';
    for (const Letter& l : xs) out += l.c;
    out += '"';
  }
};

namespace {

static_assert(Platform::Showable<Int>);
static_assert(Platform::Showable<unsigned>);
static_assert(Platform::Showable<Box>);
static_assert(!Platform::Showable<Unshown>);
static_assert(!Platform::Showable<bool>);

TEST(Show, IntegersByPrecedence) {
  struct Case {
    int d;
    Int x;
    const char* text;
  };
  const Case cases[] = {
      {0, 5, "5"},           {11, 5, "5"},      {0, -3, "-3"},   {6, -3, "-3"},
      {7, -3, "(-3)"},       {11, -3, "(-3)"},  {11, 0, "0"},    {0, INT64_MAX, "9223372036854775807"},
      {11, INT64_MIN, "(-9223372036854775808)"}, {6, INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    std::string out = "x=";
    Platform::showsPrec(c.d, c.x, out);
    EXPECT_EQ(out, std::string("x=") + c.text) << c.d;
  }
  EXPECT_EQ(Platform::show(UINT64_MAX), "18446744073709551615");
  std::string small;
  Platform::showsPrec(11, -7, small);
  EXPECT_EQ(small, "(-7)");
}

TEST(Show, Lists) {
  std::string out;
  Platform::showList(std::vector<Int>{1, -2, 3}, out);
  EXPECT_EQ(out, "[1,-2,3]");
  out.clear();
  Platform::showList(std::vector<Int>{}, out);
  EXPECT_EQ(out, "[]");
  out.clear();
  Platform::showList(std::vector<Box>{{1}, {-2}}, out);
  EXPECT_EQ(out, "[Box 1,Box (-2)]");
  out.clear();
  Platform::showList(std::vector<Letter>{{'h'}, {'i'}}, out);
  EXPECT_EQ(out, "\"hi\"");
}

TEST(Show, ParenAndNesting) {
  EXPECT_EQ(Platform::show(Box{-4}), "Box (-4)");
  std::string out;
  Platform::showsPrec(11, Box{4}, out);
  EXPECT_EQ(out, "(Box 4)");
  out.clear();
  Platform::showParen(false, out, [&] { out += "bare"; });
  EXPECT_EQ(out, "bare");
}

}  // namespace

namespace {

TEST(Show, FloatingPoint) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},           {0.1, "0.1"},         {1234567.5, "1234567.5"}, {1.0e-2, "1.0e-2"},
      {1.0e7, "1.0e7"},       {1.2345e-5, "1.2345e-5"}, {0.0, "0.0"},       {-0.0, "-0.0"},
      {-2.5, "-2.5"},         {100.0, "100.0"},     {9999999.0, "9999999.0"}, {1.0e300, "1.0e300"},
      {5.0e-324, "5.0e-324"}, {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(Platform::show(x), text) << text;
  EXPECT_EQ(Platform::show(0.1f), "0.1");
  EXPECT_EQ(Platform::show(16777216.0f), "1.6777216e7");

  std::string out;
  Platform::showsPrec(11, -1.5, out);
  Platform::showsPrec(11, 1.5, out);
  Platform::showsPrec(7, -std::numeric_limits<double>::infinity(), out);
  Platform::showsPrec(6, -1.5, out);
  EXPECT_EQ(out, "(-1.5)1.5(-Infinity)-1.5");
}

}  // namespace
