/*
 * Tests for a text rendering layer in which each type supplies a Show specialization. Its
 * showsPrec appends text to an output string, given the precedence d of the surrounding context,
 * and an optional showList renders a range. The Box and Letter specializations show how a client
 * type joins the layer, and the Showable concept is checked at compile time. The cases pin down
 * parenthesizing by precedence, integer and floating-point digits, character escapes, UTF-8
 * decoding of std::string, truth values, pairs, tuples and the unit value.
 */
#include <Platform/Show.hpp>

#include <gtest/gtest.h>

#include <Platform/Int.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

namespace show_test {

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
// This struct has no Show specialization, so the checks below expect it, and any pair or tuple
// holding it, to be rejected.
struct Unshown {};

}  // namespace

}  // namespace show_test

template <>
struct Platform::Show<show_test::Box> {
  using Box = show_test::Box;
  // Parentheses are added when the context is at application precedence or higher, and the field
  // is shown at appPrec so that a negative field gets its own: Box{-4} at 0 gives "Box (-4)",
  // Box{4} at 11 gives "(Box 4)".
  static void showsPrec(int d, const Box& b, std::string& out) {
    Platform::showParen(d >= Platform::appPrec, out, [&] {
      out += "Box ";
      Platform::showsPrec(Platform::appPrec, b.v, out);
    });
  }
};

