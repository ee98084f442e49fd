/*
 * Tests JSON values, the ToJSON conversions and the compact encoder. Most checks build a value,
 * encode it, and compare the text with an expected string or with what the general number writer
 * appendNumber gives for the same number. Static assertions pin down which types can make a Value,
 * and that none of them converts implicitly. Other checks cover key order and the keeping of the
 * last of equal keys, copy-on-insert, moved-from objects, and lazy array elements. The last test
 * builds a million levels of nesting to show that copying, comparing, encoding and releasing use
 * constant stack.
 */
#include <Data/Json/Value.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <Data/Json/Layout.hpp>
#include <Data/Json/Text.hpp>
#include <Data/Json/ToJSON.hpp>
#include <Data/Text.hpp>
#include <Data/Text/Builder.hpp>
#include <Data/Vector.hpp>
#include <Platform/Error.hpp>
#include <Platform/Int.hpp>
#include <Platform/Lazy.hpp>

namespace json_value_test {

namespace {

using Data::Json::Object;
using Data::Json::Value;
using Data::Json::toJSON;
using Data::Json::Text::encode;
using Data::Text::Text;
using Platform::Int;

// Only bytes below 0x20, '"' and '\\' are escaped; 0x7f and multi-byte UTF-8 pass through as
// themselves.
TEST(CompactEncoder, WritesStringsWithTheirEscapes) {
  struct Case {
    std::string in;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
      {"\x08\x0c", R"("\u0008\u000c")"},
      {"/ stays", R"("/ stays")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"long run of plain text then \"", R"("long run of plain text then \"")"},
      // The line and paragraph separators are characters like any other.
      {"\xe2\x80\xa8|\xe2\x80\xa9", "\"\xe2\x80\xa8|\xe2\x80\xa9\""},
  };
  // The long case is longer than 16 bytes, so on SSE2 builds it goes through the block copy and
  // ends with a quote that needs an escape.
  for (const auto& c : cases) EXPECT_EQ(encode(c.in), c.out);
  // Keys take the same escapes.
  EXPECT_EQ(encode(Value(Object{{std::string("k\"\n\x01\x7f\xc3\xa9\0", 8), Value()}})),
            "{\"k\\\"\\n\\u0001\x7f\xc3\xa9\\u0000\":null}");
}

// A non-negative exponent gives a whole integer, so 1e20 gives 1 followed by twenty zeros. A
// negative exponent gives generic notation: 125e-1 gives 12.5, 1e-3 gives 1.0e-3, and 0e-5 gives
// 0.0.
TEST(CompactEncoder, NumbersAreWholeIntegersOrInGenericNotation) {
  struct Case {
    const char* c;
    Int e;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"1", 0, "1"},
      {"125", -1, "12.5"},
      {"100", 0, "100"},
      {"1", -3, "1.0e-3"},
      {"15", -4, "1.5e-3"},
      {"1", 20, "100000000000000000000"},
      {"123456789", 0, "123456789"},
      {"12345678", -1, "1234567.8"},
      {"12345678", 0, "12345678"},
      {"1234567", 0, "1234567"},
      {"100", -2, "1.0"},
      {"1", -1, "0.1"},
      {"0", 0, "0"},
      {"0", -5, "0.0"},
      {"0", 7, "0"},
      {"-25", -1, "-2.5"},
      {"-3", 2, "-300"},
      {"-1", -2, "-1.0e-2"},
      {"1200", -2, "12.0"},
      {"123456789012345678901234567890", -10, "1.2345678901234567890123456789e19"},
  };
  for (const auto& k : cases) {
    const Data::Scientific::Scientific x(mpz_class(k.c), k.e);
    std::string general;
    Data::Json::Layout::appendNumber(x, general);
    EXPECT_EQ(general, k.text) << k.c << "e" << k.e;
    EXPECT_EQ(encode(Value(x)), k.text) << k.c << "e" << k.e;
  }
  // A double becomes its shortest digits: 5.0 has exponent 0 and is written as 5, and -0.0 is
  // written as 0.
  EXPECT_EQ(encode(5.0), "5");
  EXPECT_EQ(encode(4.9e-324), "5.0e-324");
  EXPECT_EQ(encode(-0.0), "0");
}

// The coefficients lie on either side of the 64-bit signed range, so some values keep a small
// coefficient and others do not. Both paths must agree with appendNumber.
TEST(CompactEncoder, NumbersWithCoefficientsAtTheIntBoundsMatchTheGeneralWriter) {
  using Data::Scientific::Scientific;
  const std::vector<mpz_class> coefficients = {
      mpz_class(0), mpz_class(1), mpz_class(-1), mpz_class(123456789), mpz_class("9223372036854775807"),
      mpz_class("-9223372036854775807"), mpz_class("-9223372036854775808"), mpz_class("9223372036854775808"),
      mpz_class("-9223372036854775809"), mpz_class("18446744073709551616"), mpz_class("1000000000000000000000"),
  };
  for (const mpz_class& c : coefficients) {
    // A spread of negative and positive exponents for each coefficient, so every coefficient is
    // written both as a whole integer and in generic notation.
    for (Int e : {-40, -25, -20, -19, -8, -7, -3, -1, 0, 1, 3, 64, 65}) {
      const Scientific x(c, e);
      std::string general;
      Data::Json::Layout::appendNumber(x, general);
      EXPECT_EQ(encode(Value(x)), general) << c.get_str() << "e" << e;
      // The same inside arrays and objects (the value keeps its coefficient).
      EXPECT_EQ(encode(Data::Json::arrayOf({Value(x)})), "[" + general + "]");
    }
  }
  // The most negative 64-bit integer has no positive counterpart of the same width, so its digits
  // are checked directly.
  EXPECT_EQ(encode(Value(Scientific(mpz_class("-9223372036854775808"), 0))), "-9223372036854775808");
  EXPECT_EQ(encode(Value(Scientific(mpz_class("-9223372036854775808"), -3))), "-9.223372036854775808e15");
  EXPECT_EQ(encode(Value(Scientific(mpz_class(-5), -1))), "-0.5");
  EXPECT_EQ(encode(Value(Scientific(mpz_class(-5), -3))), "-5.0e-3");
}

// Checks random int64 coefficients. shift % 30 keeps the exponent between -29 and 29, on both
// sides of zero.
RC_GTEST_PROP(CompactEncoder, SmallCoefficientsAreWrittenAsTheGeneralWriterDoes, (std::int64_t c, int shift)) {
  const Data::Scientific::Scientific x(mpz_class(static_cast<long>(c)), shift % 30);
  std::string general;
  Data::Json::Layout::appendNumber(x, general);
  RC_ASSERT(encode(Value(x)) == general);
}

// The keys are given as b, a, c, d, e, f and come out sorted, with no white space anywhere.
TEST(CompactEncoder, WritesEveryKindWithoutSpaces) {
  const Value v(Object{{"b", toJSON(std::vector<int>{1, 2})},
                       {"a", Value(Object{})},
                       {"c", toJSON(true)},
                       {"d", Value()},
                       {"e", Value(Data::Json::arrayOf({}))},
                       {"f", toJSON(2.5)}});
  EXPECT_EQ(encode(v), R"({"a":{},"b":[1,2],"c":true,"d":null,"e":[],"f":2.5})");
  EXPECT_EQ(encode(false), "false");
  // The builder path runs the same layout machine, so its text must equal encode's.
  std::string viaBuilder;
  Data::Json::Text::encodeToTextBuilder(v).runInto(viaBuilder);
  EXPECT_EQ(viaBuilder, encode(v));
}

TEST(ToJSON, ConvertsTheUsualTypes) {
  EXPECT_EQ(encode(-42), "-42");
  EXPECT_EQ(encode(static_cast<unsigned long long>(18446744073709551615ull)), "18446744073709551615");
  EXPECT_EQ(encode(static_cast<short>(-7)), "-7");
  EXPECT_EQ(encode(mpz_class("-123456789012345678901234567890")), "-123456789012345678901234567890");
  EXPECT_EQ(encode(0.1), "0.1");
  EXPECT_EQ(encode(1e21), "1000000000000000000000");
  EXPECT_EQ(encode(1.5e-7), "1.5e-7");
  EXPECT_EQ(encode(0.1f), "0.1");
  // A long double by its own digits, also beyond double's range.
  EXPECT_EQ(encode(0.1L), "0.1");
  EXPECT_EQ(encode(-1.5e-400L), "-1.5e-400");
  // 1e400L is beyond double's range but not long double's, so it is written as 1 followed by 400
  // zeros.
  EXPECT_EQ(encode(1e400L), "1" + std::string(400, '0'));
  EXPECT_EQ(encode(std::numeric_limits<long double>::infinity()), "null");
  EXPECT_EQ(encode(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(encode(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(encode("text"), R"("text")");
  EXPECT_EQ(encode(std::string_view("view")), R"("view")");
  EXPECT_EQ(encode(Text("t")), R"("t")");
  EXPECT_EQ(encode(std::optional<int>()), "null");
  EXPECT_EQ(encode(std::optional<int>(3)), "3");
  EXPECT_EQ(encode(std::vector<std::optional<bool>>{true, std::nullopt}), "[true,null]");
  EXPECT_EQ(encode(std::map<std::string, std::vector<int>>{{"z", {}}, {"y", {1}}}), R"({"y":[1],"z":[]})");
  // Strings and keys are checked as texts are.
  EXPECT_THROW(toJSON(std::string("\xfe")), Platform::Error);
  EXPECT_THROW(Value(Object{{"\x80", Value()}}), Platform::Error);
  // The refusal names the first byte that is not UTF-8 and has no call sites.
  const auto refusal = [](auto make) {
    try {
      make();
    } catch (const Platform::Error& e) {
      EXPECT_TRUE(e.callStack().empty());
      return e.message();
    }
    return std::string("accepted");
  };
  // The byte position is counted from the start of the string, so after "ok" the refused sequence
  // begins at byte 2.
  EXPECT_EQ(refusal([] { toJSON(std::string("ok\xed\xa0\x80")); }), "Data.Text: invalid UTF-8 at byte 2");
  EXPECT_EQ(refusal([] { toJSON(std::map<std::string, int>{{"k\xc3", 1}}); }), "Data.Text: invalid UTF-8 at byte 1");
  // A string that is valid UTF-8 all the way through is accepted.
  EXPECT_EQ(refusal([] { toJSON(std::string("\xef\xbf\xbf\xf4\x8f\xbf\xbf")); }), "accepted");
}

// generate counts its calls in runs. slice(1, 2) covers elements 1 and 2, that is 10 and 20.
// toJSON forces none of them, so runs stays 0, and encoding forces exactly those two, so runs
// becomes 2.
TEST(ToJSON, BoxedArraysConvertEachElementWhenItIsUsed) {
  int runs = 0;
  auto v = Data::Vector::generate(4, [&](Int i) {
    ++runs;
    return i * 10;
  });
  const auto slice = Data::Vector::slice(1, 2, v);
  const Value j = toJSON(slice);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(encode(j), "[10,20]");
  EXPECT_EQ(runs, 2);
  // An unwritten slot is the uninitialised element.
  auto m = Data::Vector::Mutable::new_<int>(1);
  const Value u = toJSON(Data::Vector::unsafeFreeze(m));
  try {
    encode(u);
    ADD_FAILURE() << "no error";
  } catch (const Platform::Error& e) {
    EXPECT_EQ(e.message(),
              "Data.Vector.Mutable: uninitialised element. If you are trying to compact a vector, use the "
              "'Data.Vector.force' function to remove uninitialised elements from the underlying array.");
  }
}

// Keys b, a, b: the object has two members, starts at a, and b maps to the last value given, 3.
TEST(Object, KeepsMembersInKeyOrderWithTheLastOfEqualKeys) {
  Object o{{"b", toJSON(1)}, {"a", toJSON(2)}, {"b", toJSON(3)}};
  ASSERT_EQ(o.size(), 2);
  EXPECT_EQ(o.begin()->first, Text("a"));
  EXPECT_EQ(encode(*o.find("b")), "3");
  EXPECT_EQ(o.find("c"), nullptr);
  // insert on the copy builds a new member list, so o still gives its old text.
  Object copy = o;
  copy.insert("aa", toJSON(4));
  copy.insert("a", toJSON(5));
  EXPECT_EQ(encode(copy), R"({"a":5,"aa":4,"b":3})");
  EXPECT_EQ(encode(o), R"({"a":2,"b":3})");  // the copy did not write through
  // A moved-from object is empty; the object it moved to has the members.
  Object moved = std::move(copy);
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moved-from objects are empty
  EXPECT_EQ(copy.begin(), copy.end());
  EXPECT_EQ(encode(copy), "{}");
  EXPECT_EQ(encode(moved), R"({"a":5,"aa":4,"b":3})");
  copy = moved;
  moved = Object{};
  EXPECT_EQ(encode(copy), R"({"a":5,"aa":4,"b":3})");
  EXPECT_EQ(encode(moved), "{}");
  // Keys order by code point: "Z" < "a" < "é".
  EXPECT_EQ(encode(Object{{"\xc3\xa9", Value()}, {"a", Value()}, {"Z", Value()}}),
            "{\"Z\":null,\"a\":null,\"\xc3\xa9\":null}");
}

// Equality is structural: numbers compare by value, and a number is never equal to a truth value.
TEST(Value, EqualityIsStructuralWithNumbersByValue) {
  using Data::Scientific::Scientific;
  EXPECT_EQ(Value(Scientific(mpz_class(100), -2)), toJSON(1));
  EXPECT_NE(toJSON(1), toJSON(true));
  EXPECT_NE(toJSON(std::vector<int>{1, 2}), toJSON(std::vector<int>{1}));
  // A vector of int 1 and a vector of double 1.0 both convert to the number 1, so the two objects
  // are equal.
  EXPECT_EQ(Value(Object{{"k", toJSON(std::vector<int>{1})}}), Value(Object{{"k", toJSON(std::vector<double>{1.0})}}));
  EXPECT_NE(Value(Object{{"k", Value()}}), Value(Object{{"j", Value()}}));
}

// Only a bool is a truth value: pointers and numbers convert to bool, and
// would otherwise make true. Text makes a string, a number a number; a
// character or another pointer makes nothing. Never implicitly.
enum Colour { Red };
// Checks at compile time that T can make a Value exactly when Makes is true, and that T never
// converts to Value implicitly.
template <class T, bool Makes>
constexpr bool makes() {
  static_assert(std::is_constructible_v<Value, T> == Makes);
  static_assert(!std::is_convertible_v<T, Value>);
  return true;
}
static_assert(makes<bool, true>() && makes<const bool&, true>());
static_assert(makes<const char*, true>() && makes<const char (&)[5], true>() && makes<std::string, true>() &&
              makes<std::string_view, true>() && makes<Text, true>());
static_assert(makes<int, true>() && makes<short, true>() && makes<unsigned, true>() &&
              makes<std::int64_t, true>() && makes<std::uint64_t, true>() && makes<long long, true>());
static_assert(makes<double, true>() && makes<float, true>() && makes<long double, true>());
static_assert(makes<std::nullptr_t, true>());
static_assert(makes<char, false>() && makes<unsigned char, false>() && makes<char8_t, false>() &&
              makes<wchar_t, false>());
static_assert(makes<int*, false>() && makes<const void*, false>() && makes<const char8_t*, false>() &&
              makes<const wchar_t*, false>() && makes<void (*)(), false>() && makes<int Value::*, false>());
// An enum and vector<bool>::reference both convert to bool but are not bool, so neither makes a
// truth value.
static_assert(makes<Colour, false>() && makes<std::vector<bool>::reference, false>());

TEST(Value, PlainLiteralsMakeTheirOwnKind) {
  using Data::Scientific::Scientific;
  using Kind = Value::Kind;
  // Builds the expected number from a decimal coefficient string and an exponent.
  const auto number = [](const char* c, Int e) { return Value(Scientific(mpz_class(c), e)); };
  struct Case {
    Value made;
    Kind kind;
    Value expected;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Value(true), Kind::Bool, toJSON(true), "true"},
      {Value(false), Kind::Bool, toJSON(false), "false"},
      {Value("text"), Kind::String, Value(Text("text")), R"("text")"},
      {Value(""), Kind::String, Value(Text()), R"("")"},
      {Value(std::string("s")), Kind::String, Value(Text("s")), R"("s")"},
      {Value(7), Kind::Number, number("7", 0), "7"},
      // 0 is also a null pointer constant: it is still the number.
      {Value(0), Kind::Number, number("0", 0), "0"},
      {Value(-1), Kind::Number, number("-1", 0), "-1"},
      {Value(std::numeric_limits<std::int64_t>::min()), Kind::Number, number("-9223372036854775808", 0),
       "-9223372036854775808"},
      {Value(std::numeric_limits<std::uint64_t>::max()), Kind::Number, number("18446744073709551615", 0),
       "18446744073709551615"},
      {Value(static_cast<short>(-3)), Kind::Number, number("-3", 0), "-3"},
      {Value(3.5), Kind::Number, number("35", -1), "3.5"},
      {Value(0.1), Kind::Number, number("1", -1), "0.1"},
      {Value(0.1f), Kind::Number, number("1", -1), "0.1"},
      {Value(-0.0), Kind::Number, number("0", 0), "0"},
      {Value(1e300), Kind::Number, number("1", 300), "1" + std::string(300, '0')},
      {Value(std::numeric_limits<double>::quiet_NaN()), Kind::Null, Value(), "null"},
      {Value(-std::numeric_limits<float>::infinity()), Kind::Null, Value(), "null"},
      {Value(nullptr), Kind::Null, Value(), "null"},
  };
  // Each case checks the kind, equality with the expected value, and the encoded text.
  for (const Case& c : cases) {
    EXPECT_EQ(c.made.kind(), c.kind) << c.text;
    EXPECT_EQ(c.made, c.expected) << c.text;
    EXPECT_EQ(encode(c.made), c.text);
  }
  // A string literal is checked as any text is.
  EXPECT_THROW((void)Value("\xff"), Platform::Error);
  // What a number makes is what it converts to.
  EXPECT_EQ(Value(2.5), toJSON(2.5));
  // -42L fits a long, so the value keeps -42 beside the number as its small coefficient.
  EXPECT_EQ(Value(-42L), toJSON(-42L));
  EXPECT_EQ(*Value(-42L).smallCoefficient(), -42);
}

// A value nested n levels deep: arrays and objects in turn.
Value deep(Int n) {
  // Starts from 0 and wraps it n times. Even steps wrap it in an array and odd steps in an object
  // under "k".
  Value v = toJSON(0);
  for (Int i = 0; i < n; ++i) {
    if (i % 2) v = Value(Object{{"k", std::move(v)}});
    else v = Value(Data::Json::arrayOf({std::move(v)}));
  }
  return v;
}

TEST(Value, DeepNestingIsCopiedComparedEncodedAndReleasedInConstantStack) {
  const Int n = 1000000;
  Value a = deep(n);
  // Objects and arrays share their storage, so this copy takes constant time however deep a is.
  const Value b = a;  // O(1)
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, deep(n));
  const std::string text = encode(a);
  // Each array adds "[" and "]", 2 bytes, and each object adds the key prefix and "}", 6 bytes.
  // With n = 1000000 that is 500000 * 2 + 500000 * 6 + 1 = 4000001 bytes.
  EXPECT_EQ(text.size(), static_cast<std::size_t>(n / 2 * 2 + n / 2 * 6 + 1));
  // Dropping the last copy of a goes through the cells' release queue, so it does not recurse once
  // per level.
  a = Value();
}

}  // namespace

}  // namespace json_value_test
