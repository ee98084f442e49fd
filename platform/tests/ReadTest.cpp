// Reading the text forms back: each reader accepts what Show writes, with
// white space between tokens and optional parentheses, and nothing malformed.
#include <Platform/Read.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <Platform/Int.hpp>
#include <Platform/Show.hpp>

namespace read_test {

namespace {

using Platform::Int;

// The value of the only complete parse of text (nothing left but white
// space), or nothing when there is no such parse; a second one fails.
template <class T>
std::optional<T> readOnly(int d, std::string_view text) {
  std::optional<T> found;
  for (auto& [x, rest] : Platform::readsPrec<T>(d, text))
    if (Platform::detail::skipSpace(rest).empty()) {
      EXPECT_FALSE(found.has_value()) << "two parses of " << text;
      found = std::move(x);
    }
  return found;
}

bool sameDouble(double a, double b) {
  return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

constexpr double inf = std::numeric_limits<double>::infinity();

// Integers in decimal, 0x/0X hexadecimal and 0o/0O octal; a literal beyond
// the type's range wraps as the type's arithmetic does; a minus sign only up
// to precedence 6.
TEST(Read, Integers) {
  struct Case {
    int d;
    const char* text;
    std::optional<Int> value;
  };
  const Case cases[] = {
      {0, "0", 0},
      {11, " 42 ", 42},
      {0, "007", 7},
      {0, "0x1f", 31},
      {0, "0XfF", 255},
      {0, "0o17", 15},
      {0, "0O777", 511},
      {6, "-0x10", -16},
      {6, "- 5", -5},
      {6, "-\n5", -5},
      {7, "-5", std::nullopt},
      {11, "(-5)", -5},
      {11, " ( ( -0o10 ) ) ", -8},
      {0, "9223372036854775807", INT64_MAX},
      {6, "-9223372036854775808", INT64_MIN},
      {0, "9223372036854775808", INT64_MIN},
      {0, "0xffffffffffffffff", -1},
      {0, "18446744073709551617", 1},
      {0, "0x10000000000000000", 0},
      {0, "0x", std::nullopt},
      {0, "0xg", std::nullopt},
      {0, "0o8", std::nullopt},
      {0, "0b1", std::nullopt},
      {0, "+1", std::nullopt},
      {0, "--1", std::nullopt},
      {0, "-(1)", std::nullopt},
      {0, "1.5", std::nullopt},
      {0, "1e5", std::nullopt},
      {0, "", std::nullopt},
      {0, "(1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readOnly<Int>(c.d, c.text), c.value) << c.text;
  // Narrower types wrap at their own width.
  EXPECT_EQ(readOnly<std::int32_t>(0, "2147483648"), INT32_MIN);
  EXPECT_EQ(readOnly<std::uint8_t>(0, "256"), 0);
  EXPECT_EQ(readOnly<std::uint8_t>(6, "-1"), 255);
  EXPECT_EQ(readOnly<std::int8_t>(6, "-129"), 127);
  EXPECT_EQ(readOnly<std::uint64_t>(0, "0xFFFFFFFFFFFFFFFF"), UINT64_MAX);
  // A number stops where its digits do.
  const auto parses = Platform::readsPrec<Int>(0, "0x1fg");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].first, 31);
  EXPECT_EQ(parses[0].second, "g");
}

TEST(Read, FloatingPoint) {
  struct Case {
    int d;
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {0, "1.0", 1.0},
      {11, " 2.5e-3 ", 2.5e-3},
      {0, "1.0e7", 1.0e7},
      {0, "1E3", 1000.0},
      {0, "1e+3", 1000.0},
      {0, "5", 5.0},
      {0, "007.50", 7.5},
      {0, "0.30000000000000004", 0.30000000000000004},
      {0, "5.0e-324", 5.0e-324},
      {0, "1.7976931348623157e308", 1.7976931348623157e308},
      {0, "1e400", inf},
      {0, "0.00001e-400", 0.0},
      {0, "1e-99999999999999999999", 0.0},
      {0, "0.0e99999", 0.0},
      {0, "Infinity", inf},
      {6, "-Infinity", -inf},
      {0, "NaN", std::numeric_limits<double>::quiet_NaN()},
      {6, "-2.5", -2.5},
      {6, "- 2.5", -2.5},
      {7, "-2.5", std::nullopt},
      {11, "(-2.5)", -2.5},
      {11, " ( ( -1.0e-2 ) ) ", -1.0e-2},
      {0, "-0.0", -0.0},
      {11, "(-0.0)", -0.0},
      {0, ".5", std::nullopt},
      {0, "e5", std::nullopt},
      {0, "", std::nullopt},
      {0, "-", std::nullopt},
      {0, "--1.0", std::nullopt},
      {0, "+1.0", std::nullopt},
      {0, "infinity", std::nullopt},
      {0, "Infinityx", std::nullopt},
      {0, "NaN1", std::nullopt},
      {0, "(1.0", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = readOnly<double>(c.d, c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_TRUE(sameDouble(*got, *c.value)) << c.text << " read as " << *got;
    }
  }
  // A number stops where its form does: the rest is left for what follows.
  const auto rests = [](std::string_view text) {
    std::vector<std::string_view> out;
    for (const auto& parse : Platform::readsPrec<double>(0, text)) out.push_back(parse.second);
    return out;
  };
  EXPECT_EQ(rests("1."), std::vector<std::string_view>{"."});
  EXPECT_EQ(rests("1.e5"), std::vector<std::string_view>{".e5"});
  EXPECT_EQ(rests("2e"), std::vector<std::string_view>{"e"});
  EXPECT_EQ(rests("2e+x"), std::vector<std::string_view>{"e+x"});
  EXPECT_EQ(rests("3.5,4"), std::vector<std::string_view>{",4"});
}

// float is rounded once, from the decimal text, not through double.
TEST(Read, SinglePrecision) {
  EXPECT_EQ(readOnly<float>(0, "0.1"), 0.1f);
  EXPECT_EQ(readOnly<float>(0, "1.6777216e7"), 16777216.0f);
  // Halfway between two floats after rounding to double first.
  EXPECT_EQ(readOnly<float>(0, "1.00000005960464477550"), 1.00000011920928955078125f);
  EXPECT_EQ(readOnly<float>(0, "1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(readOnly<float>(0, "1e-46"), 0.0f);
  EXPECT_EQ(readOnly<float>(11, "(-1.5)"), -1.5f);
}

// long double keeps its own range, subnormals too.
TEST(Read, ExtendedPrecision) {
  constexpr long double ldInf = std::numeric_limits<long double>::infinity();
  const std::pair<const char*, long double> cases[] = {
      {"1e-4940", 1e-4940L},
      {"0.000036451995318824746025e-4946", std::numeric_limits<long double>::denorm_min()},
      {"4.0e-4951", std::numeric_limits<long double>::denorm_min()},
      {"1e-4952", 0.0L},
      {"1e-99999999999999999999", 0.0L},
      {"3.3621031431120935063e-4932", std::numeric_limits<long double>::min()},
      {"1.189731495357231765e4932", std::numeric_limits<long double>::max()},
      {"1e4933", ldInf},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(readOnly<long double>(0, text), value) << text;
  EXPECT_EQ(readOnly<long double>(11, "(-1e-4940)"), -1e-4940L);
}

TEST(Read, TruthValues) {
  EXPECT_EQ(readOnly<bool>(0, "True"), true);
  EXPECT_EQ(readOnly<bool>(11, " ( False ) "), false);
  for (const char* bad : {"true", "Truex", "True'", "T", "", "1"}) EXPECT_FALSE(readOnly<bool>(0, bad)) << bad;
  const auto parses = Platform::readsPrec<bool>(0, "False]");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].second, "]");
}

TEST(Read, Characters) {
  struct Case {
    const char* text;
    std::optional<char32_t> value;
  };
  const Case cases[] = {
      {"'a'", U'a'},           {" ( 'a' ) ", U'a'},     {"'\\n'", U'\n'},        {"'\\''", U'\''},
      {"'\"'", U'"'},          {"'\\\"'", U'"'},        {"'\\\\'", U'\\'},       {"'\\233'", 0xE9},
      {"'\\0065'", U'A'},      {"'\\NUL'", 0},          {"'\\SO'", 0x0E},        {"'\\SOH'", 0x01},
      {"'\\DEL'", 0x7F},       {"'\\US'", 0x1F},        {"'\\SP'", U' '},        {"'\\BEL'", 7},
      {"'\\1114111'", 0x10FFFF}, {"'\xC3\xA9'", 0xE9},  {"'\xF0\x9F\x98\x80'", 0x1F600},
      {"'\\1114112'", std::nullopt}, {"'\\99999999999999999999'", std::nullopt},
      {"'''", std::nullopt},   {"''", std::nullopt},    {"'ab'", std::nullopt},  {"'\\&'", std::nullopt},
      {"'\\q'", std::nullopt}, {"'\\x41'", std::nullopt}, {"'\\SOHX'", std::nullopt}, {"'a", std::nullopt},
      {"'\xFF'", std::nullopt}, {"'\xC3'", std::nullopt}, {"a", std::nullopt},    {"\"a\"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readOnly<char32_t>(11, c.text), c.value) << c.text;
}

// Strings read as literals ("\&" is empty: it separates an escape from what
// follows) or as the list of their characters.
TEST(Read, Strings) {
  struct Case {
    const char* text;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"\"\"", ""},
      {" ( \"x\" ) ", "x"},
      {"\"a\\\"b\\\\c'\"", "a\"b\\c'"},
      {"\"\\SO\\&H\"", "\x0EH"},
      {"\"\\SOH\"", "\x01"},
      {"\"\\SOHH\"", "\x01H"},
      {"\"\\233\\&1\"", "\xC3\xA9" "1"},
      {"\"\\2331\"", "\xE0\xA4\x9B"},  // U+091B
      {"\"\\&\\&\"", ""},
      {"\"\\n\\t\\DEL\"", "\n\t\x7F"},
      {"\"\\0\"", std::string(1, '\0')},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
      {"\"\\55296\"", "\xEF\xBF\xBD"},  // a surrogate is not text
      {"['h', 'i']", "hi"},
      {"[]", ""},
      {"\"ab", std::nullopt},
      {"\"\\\"", std::nullopt},
      {"\"a\\1114112\"", std::nullopt},
      {"\"\\q\"", std::nullopt},
      {"\"\xFF\"", std::nullopt},
      {"'a'", std::nullopt},
      {"[\"a\"]", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(readOnly<std::string>(11, c.text), c.value) << c.text;
  const auto parses = Platform::readsPrec<std::string>(0, "\"a\"\"b\"");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].second, "\"b\"");
  EXPECT_EQ(Platform::readListPrec<std::string>(0, "[\"a\", \"\\233\"]").at(0).first,
            (std::vector<std::string>{"a", "\xC3\xA9"}));
}

TEST(Read, Pairs) {
  using P = std::pair<Int, double>;
  EXPECT_EQ(readOnly<P>(11, "(1,-2.5)"), (P{1, -2.5}));
  EXPECT_EQ(readOnly<P>(0, " ( ( 1 , (-2.5) ) ) "), (P{1, -2.5}));
  using Nested = std::pair<std::pair<bool, char32_t>, std::string>;
  EXPECT_EQ(readOnly<Nested>(0, "((True,'x'),\"y\")"), (Nested{{true, U'x'}, "y"}));
  for (const char* bad : {"(1,2", "(1)", "(1,2,3)", "1,2", "(1;2)", "(1,True)"})
    EXPECT_FALSE(readOnly<P>(0, bad)) << bad;
  static_assert(!Platform::Readable<std::pair<Int, std::vector<Int>>>);
}

TEST(Read, TuplesAndUnit) {
  using T3 = std::tuple<Int, double, bool>;
  EXPECT_EQ(readOnly<T3>(11, "(1,-2.5,True)"), (T3{1, -2.5, true}));
  EXPECT_EQ(readOnly<T3>(0, " ( ( 1 , (-2.5) ,( True)) ) "), (T3{1, -2.5, true}));
  using T6 = std::tuple<Int, std::pair<Int, Int>, std::string, char32_t, Int, std::tuple<Int, Int, Int>>;
  EXPECT_EQ(readOnly<T6>(0, "(1,(2,-3),\"s\",'c',5,(6,7,8))"), (T6{1, {2, -3}, "s", U'c', 5, {6, 7, 8}}));
  for (const char* bad : {"(1,2.5)", "(1,2.5,True,4)", "(1,2.5,True", "1,2.5,True", "(1,2.5;True)", "()"})
    EXPECT_FALSE(readOnly<T3>(0, bad)) << bad;
  EXPECT_EQ(readOnly<Platform::Unit>(11, " ( ( ) ) "), Platform::Unit{});
  for (const char* bad : {"(", ")", "(1)", "( ) )"}) EXPECT_FALSE(readOnly<Platform::Unit>(0, bad)) << bad;
  const auto units = Platform::readListPrec<Platform::Unit>(0, "[(),( ),(())]");
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].first.size(), 3u);
  static_assert(!Platform::Readable<std::tuple<Int, Int, std::vector<Int>>>);
}

// Text nested deeper than the readers go has no parse instead of exhausting
// the stack; nesting below the bound reads.
TEST(Read, NestingIsBounded) {
  const auto nested = [](int n, const char* inner) {
    return std::string(static_cast<std::size_t>(n), '(') + inner + std::string(static_cast<std::size_t>(n), ')');
  };
  EXPECT_EQ(readOnly<Int>(0, nested(100, "7")), 7);
  EXPECT_EQ(readOnly<double>(0, nested(100, "-7.5")), -7.5);
  EXPECT_FALSE(readOnly<Int>(0, nested(100000, "7")));
  EXPECT_FALSE((readOnly<std::pair<Int, Int>>(0, nested(100000, "1,2"))));
  EXPECT_FALSE(readOnly<std::string>(0, nested(100000, "\"s\"")));
  // The bound is per reading: a failed deep read leaves none of it behind.
  EXPECT_EQ(readOnly<Int>(0, nested(150, "7")), 7);
}

// A number shown as itself and read in a way of this file's own, one for
// each Kind.
template <int Kind>
struct Numbered {
  Int v;
};

// A value that reads more than one way: a run of n 'x' gives, for k = 1..n,
// k and then -k, each with the rest after k of them.
using Amb = Numbered<0>;

// A number, or an error thrown from inside the reading at a '!'.
using Boom = Numbered<1>;

// An 'x' read two ways by two readers of one type, as 1 and then as 2.
using TwoWays = Numbered<2>;

// A value read through another reader at the same place: one more level of
// nesting with no bracket of its own.
template <class T>
struct Hop {
  T inner;
};

// A pair read through no, one or two Hops: the same pair reader at three
// depths, so close to the nesting bound each reads differently.
struct Hops {
  std::pair<Int, Int> p;
  int hops;
};

// Hops in any number of angle brackets <...>, one level of nesting each.
struct Angled {
  Hops inner;
};

}  // namespace

}  // namespace read_test

template <>
struct Platform::Read<read_test::Amb> {
  static Parses<read_test::Amb> readsPrec(int d, std::string_view s) {
    return detail::withParens<read_test::Amb>(d, s, [](int, std::string_view in) {
      Parses<read_test::Amb> out;
      const std::string_view t = detail::skipSpace(in);
      for (std::size_t k = 1; k <= t.size() && t[k - 1] == 'x'; ++k)
        for (const Int sign : {1, -1}) out.emplace_back(read_test::Amb{sign * static_cast<Int>(k)}, t.substr(k));
      return out;
    });
  }
};

template <>
struct Platform::Read<read_test::Boom> {
  static Parses<read_test::Boom> readsPrec(int d, std::string_view s) {
    if (detail::skipSpace(s).starts_with('!')) throw std::runtime_error("boom");
    Parses<read_test::Boom> out;
    for (auto& [v, rest] : Platform::readsPrec<Int>(d, s)) out.emplace_back(read_test::Boom{v}, rest);
    return out;
  }
};

template <>
struct Platform::Read<read_test::TwoWays> {
  static Parses<read_test::TwoWays> readsPrec(int d, std::string_view s) {
    Parses<read_test::TwoWays> out = detail::withParens<read_test::TwoWays>(d, s, [](int, std::string_view in) {
      Parses<read_test::TwoWays> one;
      if (detail::expectChar(in, 'x')) one.emplace_back(read_test::TwoWays{1}, in);
      return one;
    });
    for (auto& parse : detail::withParens<read_test::TwoWays>(d, s, [](int, std::string_view in) {
           Parses<read_test::TwoWays> two;
           if (detail::expectChar(in, 'x')) two.emplace_back(read_test::TwoWays{2}, in);
           return two;
         }))
      out.push_back(parse);
    return out;
  }
};

template <int Kind>
struct Platform::Show<read_test::Numbered<Kind>> {
  static void showsPrec(int d, const read_test::Numbered<Kind>& x, std::string& out) { Platform::showsPrec(d, x.v, out); }
};

template <class T>
struct Platform::Read<read_test::Hop<T>> {
  static Parses<read_test::Hop<T>> readsPrec(int d, std::string_view s) {
    return detail::withParens<read_test::Hop<T>>(d, s, [](int e, std::string_view in) {
      Parses<read_test::Hop<T>> out;
      for (auto& [x, rest] : Platform::readsPrec<T>(e, in)) out.emplace_back(read_test::Hop<T>{x}, rest);
      return out;
    });
  }
};

template <>
struct Platform::Read<read_test::Hops> {
  static Parses<read_test::Hops> readsPrec(int d, std::string_view s) {
    using P = std::pair<Int, Int>;
    return detail::withParens<read_test::Hops>(d, s, [](int e, std::string_view in) {
      Parses<read_test::Hops> out;
      for (auto& [x, rest] : Platform::readsPrec<P>(e, in)) out.emplace_back(read_test::Hops{x, 0}, rest);
      for (auto& [x, rest] : Platform::readsPrec<read_test::Hop<P>>(e, in)) out.emplace_back(read_test::Hops{x.inner, 1}, rest);
      for (auto& [x, rest] : Platform::readsPrec<read_test::Hop<read_test::Hop<P>>>(e, in))
        out.emplace_back(read_test::Hops{x.inner.inner, 2}, rest);
      return out;
    });
  }
};

template <>
struct Platform::Read<read_test::Angled> {
  static Parses<read_test::Angled> readsPrec(int d, std::string_view s) {
    return detail::withParens<read_test::Angled>(d, s, [](int e, std::string_view in) {
      Parses<read_test::Angled> out;
      std::string_view t = in;
      if (!detail::expectChar(t, '<')) {
        for (auto& [x, rest] : Platform::readsPrec<read_test::Hops>(e, in)) out.emplace_back(read_test::Angled{x}, rest);
        return out;
      }
      for (auto& [x, rest] : Platform::readsPrec<read_test::Angled>(0, t)) {
        std::string_view r = rest;
        if (detail::expectChar(r, '>')) out.emplace_back(x, r);
      }
      return out;
    });
  }
};

template <>
struct Platform::Show<read_test::Angled> {
  static void showsPrec(int, const read_test::Angled& a, std::string& out) {
    Platform::showsPrec(0, a.inner.p, out);
    out += " in " + std::to_string(a.inner.hops);
  }
};

namespace read_test {

namespace {

// Every parse of text at precedence d, in order, as "value|rest" joined by
// "; ".
template <class T>
std::string parsesOf(std::string_view text, int d) {
  std::string out;
  for (const auto& [x, rest] : Platform::readsPrec<T>(d, text)) {
    if (!out.empty()) out += "; ";
    out += Platform::show(x) + "|" + std::string(rest);
  }
  return out;
}

template <class T>
std::string listParsesOf(std::string_view text, int) {
  std::string out;
  for (const auto& [xs, rest] : Platform::readListPrec<T>(0, text)) {
    if (!out.empty()) out += "; ";
    Platform::showList(xs, out);
    out += "|" + std::string(rest);
  }
  return out;
}

std::string parens(int n, std::string_view inner) {
  const auto k = static_cast<std::size_t>(n);
  return std::string(k, '(') + std::string(inner) + std::string(k, ')');
}

std::string angles(int n, std::string_view inner) {
  const auto k = static_cast<std::size_t>(n);
  return std::string(k, '<') + std::string(inner) + std::string(k, '>');
}

using P1 = std::pair<Int, Int>;
using P2 = std::pair<P1, Int>;
using P3 = std::pair<P2, Int>;
using P4 = std::pair<P3, Int>;
using R2 = std::pair<Int, P1>;
using AmbPair = std::pair<Amb, Amb>;
using AmbNested = std::pair<std::pair<Amb, Int>, Amb>;
using TwoWaysNested = std::pair<std::pair<TwoWays, Int>, Int>;

// Where a parenthesis may be a pair's own or wrap the value, every parse
// comes out once, in the order of the choices: the value's own form before
// the one in parentheses, earlier choices of a component first.
TEST(Read, ParsesInParenthesesKeepTheirOrder) {
  struct Case {
    std::string (*read)(std::string_view, int);
    int d;
    std::string text;
    std::string parses;
  };
  const Case cases[] = {
      {parsesOf<P2>, 0, "((1,2),3)", "((1,2),3)|"},
      {parsesOf<P2>, 11, "(((1,2)),3)", "((1,2),3)|"},
      {parsesOf<P2>, 0, " ( ( (1 ,2) ,3 ) ) x", "((1,2),3)| x"},
      {parsesOf<P2>, 0, "((((1,2)),(3)))", "((1,2),3)|"},
      {parsesOf<P2>, 0, "((1,2),3", ""},
      {parsesOf<P3>, 0, "((1,2),3)", ""},
      {parsesOf<P3>, 0, "(((1,2),3),4))))", "(((1,2),3),4)|)))"},
      {parsesOf<P4>, 0, "((( (1,2) ,3) ,4) ,5) ,6)", "((((1,2),3),4),5)| ,6)"},
      {parsesOf<P4>, 0, "((((((((1,2),3),4),5))))))", "((((1,2),3),4),5)|)"},
      {parsesOf<R2>, 11, "((1),((2),(3)))", "(1,(2,3))|"},
      {parsesOf<P1>, 0, "(1,2)(3,4)", "(1,2)|(3,4)"},
      {parsesOf<Int>, 7, "(((-1)))", "-1|"},
      {parsesOf<Amb>, 0, "xx", "1|x; -1|x; 2|; -2|"},
      {parsesOf<Amb>, 0, "((xx))x", "2|x; -2|x"},
      {parsesOf<AmbPair>, 0, "((x),(xx))", "(1,2)|; (1,-2)|; (-1,2)|; (-1,-2)|"},
      {parsesOf<AmbPair>, 0, "((x,xx))x", "(1,2)|x; (1,-2)|x; (-1,2)|x; (-1,-2)|x"},
      {parsesOf<AmbPair>, 0, "(((x,x)),x)", ""},
      {parsesOf<AmbNested>, 0, "((((x),1),((x))))", "((1,1),1)|; ((1,1),-1)|; ((-1,1),1)|; ((-1,1),-1)|"},
      {parsesOf<AmbNested>, 0, "(((x,1),xx))x", "((1,1),2)|x; ((1,1),-2)|x; ((-1,1),2)|x; ((-1,1),-2)|x"},
      {parsesOf<TwoWaysNested>, 0, "((((x),1)),2)", "((1,1),2)|; ((2,1),2)|"},
      {parsesOf<TwoWaysNested>, 0, "(((((x))),1),2)", "((1,1),2)|; ((2,1),2)|"},
      {listParsesOf<Amb>, 0, "([(x)])", "[1]|; [-1]|"},
      {listParsesOf<Amb>, 0, "[x,(xx),x] r", "[1,2,1]| r; [1,2,-1]| r; [1,-2,1]| r; [1,-2,-1]| r; "
                                             "[-1,2,1]| r; [-1,2,-1]| r; [-1,-2,1]| r; [-1,-2,-1]| r"},
      {listParsesOf<AmbPair>, 0, "(([((x,x))]))", "[(1,1)]|; [(1,-1)]|; [(-1,1)]|; [(-1,-1)]|"},
      {listParsesOf<P1>, 0, "[((1,2)),(3,4),(((5,6)))] x", "[(1,2),(3,4),(5,6)]| x"},
      {parsesOf<std::string>, 0, "((\"a\")) x", "\"a\"| x"},
      {parsesOf<std::string>, 0, "(['a'])]", "\"a\"|]"},
      // The same reader at three depths: close to the nesting bound each
      // reads differently.
      {parsesOf<Angled>, 0, angles(2, "(1,2)"), "(1,2) in 0|; (1,2) in 1|; (1,2) in 2|"},
      {parsesOf<Angled>, 0, angles(194, "(1,2)"), "(1,2) in 0|; (1,2) in 1|; (1,2) in 2|"},
      {parsesOf<Angled>, 0, angles(195, "(1,2)"), "(1,2) in 0|; (1,2) in 1|"},
      {parsesOf<Angled>, 0, angles(196, "(1,2)"), "(1,2) in 0|"},
      {parsesOf<Angled>, 0, angles(197, "(1,2)"), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.read(c.text, c.d), c.parses) << c.text.substr(0, 60) << " at " << c.d;
  // Around the nesting bound: text(n) reads for n up to the deepest, and
  // one level more has no parse.
  struct Bound {
    std::string (*read)(std::string_view, int);
    std::string (*text)(int);
    int deepest;
    std::string parses;
  };
  const Bound bounds[] = {
      {parsesOf<P1>, [](int n) { return parens(n, "(1,2)"); }, 198, "(1,2)|"},
      {parsesOf<P2>, [](int n) { return parens(n, "((1,2),3)"); }, 197, "((1,2),3)|"},
      {parsesOf<P2>, [](int n) { return "(" + parens(n, "(1,2)") + ",3)"; }, 197, "((1,2),3)|"},
      {parsesOf<R2>, [](int n) { return "(" + parens(n, "1") + "," + parens(196, "(1,2)") + ")"; }, 198, "(1,(1,2))|"},
      {parsesOf<P3>, [](int n) { return parens(n, "((" + parens(n, "(1,2)") + ",3),4)"); }, 98, "(((1,2),3),4)|"},
      {listParsesOf<P1>, [](int n) { return "[" + parens(n, "(1,2)") + "]"; }, 197, "[(1,2)]|"},
  };
  for (const Bound& b : bounds) {
    EXPECT_EQ(b.read(b.text(b.deepest), 0), b.parses) << b.text(1);
    EXPECT_EQ(b.read(b.text(b.deepest + 1), 0), "") << b.text(1);
  }
}

// Text that opens many parentheses before a nested pair took time growing
// as a power of their number (minutes for a few hundred); now it reads at
// once, alone, as an array element and inside a string's reading.
TEST(Read, ManyOpeningParenthesesReadAtOnce) {
  const std::string open(1000, '(');
  EXPECT_EQ(parsesOf<P4>(open, 0), "");
  EXPECT_EQ(parsesOf<P4>(open + "((((1,2),3),4),5)" + std::string(1000, ')'), 0), "");
  EXPECT_EQ(parsesOf<P4>(parens(150, "((((1,2),3),4),5)"), 0), "((((1,2),3),4),5)|");
  EXPECT_EQ(listParsesOf<P4>("[" + open, 0), "");
  EXPECT_EQ(listParsesOf<P4>("[((((1,2),3),4),5)," + std::string(190, '(') + "]", 0), "");
  using WithString = std::pair<P4, std::string>;
  EXPECT_EQ(parsesOf<WithString>(open + "\"s\"", 0), "");
}

// A list of elements that read two ways each carried every combination read
// so far, 2^n lists, to find at the end that none closes; so do these, with
// the element reader stateless and with state.
TEST(Read, AmbiguousListsThatNeverCloseReadAtOnce) {
  std::string text = "[x";
  for (int k = 0; k < 5000; ++k) text += ",x";
  const std::string unclosed[] = {text, text + ",xxx", text + ",y]", "(" + text + ")"};
  Int sign = -1;  // state, so that the element reader is not stateless
  const auto readSigned = [&sign](int d, std::string_view s) {
    Platform::Parses<Int> out;
    for (const auto& [a, rest] : Platform::readsPrec<Amb>(d, s)) out.emplace_back(sign * a.v, rest);
    return out;
  };
  for (const std::string& t : unclosed) {
    EXPECT_EQ(listParsesOf<Amb>(t, 0), "") << t.substr(t.size() - 10);
    EXPECT_TRUE(Platform::readListWith<Int>(t, readSigned).empty()) << t.substr(t.size() - 10);
  }
  // The lists that close come out as before: every choice, in order.
  const auto closed = Platform::readListWith<Int>("[x,(x)] r", readSigned);
  std::vector<std::vector<Int>> lists;
  for (const auto& [xs, rest] : closed) {
    EXPECT_EQ(rest, " r");
    lists.push_back(xs);
  }
  EXPECT_EQ(lists, (std::vector<std::vector<Int>>{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}));
}

// An error thrown in the middle of a reading leaves nothing of it behind:
// the next reading, of other text in the same place, gets its own parses.
TEST(Read, ThrowingReaderLeavesNoParsesBehind) {
  using E = std::pair<std::pair<Boom, Int>, Int>;
  std::string text = "([(((1,2),3)),((1,2),3),((!,2),3)])";
  EXPECT_THROW(listParsesOf<E>(text, 0), std::runtime_error);
  text = "([(((5,6),7)),((5,6),7),((5,6),7)])";
  EXPECT_EQ(listParsesOf<E>(text, 0), "[((5,6),7),((5,6),7),((5,6),7)]|");
}

// A long list reads in one pass over its elements.
TEST(Read, LongLists) {
  std::vector<double> xs(20000);
  for (std::size_t i = 0; i < xs.size(); ++i) xs[i] = static_cast<double>(i) / 7;
  std::string text;
  Platform::showList(xs, text);
  const auto parses = Platform::readListPrec<double>(0, text);
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].first, xs);
}

// A double from any bit pattern: every finite value, both zeros, denormals,
// the infinities and NaNs.
rc::Gen<double> anyDouble() {
  return rc::gen::map(rc::gen::arbitrary<std::uint64_t>(), [](std::uint64_t b) { return std::bit_cast<double>(b); });
}

RC_GTEST_PROP(Read, DoublesReadBackBitwise, ()) {
  const double x = *rc::gen::oneOf(anyDouble(), rc::gen::arbitrary<double>());
  for (const int d : {0, 6, 7, 11}) {
    std::string text;
    Platform::showsPrec(d, x, text);
    const auto back = readOnly<double>(d, text);
    RC_ASSERT(back.has_value());
    RC_ASSERT(sameDouble(*back, x));
  }
}

RC_GTEST_PROP(Read, FloatsReadBackBitwise, (std::uint32_t bits)) {
  const float x = std::bit_cast<float>(bits);
  std::string text;
  Platform::showsPrec(11, x, text);
  const auto back = readOnly<float>(11, text);
  RC_ASSERT(back.has_value());
  const bool same = std::isnan(x) ? std::isnan(*back) : std::bit_cast<std::uint32_t>(*back) == bits;
  RC_ASSERT(same);
}

// A long double from a 64-bit significand and a binary exponent, often in
// and near the subnormal range: every such value reads back exactly, and
// past the top of the range both infinities do.
RC_GTEST_PROP(Read, LongDoublesReadBack, (std::uint64_t significand, bool negative)) {
  const int e = *rc::gen::oneOf(rc::gen::inRange(-16520, -16370), rc::gen::inRange(-16520, 16400));
  const long double m = std::ldexp(static_cast<long double>(significand), e);
  const long double x = negative ? -m : m;
  for (const int d : {0, 11}) {
    std::string text;
    Platform::showsPrec(d, x, text);
    const auto back = readOnly<long double>(d, text);
    RC_ASSERT(back.has_value());
    RC_ASSERT(*back == x);
    RC_ASSERT(std::signbit(*back) == std::signbit(x));
  }
}

// An integer's text at any precedence reads back at that precedence, and
// its 0x and 0o spellings of the same bits read as it.
template <class T>
void integerReadsBack(T x) {
  const int d = *rc::gen::element(0, 6, 7, 11);
  std::string text;
  Platform::showsPrec(d, x, text);
  RC_ASSERT(readOnly<T>(d, text) == std::optional<T>(x));
  using U = std::make_unsigned_t<T>;
  const auto bits = static_cast<std::uint64_t>(static_cast<U>(x));
  char hex[32], oct[32];
  std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(bits));
  std::snprintf(oct, sizeof oct, "0o%llo", static_cast<unsigned long long>(bits));
  RC_ASSERT(readOnly<T>(0, hex) == std::optional<T>(x));
  RC_ASSERT(readOnly<T>(0, oct) == std::optional<T>(x));
}

RC_GTEST_PROP(Read, IntegersReadBackAtEveryWidth,
              (std::int8_t a, std::uint8_t b, std::int32_t c, std::uint32_t e, Int f, std::uint64_t g)) {
  integerReadsBack(a);
  integerReadsBack(b);
  integerReadsBack(c);
  integerReadsBack(e);
  integerReadsBack(f);
  integerReadsBack(g);
}

// Any code point, with the ASCII ones (escapes, names) often.
rc::Gen<char32_t> anyChar() {
  return rc::gen::oneOf(rc::gen::inRange<char32_t>(0, 0x80), rc::gen::inRange<char32_t>(0, 0x110000),
                        rc::gen::element<char32_t>(U'"', U'\\', U'\'', 0x0E, U'H', U'0', U'9', 0x7F));
}

RC_GTEST_PROP(Read, CharactersReadBack, ()) {
  const char32_t c = *anyChar();
  RC_ASSERT(readOnly<char32_t>(11, Platform::show(c)) == std::optional<char32_t>(c));
  const auto cs = *rc::gen::container<std::vector<char32_t>>(anyChar());
  std::string text;
  Platform::showList(cs, text);
  const auto back = Platform::readListPrec<char32_t>(11, text);
  RC_ASSERT(back.size() == 1u);
  RC_ASSERT(back[0].second.empty());
  RC_ASSERT(back[0].first == cs);
}

// UTF-8 text of code points that text can hold.
std::string utf8Of(const std::vector<char32_t>& cs) {
  std::string s;
  for (const char32_t c : cs) Platform::detail::appendUtf8(c, s);
  return s;
}

RC_GTEST_PROP(Read, StringsReadBack, ()) {
  const auto textChar = rc::gen::suchThat(anyChar(), [](char32_t c) { return c < 0xD800 || c > 0xDFFF; });
  const std::string s = utf8Of(*rc::gen::container<std::vector<char32_t>>(textChar));
  RC_ASSERT(readOnly<std::string>(11, Platform::show(s)) == std::optional<std::string>(s));
  // Any bytes: what is read back is the text shown, so it shows the same.
  const auto bytes = *rc::gen::arbitrary<std::string>();
  const auto again = readOnly<std::string>(0, Platform::show(bytes));
  RC_ASSERT(again.has_value());
  RC_ASSERT(Platform::show(*again) == Platform::show(bytes));
}

RC_GTEST_PROP(Read, PairsAndListsReadBack, (std::vector<std::pair<Int, bool>> xs, std::vector<std::string> ss)) {
  const auto c = *anyChar();
  const auto x = *anyDouble();
  std::string text;
  Platform::showList(xs, text);
  const auto back = Platform::readListPrec<std::pair<Int, bool>>(0, text);
  RC_ASSERT(back.size() == 1u);
  RC_ASSERT(back[0].first == xs);
  const auto q = readOnly<std::pair<double, char32_t>>(11, Platform::show(std::pair{x, c}));
  RC_ASSERT(q.has_value());
  RC_ASSERT(sameDouble(q->first, x) && q->second == c);
  std::string strings;
  Platform::showList(ss, strings);
  const auto sback = Platform::readListPrec<std::string>(0, strings);
  RC_ASSERT(sback.size() == 1u);
  // Arbitrary bytes come back as the text they show as.
  RC_ASSERT(sback[0].first.size() == ss.size());
  for (std::size_t i = 0; i < ss.size(); ++i) RC_ASSERT(Platform::show(sback[0].first[i]) == Platform::show(ss[i]));
}

// Tuples read back from their shown form, in any parentheses and in lists.
RC_GTEST_PROP(Read, TuplesReadBack, (Int a, bool b, std::string s, std::vector<std::tuple<Int, Int, bool>> xs)) {
  using T = std::tuple<Int, std::tuple<bool, std::string, Int>, std::pair<Int, Int>, Platform::Unit>;
  const T x{a, {b, s, a}, {a, -a}, {}};
  const int d = *rc::gen::element(0, 11);
  std::string text;
  Platform::showsPrec(d, x, text);
  const auto back = readOnly<T>(d, parens(*rc::gen::inRange(0, 4), text));
  RC_ASSERT(back.has_value());
  RC_ASSERT(Platform::show(*back) == Platform::show(x));
  std::string listText;
  Platform::showList(xs, listText);
  const auto listBack = Platform::readListPrec<std::tuple<Int, Int, bool>>(0, listText);
  RC_ASSERT(listBack.size() == 1u);
  RC_ASSERT(listBack[0].first == xs);
}

// Nested pairs read back from their shown form, in any parentheses.
RC_GTEST_PROP(Read, NestedPairsReadBack, (Int a, bool b, std::string s, Int c, std::vector<Int> xs)) {
  using N = std::pair<std::pair<std::pair<Int, bool>, std::string>, std::pair<Int, std::pair<Int, Int>>>;
  const N x{{{a, b}, s}, {c, {a, c}}};
  const int d = *rc::gen::element(0, 11);
  const int wraps = *rc::gen::inRange(0, 4);
  std::string text;
  Platform::showsPrec(d, x, text);
  text = parens(wraps, text);
  const auto back = readOnly<N>(d, text);
  RC_ASSERT(back.has_value());
  RC_ASSERT(Platform::show(*back) == Platform::show(x));
  std::vector<N> list(xs.size(), x);
  for (std::size_t i = 0; i < xs.size(); ++i) list[i].second.second.first = xs[i];
  std::string listText;
  Platform::showList(list, listText);
  const auto listBack = Platform::readListPrec<N>(0, parens(wraps, listText));
  RC_ASSERT(listBack.size() == 1u);
  RC_ASSERT(listBack[0].second.empty());
  std::string listBackText;
  Platform::showList(listBack[0].first, listBackText);
  RC_ASSERT(listBackText == listText);
}

}  // namespace

}  // namespace read_test
