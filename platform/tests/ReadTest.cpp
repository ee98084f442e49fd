// Reading the text forms back: each reader accepts what Show writes, with
// white space between tokens and optional parentheses, and nothing malformed.
#include <Platform/Read.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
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

}  // namespace

}  // namespace read_test