template <>
struct Platform::Show<show_test::Letter> {
  using Letter = show_test::Letter;
  // The precedence is ignored, since a quoted character never needs parentheses.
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

namespace show_test {

namespace {

static_assert(Platform::Showable<Int>);
static_assert(Platform::Showable<unsigned>);
static_assert(Platform::Showable<Box>);
static_assert(!Platform::Showable<Unshown>);
// Plain char is not Showable; the characters below are shown from char32_t.
static_assert(!Platform::Showable<char>);

TEST(Show, IntegersByPrecedence) {
  struct Case {
    int d;
    Int x;
    const char* text;
  };
  // Negative integers gain parentheses from precedence 7 up and not at 6 or below, while
  // nonnegatives never do. INT64_MIN, whose magnitude is above INT64_MAX, is still written in
  // full.
  const Case cases[] = {
      {0, 5, "5"},           {11, 5, "5"},      {0, -3, "-3"},   {6, -3, "-3"},
      {7, -3, "(-3)"},       {11, -3, "(-3)"},  {11, 0, "0"},    {0, INT64_MAX, "9223372036854775807"},
      {11, INT64_MIN, "(-9223372036854775808)"}, {6, INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    // Starting from "x=" checks that showsPrec appends after existing text instead of replacing
    // it.
    std::string out = "x=";
    Platform::showsPrec(c.d, c.x, out);
    EXPECT_EQ(out, std::string("x=") + c.text) << c.d;
  }
  EXPECT_EQ(Platform::show(UINT64_MAX), "18446744073709551615");
  std::string small;
  // A plain int literal takes the same path as Int.
  Platform::showsPrec(11, -7, small);
  EXPECT_EQ(small, "(-7)");
}

TEST(Show, Lists) {
  std::string out;
  // Elements are separated by commas without spaces, at a precedence low enough that neither -2
  // nor "Box 1" is wrapped, while Box keeps the parentheses around its own negative field.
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
  // Doubles use the position form, such as 1234567.5, for magnitudes from 0.1 up to below 10^7 and
  // the exponent form outside that, always with a digit after the point. Zero keeps its sign, and
  // infinities and NaN are written by name.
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
  // Either side of 0.1 and of 10^7, the ends of the range, subnormals; the
  // shortest digits of the value's own type.
  const std::pair<double, const char*> edges[] = {
      {std::nextafter(0.1, 0.0), "9.999999999999999e-2"},
      {std::nextafter(0.1, 1.0), "0.10000000000000002"},
      {std::nextafter(1.0e7, 0.0), "9999999.999999998"},
      {std::nextafter(1.0e7, 2.0e7), "1.0000000000000002e7"},
      {-9999999.5, "-9999999.5"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {-std::numeric_limits<double>::max(), "-1.7976931348623157e308"},
      {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), "5.0e-324"},
  };
  // Just below 0.1 the exponent form takes over, and just below 10^7 the position form remains,
  // each with the shortest digits that single out that double.
  for (const auto& [x, text] : edges) EXPECT_EQ(Platform::show(x), text) << text;
  // For floats the digits are the shortest for float itself, so 0.1f is written "0.1", not with
  // the longer digits of its exact value as a double.
  const std::pair<float, const char*> floats[] = {
      {0.1f, "0.1"},
      {std::nextafter(0.1f, 0.0f), "9.9999994e-2"},
      {std::nextafter(1.0e7f, 0.0f), "9999999.0"},
      {1.0e7f, "1.0e7"},
      {16777216.0f, "1.6777216e7"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1.0e-45"},
      {-0.0f, "-0.0"},
  };
  for (const auto& [x, text] : floats) EXPECT_EQ(Platform::show(x), text) << text;

  std::string out;
  // A negative value, finite or infinite, is parenthesized from precedence 7 up, as negative
  // integers are, and a positive one never is.
  Platform::showsPrec(11, -1.5, out);
  Platform::showsPrec(11, 1.5, out);
  Platform::showsPrec(7, -std::numeric_limits<double>::infinity(), out);
  Platform::showsPrec(6, -1.5, out);
  EXPECT_EQ(out, "(-1.5)1.5(-Infinity)-1.5");
}

}  // namespace

namespace {

// Characters escape control characters, the backslash and their own quote;
// a \& keeps a numeric escape from a following digit and \SO from an H.
TEST(Show, CharactersAndStringLiterals) {
  // Control characters are written by name or letter escape, the backslash and the single quote
  // are escaped, the double quote is not, and a code point above 0x7F becomes a decimal escape:
  // 0xE9 is \233 and 0x10FFFF is \1114111.
  const std::pair<char32_t, const char*> chars[] = {
      {U'a', "'a'"},       {U'\'', "'\\''"},    {U'"', "'\"'"},        {U'\\', "'\\\\'"},
      {U'\n', "'\\n'"},    {U'\a', "'\\a'"},    {U'\v', "'\\v'"},      {0, "'\\NUL'"},
      {0x0E, "'\\SO'"},    {0x1F, "'\\US'"},    {0x7F, "'\\DEL'"},     {0xE9, "'\\233'"},
      {U' ', "' '"},       {U'~', "'~'"},       {0x10FFFF, "'\\1114111'"},
  };
  for (const auto& [c, text] : chars) EXPECT_EQ(Platform::show(c), text) << text;
  std::string atApp;
  // Characters are never parenthesized, even at application precedence.
  Platform::showsPrec(11, U'x', atApp);
  EXPECT_EQ(atApp, "'x'");

  const std::pair<std::u32string, const char*> strings[] = {
      {U"", "\"\""},
      {U"a\"b\\c'", "\"a\\\"b\\\\c'\""},
      {U"\x0EH", "\"\\SO\\&H\""},
      {U"\x0EI\x0E", "\"\\SOI\\SO\""},
      {U"\x01H", "\"\\SOHH\""},
      {U"\u00E91", "\"\\233\\&1\""},
      {U"\u00E9x\u00E9", "\"\\233x\\233\""},
      {U"\x7F" U"1\n2", "\"\\DEL1\\n2\""},
      {U"\t\r\f\b", "\"\\t\\r\\f\\b\""},
  };
  for (const auto& [cs, text] : strings) {
    std::string out;
    Platform::showList(cs, out);
    EXPECT_EQ(out, text) << text;
  }

  // Every ASCII character in order, then the first one above \DEL: each
  // control character by its letter or its name.
  std::u32string ascii;
  // The loop runs to 0x80 inclusive, so the expected text ends with \DEL and then the first
  // decimal escape, \128.
  for (char32_t c = 0; c <= 0x80; ++c) ascii += c;
  std::string all;
  Platform::showList(ascii, all);
  EXPECT_EQ(all,
            "\"\\NUL\\SOH\\STX\\ETX\\EOT\\ENQ\\ACK\\a\\b\\t\\n\\v\\f\\r\\SO\\SI\\DLE\\DC1\\DC2\\DC3\\DC4"
            "\\NAK\\SYN\\ETB\\CAN\\EM\\SUB\\ESC\\FS\\GS\\RS\\US !\\\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
            "[\\\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\\DEL\\128\"");
}

// A std::string is UTF-8 text: its code points, and U+FFFD for each byte
// that does not belong to valid UTF-8.
TEST(Show, StringsAsTheirCodePoints) {
  // Each byte of an invalid sequence becomes its own U+FFFD, written \65533: a cut-off prefix
  // gives two, an encoded surrogate three, and an overlong NUL two. A valid multi-byte character
  // decodes to one code point, such as U+20AC as \8364, with \& before a following digit.
  const std::pair<std::string, const char*> cases[] = {
      {"", "\"\""},
      {"caf\xC3\xA9", "\"caf\\233\""},
      {"\xE2\x82\xAC" "5", "\"\\8364\\&5\""},
      {"\xF0\x9F\x98\x80", "\"\\128512\""},
      {"a\xFF" "b", "\"a\\65533b\""},
      {"\xE2\x82", "\"\\65533\\65533\""},
      {"\xED\xA0\x80", "\"\\65533\\65533\\65533\""},  // an encoded surrogate
      {"\xC0\x80", "\"\\65533\\65533\""},             // an overlong NUL
  };
  for (const auto& [s, text] : cases) EXPECT_EQ(Platform::show(s), text) << text;
  std::string list;
  // A vector of strings uses the bracketed list form with each string quoted, unlike the list form
  // of a char32_t string.
  Platform::showList(std::vector<std::string>{"a", ""}, list);
  EXPECT_EQ(list, "[\"a\",\"\"]");
}

TEST(Show, TruthValuesAndPairs) {
  EXPECT_EQ(Platform::show(true), "True");
  std::string out;
  // Truth values are never parenthesized.
  Platform::showsPrec(11, false, out);
  EXPECT_EQ(out, "False");
  out.clear();
  Platform::showList(std::vector<bool>{true, false}, out);
  EXPECT_EQ(out, "[True,False]");

  // Components at precedence 0: no parentheses around a negative one.
  out.clear();
  // A pair's parentheses belong to its own form, so showing it at 11 adds no second pair around
  // them.
  Platform::showsPrec(11, std::pair<Int, double>{-1, -2.5}, out);
  EXPECT_EQ(out, "(-1,-2.5)");
  EXPECT_EQ(Platform::show(std::pair{std::pair<bool, char32_t>{true, U'x'}, std::string("y")}), "((True,'x'),\"y\")");
  static_assert(!Platform::Showable<std::pair<Int, Unshown>>);

  // Tuples of any width as pairs are; the unit value as ().
  out.clear();
  Platform::showsPrec(11, std::tuple<Int, double, bool>{-1, -2.5, true}, out);
  EXPECT_EQ(out, "(-1,-2.5,True)");
  using T6 = std::tuple<Int, std::pair<Int, Int>, std::string, char32_t, Int, Int>;
  // Tuples nest pairs in their own parenthesized form, and strings and characters keep their
  // quotes inside.
  EXPECT_EQ(Platform::show(T6{1, {2, -3}, "s", U'c', 5, 6}), "(1,(2,-3),\"s\",'c',5,6)");
  EXPECT_EQ(Platform::show(Platform::Unit{}), "()");
  out.clear();
  // The unit value is written (), and inside a list like any other element.
  Platform::showList(std::vector<Platform::Unit>(2), out);
  EXPECT_EQ(out, "[(),()]");
  static_assert(!Platform::Showable<std::tuple<Int, Int, Unshown>>);
}

}  // namespace


}  // namespace show_test
