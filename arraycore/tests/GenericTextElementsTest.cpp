// Arrays of the common element types (floating point, characters, truth
// values, strings, pairs) show as their element list and read back, in
// every family that holds them.
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>
#include <Data/Vector/Storable.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <Platform/Int.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

namespace generic_text_elements_test {

namespace G = Data::Vector::Generic;
using Platform::Int;

namespace {

// Each alias names the array type of one family, so the same round trip runs over all four for
// each element type.
template <class T>
using Prim = Data::Vector::Primitive::Vector<T>;
template <class T>
using Boxed = Data::Vector::Vector<T>;
template <class T>
using Unboxed = Data::Vector::Unboxed::Vector<T>;
template <class T>
using Stored = Data::Vector::Storable::Vector<T>;

// Renders v at precedence d into a fresh string through the generic showsPrec.
template <class V>
std::string shown(int d, const V& v) {
  std::string out;
  G::showsPrec(d, v, out);
  return out;
}

// Converts an array into a std::vector of the value type that ValueOf gives for its element type,
// forcing each element through forcedAs, so deferred and evaluated elements compare alike.
template <class V>
auto elems(const V& v) {
  using T = Platform::ValueOf<G::ElemOf<V>>;
  std::vector<T> out;
  for (const auto& x : G::toList(v)) out.push_back(Platform::forcedAs<T>(x));
  return out;
}

// Equal elements; floating point bit for bit, NaN as NaN.
template <class T>
bool same(const T& a, const T& b) {
  // Floating values compare by bit pattern after widening to double, which is exact for float, so
  // -0.0 and 0.0 differ although == says they are equal; any NaN matches any NaN, whatever its
  // payload.
  if constexpr (std::is_floating_point_v<T>) {
    return std::isnan(a) ? std::isnan(b) : std::bit_cast<std::uint64_t>(double(a)) == std::bit_cast<std::uint64_t>(double(b));
  } else if constexpr (requires { a.first; }) {
    return same(a.first, b.first) && same(a.second, b.second);
  } else {
    return a == b;
  }
}

// Different lengths fail before any element is compared.
template <class T>
bool sameElems(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

// The array of xs shows as the list of xs at every precedence, and its text
// reads back as exactly one array of the same elements.
template <class V, class T>
void roundTrip(const std::vector<T>& xs) {
  std::string list;
  Platform::showList(xs, list);
  // The array is built from the same xs whose list text is the expected output.
  const V v = G::fromList<V>(xs);
  // Precedence 11 is where a bare negative number would need parentheses; the array must still
  // give the plain list text there.
  for (const int d : {0, 11}) {
    const std::string text = shown(d, v);
    RC_ASSERT(text == list);
    // Exactly one parse, with nothing left over, shows that the shown text is read whole and
    // without ambiguity.
    const auto back = G::readPrec<V>(d, text);
    RC_ASSERT(back.size() == 1u);
    RC_ASSERT(back[0].second.empty());
    RC_ASSERT(sameElems(elems(back[0].first), xs));
  }
}

// Half of the values come from every 64-bit pattern, so NaNs with payloads, infinities, subnormals
// and both zeros all occur, beyond what the arbitrary generator alone yields.
rc::Gen<double> anyDouble() {
  return rc::gen::oneOf(rc::gen::arbitrary<double>(),
                        rc::gen::map(rc::gen::arbitrary<std::uint64_t>(),
                                     [](std::uint64_t b) { return std::bit_cast<double>(b); }));
}

// Mixes ASCII characters, the whole code point range below 0x110000 (its upper bound is exclusive)
// and a few fixed characters, so quotes and backslashes turn up often.
rc::Gen<char32_t> anyChar() {
  return rc::gen::oneOf(rc::gen::inRange<char32_t>(0, 0x80), rc::gen::inRange<char32_t>(0, 0x110000),
                        rc::gen::element<char32_t>(U'"', U'\\', 0x0E, U'H', U'7'));
}

RC_GTEST_PROP(GenericTextElements, FloatingPointArraysReadBack, ()) {
  const auto xs = *rc::gen::container<std::vector<double>>(anyDouble());
  roundTrip<Prim<double>>(xs);
  roundTrip<Unboxed<double>>(xs);
  roundTrip<Stored<double>>(xs);
  roundTrip<Boxed<double>>(xs);
  // Floats come from every 32-bit pattern, so single-width NaNs and signed zeros are covered as
  // well.
  const auto fs = *rc::gen::container<std::vector<float>>(
      rc::gen::map(rc::gen::arbitrary<std::uint32_t>(), [](std::uint32_t b) { return std::bit_cast<float>(b); }));
  roundTrip<Prim<float>>(fs);
  roundTrip<Unboxed<float>>(fs);
  roundTrip<Stored<float>>(fs);
  roundTrip<Boxed<float>>(fs);
}

RC_GTEST_PROP(GenericTextElements, CharacterArraysReadBackAsStringLiterals, ()) {
  const auto cs = *rc::gen::container<std::vector<char32_t>>(anyChar());
  roundTrip<Prim<char32_t>>(cs);
  roundTrip<Unboxed<char32_t>>(cs);
  roundTrip<Boxed<char32_t>>(cs);
  // A character array shows as a string literal, so its text opens with a quote even when it is
  // empty.
  RC_ASSERT(shown(0, G::fromList<Prim<char32_t>>(cs)).front() == '"');
}

RC_GTEST_PROP(GenericTextElements, StringTruthAndPairArraysReadBack,
              (std::vector<bool> bs, std::vector<std::pair<Int, bool>> ps)) {
  // Strings are built from code points outside the range D800 to DFFF, encoded one by one with
  // appendUtf8, which keeps every generated string valid UTF-8.
  const auto ss = *rc::gen::container<std::vector<std::string>>(
      rc::gen::map(rc::gen::container<std::vector<char32_t>>(
                       rc::gen::suchThat(anyChar(), [](char32_t c) { return c < 0xD800 || c > 0xDFFF; })),
                   [](const std::vector<char32_t>& cs) {
                     std::string s;
                     for (const char32_t c : cs) Platform::detail::appendUtf8(c, s);
                     return s;
                   }));
  roundTrip<Boxed<std::string>>(ss);
  roundTrip<Boxed<bool>>(bs);
  roundTrip<Stored<bool>>(bs);
  roundTrip<Boxed<std::pair<Int, bool>>>(ps);
  const auto dc = *rc::gen::container<std::vector<std::pair<double, char32_t>>>(
      rc::gen::pair(anyDouble(), anyChar()));
  // An unboxed pair array holds two element kinds at once, each with its own text form inside the
  // tuple.
  roundTrip<Unboxed<std::pair<double, char32_t>>>(dc);
}

TEST(GenericTextElements, TextsOfTheElementTypes) {
  // Even at precedence 11 the negative zero is shown without parentheses and keeps its sign; 0.01
  // shows in exponent form as 1.0e-2.
  EXPECT_EQ(shown(11, G::fromList<Prim<double>>({1.0, -0.0, 1.0e-2})), "[1.0,-0.0,1.0e-2]");
  // 0xE9 is written as the decimal escape 233, and the \& that follows stops the digit 1 from
  // being read as part of that escape.
  EXPECT_EQ(shown(11, G::fromList<Prim<char32_t>>(std::vector<char32_t>{U'h', 0xE9, U'1', U'"'})), "\"h\\233\\&1\\\"\"");
  EXPECT_EQ(shown(0, G::empty<Unboxed<char32_t>>()), "\"\"");
  EXPECT_EQ(shown(0, G::fromList<Boxed<std::string>>({"a\n", ""})), "[\"a\\n\",\"\"]");
  // Inside a tuple the negative component is shown without parentheses.
  EXPECT_EQ(shown(0, G::fromList<Unboxed<std::pair<Int, double>>>(std::vector<std::pair<Int, double>>{{1, -2.5}})), "[(1,-2.5)]");
  EXPECT_EQ(shown(0, G::fromList<Stored<bool>>({true, false})), "[True,False]");
  // The values without digits, in every family and at both widths: shown
  // bare inside the list (no parentheses around the negative ones), and read
  // back the same, the sign of zero included.
  constexpr double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> specials = {std::numeric_limits<double>::quiet_NaN(), -0.0, inf, -inf, 0.0};
  const char* const text = "[NaN,-0.0,Infinity,-Infinity,0.0]";
  // Converting to float keeps NaN a NaN and keeps the infinities and both zeros exactly, so the
  // same text is expected at both widths.
  const std::vector<float> floats(specials.begin(), specials.end());
  // Shows v at precedence 11, reads that text back and compares the elements with same, so NaN
  // matches NaN and -0.0 must come back as -0.0.
  const auto check = [text](const auto& v) {
    using V = std::remove_cvref_t<decltype(v)>;
    EXPECT_EQ(shown(11, v), text);
    const auto back = G::readPrec<V>(11, text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_TRUE(sameElems(elems(back[0].first), elems(v))) << text;
  };
  check(G::fromList<Prim<double>>(specials));
  check(G::fromList<Unboxed<double>>(specials));
  check(G::fromList<Stored<double>>(specials));
  check(G::fromList<Boxed<double>>(specials));
  check(G::fromList<Prim<float>>(floats));
  check(G::fromList<Unboxed<float>>(floats));
  check(G::fromList<Stored<float>>(floats));
  check(G::fromList<Boxed<float>>(floats));
}

// A character array also reads from the list of its characters; malformed
// text has no parse.
TEST(GenericTextElements, ReadingCharactersAndMalformedText) {
  // Besides the string literal form, a character array reads from a list of character literals,
  // with surrounding spaces and parentheses allowed.
  const auto chars = G::readPrec<Prim<char32_t>>(11, " ( ['a', '\\n'] ) ");
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(elems(chars[0].first), (std::vector<char32_t>{U'a', U'\n'}));
  // In the text, \SO reads as 0x0E and \& ends that escape, so the H becomes its own character.
  EXPECT_EQ(elems(G::readPrec<Unboxed<char32_t>>(0, "\"\\SO\\&H\"").at(0).first), (std::vector<char32_t>{0x0E, U'H'}));
  // These texts fail: an unclosed string, a trailing comma, an escape of 1114112 (one past the
  // last code point, 0x10FFFF), a list of strings, and a lone character literal.
  for (const char* bad : {"\"ab", "['a',]", "\"\\1114112\"", "[\"a\"]", "'a'"})
    EXPECT_TRUE(G::readPrec<Prim<char32_t>>(0, bad).empty()) << bad;
  // These texts fail: an unclosed list, a missing comma, a number with no digit before the dot, an
  // unbalanced parenthesis, and the wrong separator.
  for (const char* bad : {"[1.0,", "[1.0 2.0]", "[.5]", "[(-1.0]", "[1.0;2.0]"})
    EXPECT_TRUE(G::readPrec<Prim<double>>(0, bad).empty()) << bad;
  // At precedence 11 a negative element inside the list reads both bare and in parentheses.
  const auto negative = G::readPrec<Stored<double>>(11, "[-1.5, (-Infinity), NaN]");
  ASSERT_EQ(negative.size(), 1u);
  const auto xs = elems(negative[0].first);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[0], -1.5);
  EXPECT_EQ(xs[1], -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(xs[2]));
}

}  // namespace

}  // namespace generic_text_elements_test
