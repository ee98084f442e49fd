/*
 * Tests the pretty JSON encoder against fixed expected texts, against nlohmann's parse of its
 * output, and against a plain recursive model layout written in this file. Random values and
 * configurations vary the indent unit, key comparison, number notation and trailing newline. The
 * same value is encoded through the strict bytes, the text builder and the chunked output, and
 * these are checked to agree. Errors raised while elements are forced, keys compared or numbers
 * written must surface at the same point on every read rather than resume. A million-level nesting
 * shows depth does not grow the stack.
 */
#include <Data/Json/Encode/Pretty.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <Data/Json/Text.hpp>
#include <Data/Vector.hpp>
#include <Platform/Int.hpp>

namespace pretty_test {

namespace {

namespace P = Data::Json::Encode::Pretty;
using Data::Json::Object;
using Data::Json::Value;
using Data::Json::arrayOf;
using Data::Json::toJSON;
using Data::Scientific::Scientific;
using Data::Text::Text;
using Platform::Int;
using Platform::Ordering;

// Both helpers force the whole encoded text with toStrict; the first takes an explicit
// configuration, the second uses the encoder's default.
std::string pretty(const P::Config& c, const Value& v) { return P::encodePrettyPrime(c, v).toStrict(); }
std::string pretty(const Value& v) { return P::encodePretty(v).toStrict(); }

// Starts from defConfig so every field except the indent keeps its default value, which the tests
// below rely on when they change one more field.
P::Config with(P::Indent i) {
  P::Config c = P::defConfig;
  c.confIndent = i;
  return c;
}

// The object of the worked example.
Value box() {
  // The members are given out of key order; the expected texts below show them in key order under
  // the default comparison, with empty containers inside.
  return Value(Object{{"name", toJSON("box")},
                      {"size", toJSON(std::vector<int>{2, 3})},
                      {"shape", Value(Object{{"ok", toJSON(true)}, {"id", Value()}})},
                      {"empty", Value(arrayOf({}))},
                      {"width", Value(Object{})}});
}

TEST(Pretty, WorkedExampleUnderTheDefaultConfiguration) {
  // Under the defaults: four spaces per level, ": " between key and value, empty containers
  // written as [] and {} with no line break inside, and no newline after the closing brace.
  const char* expected =
      "{\n"
      "    \"empty\": [],\n"
      "    \"name\": \"box\",\n"
      "    \"shape\": {\n"
      "        \"id\": null,\n"
      "        \"ok\": true\n"
      "    },\n"
      "    \"size\": [\n"
      "        2,\n"
      "        3\n"
      "    ],\n"
      "    \"width\": {}\n"
      "}";
  EXPECT_EQ(pretty(box()), expected);
  // The same text must come out of the builder run into a string and out of the builder's lazy
  // text.
  std::string viaBuilder;
  P::encodePrettyToTextBuilder(box()).runInto(viaBuilder);
  EXPECT_EQ(viaBuilder, expected);
  EXPECT_EQ(P::encodePrettyToTextBuilderPrime(P::defConfig, box()).toLazyText().utf8(), expected);
}

TEST(Pretty, WorkedExampleOnOneLineAndWithChosenKeysFirst) {
  // Spaces 0 writes everything on one line and also drops the space after the colon.
  EXPECT_EQ(pretty(with(P::Spaces{0}), box()),
            R"({"empty":[],"name":"box","shape":{"id":null,"ok":true},"size":[2,3],"width":{}})");
  P::Config c = with(P::Spaces{0});
  // Listed keys come first in list order ("size" then "name"); the others follow in key order.
  c.confCompare = P::keyOrder({"size", "name"});
  EXPECT_EQ(pretty(c, box()), R"({"size":[2,3],"name":"box","empty":[],"shape":{"id":null,"ok":true},"width":{}})");
}

TEST(Pretty, IndentSettings) {
  const Value v(Object{{"a", toJSON(std::vector<std::vector<int>>{{1}, {}})}, {"b", Value(Object{{"c", toJSON(1)}})}});
  struct Case {
    P::Indent indent;
    bool newline;
    const char* text;
  };
  // A negative width such as -3 still breaks lines but indents nothing, while only width 0 removes
  // the line breaks. The trailing newline is added after the closing delimiter in both cases.
  const std::vector<Case> cases = {
      {P::Spaces{2}, false, "{\n  \"a\": [\n    [\n      1\n    ],\n    []\n  ],\n  \"b\": {\n    \"c\": 1\n  }\n}"},
      {P::Tab{}, false, "{\n\t\"a\": [\n\t\t[\n\t\t\t1\n\t\t],\n\t\t[]\n\t],\n\t\"b\": {\n\t\t\"c\": 1\n\t}\n}"},
      {P::Spaces{-3}, false, "{\n\"a\": [\n[\n1\n],\n[]\n],\n\"b\": {\n\"c\": 1\n}\n}"},
      {P::Spaces{0}, false, R"({"a":[[1],[]],"b":{"c":1}})"},
      {P::Spaces{0}, true, "{\"a\":[[1],[]],\"b\":{\"c\":1}}\n"},
      {P::Spaces{1}, true, "{\n \"a\": [\n  [\n   1\n  ],\n  []\n ],\n \"b\": {\n  \"c\": 1\n }\n}\n"},
  };
  for (const auto& k : cases) {
    P::Config c = with(k.indent);
    c.confTrailingNewline = k.newline;
    EXPECT_EQ(pretty(c, v), k.text);
  }
}

TEST(Pretty, ScalarsAndEmptyContainersAtTheTopAreTheirCompactText) {
  P::Config nl = P::defConfig;
  nl.confTrailingNewline = true;
  const std::vector<std::pair<Value, const char*>> cases = {
      {toJSON("a\tb"), R"("a\tb")"}, {toJSON(-1.5), "-1.5"}, {toJSON(false), "false"},
      {Value(), "null"},             {Value(arrayOf({})), "[]"}, {Value(Object{}), "{}"},
  };
  // Each scalar and empty container is checked with and without a trailing newline; the tab in the
  // string shows it is escaped as \t.
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(pretty(v), text);
    EXPECT_EQ(pretty(nl, v), std::string(text) + "\n");
  }
  // No line is written, so no indentation is made, however wide its unit.
  for (const P::Indent indent : {P::Indent(P::Spaces{Platform::maxInt}), P::Indent(P::Spaces{Platform::minInt}),
                                 P::Indent(P::Spaces{Int{1} << 40}), P::Indent(P::Tab{})}) {
    P::Config c = with(indent);
    c.confTrailingNewline = true;
    for (const auto& [v, text] : cases) {
      EXPECT_EQ(pretty(c, v), std::string(text) + "\n");
      std::string viaBuilder;
      // The builder path must agree even with these extreme units, including maxInt, minInt and
      // 2^40.
      P::encodePrettyToTextBuilderPrime(c, v).runInto(viaBuilder);
      EXPECT_EQ(viaBuilder, std::string(text) + "\n");
    }
  }
}

TEST(Pretty, DepthIndentsAndClosingDelimiters) {
  // Level 2 items take 8 spaces under Spaces 4; the array at level 1 closes
  // after 4; Tab puts three tabs before an item at level 3.
  const Value v = toJSON(std::vector<std::vector<std::vector<int>>>{{{7}}});
  EXPECT_EQ(pretty(v), "[\n    [\n        [\n            7\n        ]\n    ]\n]");
  EXPECT_EQ(pretty(with(P::Tab{}), v), "[\n\t[\n\t\t[\n\t\t\t7\n\t\t]\n\t]\n]");
  // A unit wider than the lines kept ready for nesting.
  const std::string w(Int{1} << 17, ' ');
  EXPECT_EQ(pretty(with(P::Spaces{Int{1} << 17}), v),
            "[\n" + w + "[\n" + w + w + "[\n" + w + w + w + "7\n" + w + w + "]\n" + w + "]\n]");
}

// Builds the number c times 10^e, with the coefficient read from a decimal string so it may exceed
// 64 bits.
Value number(const char* c, Int e) { return Value(Scientific(mpz_class(c), e)); }

TEST(Pretty, GenericSwitchesToExponentsBeyondTenToTheNineteen) {
  // Magnitude exactly 10^19 stays plain however it is spelt (1e19, -100e17); anything strictly
  // beyond goes to exponent form, e.g. 10^19 + 1 gives 1.0000000000000000001e19. Within the bound
  // the compact encoder decides, so 123e-5 = 0.00123 prints as 1.23e-3. Zero prints as 0 even with
  // the largest exponent, and the extreme exponents must not overflow.
  const std::vector<std::pair<Value, const char*>> cases = {
      {number("10000000000000000000", 0), "10000000000000000000"},
      {number("1", 19), "10000000000000000000"},
      {number("-10000000000000000000", 0), "-10000000000000000000"},
      {number("-100", 17), "-10000000000000000000"},
      {number("10000000000000000001", 0), "1.0000000000000000001e19"},
      {number("-10000000000000000001", 0), "-1.0000000000000000001e19"},
      {number("1", 20), "1.0e20"},
      {number("100000000000000000005", -1), "1.00000000000000000005e19"},
      {number("9999999999999999999", 0), "9999999999999999999"},
      {number("99999999999999999995", -1), "9.9999999999999999995e18"},  // within, compact: generic
      {number("123", -5), "1.23e-3"},
      {number("1", 9223372036854775807), "1.0e9223372036854775807"},
      {number("0", 9223372036854775807), "0"},
      {number("5", -9223372036854775807 - 1), "5.0e-9223372036854775808"},
  };
  for (const auto& [v, text] : cases) EXPECT_EQ(pretty(v), text);
}

TEST(Pretty, OtherNumberFormats) {
  const Value v = toJSON(std::vector<Value>{number("15", -1), number("-2", 3), number("0", 0)});
  // Scientific always writes an exponent with at least one fractional digit (15e-1 gives 1.5e0, 0
  // gives 0.0e0). Decimal writes fixed notation (-2e3 gives -2000.0). Custom's builder output
  // replaces each number's text entirely.
  P::Config c = with(P::Spaces{0});
  c.confNumFormat = P::Scientific{};
  EXPECT_EQ(pretty(c, v), "[1.5e0,-2.0e3,0.0e0]");
  c.confNumFormat = P::Decimal{};
  EXPECT_EQ(pretty(c, v), "[1.5,-2000.0,0.0]");
  c.confNumFormat = P::Custom{[](const Scientific& x) {
    return combine(Data::Text::Builder::fromString("<"),
                   Data::Scientific::formatScientificBuilder(Data::Scientific::FPFormat::Fixed, x));
  }};
  EXPECT_EQ(pretty(c, v), "[<1.5,<-2000.0,<0.0]");
}

TEST(Pretty, TheLayoutStateHoldsItsSevenFieldsInOrder) {
  using Data::Text::Builder;
  const auto run = [](const Builder& b) {
    std::string s;
    b.runInto(s);
    return s;
  };
  // The fields are, in order: level, indent unit, newline, item separator, key-value separator,
  // number format and member sort. The sort given here reverses its input, so the pair a, b comes
  // back with b first.
  const P::PState st{2,
                     Builder::fromString("\t"),
                     Builder::fromString("\n"),
                     Builder::fromString(","),
                     Builder::fromString(": "),
                     P::Decimal{},
                     [](std::vector<Data::Json::Member> ms) { return std::vector<Data::Json::Member>(ms.rbegin(), ms.rend()); }};
  EXPECT_EQ(st.pLevel, 2);
  EXPECT_EQ(run(st.pIndent) + run(st.pNewline) + run(st.pItemSep) + run(st.pKeyValSep), "\t\n,: ");
  EXPECT_TRUE(std::holds_alternative<P::Decimal>(st.pNumFormat));
  const auto sorted = st.pSort({{Text("a"), toJSON(1)}, {Text("b"), toJSON(2)}});
  ASSERT_EQ(sorted.size(), 2u);
  EXPECT_EQ(sorted[0].first, Text("b"));
}

TEST(Pretty, KeyOrder) {
  // Duplicates in the list do not matter, since b appears before a, so a compares greater than b.
  // Two unlisted keys compare equal, an unlisted key is greater than a listed one, and an empty
  // list makes every pair equal.
  const std::vector<Text> ks = {"b", "a", "b"};
  EXPECT_EQ(P::keyOrder(ks, "a", "b"), Ordering::GT);
  EXPECT_EQ(P::keyOrder(ks, "b", "a"), Ordering::LT);
  EXPECT_EQ(P::keyOrder(ks, "b", "b"), Ordering::EQ);
  EXPECT_EQ(P::keyOrder(ks, "x", "y"), Ordering::EQ);
  EXPECT_EQ(P::keyOrder(ks, "x", "a"), Ordering::GT);
  EXPECT_EQ(P::keyOrder(ks, "a", "x"), Ordering::LT);
  EXPECT_EQ(P::keyOrder({}, "a", "b"), Ordering::EQ);

  // Listed keys first in list order, at every level; the rest in key order;
  // array elements keep their order.
  const Value inner(Object{{"z", toJSON(1)}, {"b", toJSON(2)}, {"c", toJSON(3)}});
  const Value v(Object{{"y", toJSON(std::vector<Value>{inner, toJSON(9), toJSON(1)})}, {"b", inner}, {"a", Value()}});
  P::Config c = with(P::Spaces{0});
  c.confCompare = P::keyOrder({"z", "b", "z"});
  // At the top, b is listed, so it comes first, then a and y; in every inner object z comes before
  // b, with c last. The array keeps its element order 9, 1.
  EXPECT_EQ(pretty(c, v), R"({"b":{"z":1,"b":2,"c":3},"a":null,"y":[{"z":1,"b":2,"c":3},9,1]})");
  c.confCompare = P::keyOrder({});
  // With an empty list all pairs compare equal and the members come out in key order at every
  // level.
  EXPECT_EQ(pretty(c, v), R"({"a":null,"b":{"b":2,"c":3,"z":1},"y":[{"b":2,"c":3,"z":1},9,1]})");
}

// Appended rather than "k" + s: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
std::string keyOf(int i) {
  std::string k = "k";
  k += std::to_string(i);
  return k;
}

TEST(Pretty, ComparisonsThatAreNoOrderStillGiveEveryMemberOnce) {
  std::vector<Data::Json::Member> ms;
  for (int i = 0; i < 200; ++i) ms.emplace_back(Text(keyOf(i)), toJSON(i));
  const Value v(Object::fromList(ms));
  // None of these is a consistent order: always greater, always less, a counter whose answer
  // changes between calls for the same pair, and a test that is not antisymmetric.
  const std::vector<P::KeyCompare> odd = {
      [](const Text&, const Text&) { return Ordering::GT; },
      [](const Text&, const Text&) { return Ordering::LT; },
      [n = 0](const Text&, const Text&) mutable { return static_cast<Ordering>(++n % 3 - 1); },
      [](const Text& a, const Text& b) { return a.byteLength() % 7 == b.byteLength() % 5 ? Ordering::GT : Ordering::LT; },
  };
  for (const auto& cmp : odd) {
    P::Config c = with(P::Spaces{0});
    c.confCompare = cmp;
    // The text is parsed back, and 200 entries each holding its own number show that no member was
    // lost or given another's value.
    const auto parsed = nlohmann::json::parse(pretty(c, v));
    ASSERT_EQ(parsed.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(parsed.at(keyOf(i)), i);
  }
  // An always-greater comparison reverses (strictly descending run).
  P::Config c = with(P::Spaces{0});
  c.confCompare = odd[0];
  EXPECT_EQ(pretty(c, Value(Object{{"a", toJSON(1)}, {"b", toJSON(2)}, {"c", toJSON(3)}})), R"({"c":3,"b":2,"a":1})");
}

TEST(Pretty, ASliceShowsOnlyItsOwnElements) {
  // The slice arguments read as start and length, so (1, 3) gives elements 1 to 3 and (4, 0) gives
  // none.
  const auto v = Data::Vector::fromList<Value>({toJSON(0), toJSON(1), toJSON(2), toJSON(3), toJSON(4)});
  EXPECT_EQ(pretty(with(P::Spaces{0}), Value(Data::Vector::slice(1, 3, v))), "[1,2,3]");
  EXPECT_EQ(pretty(with(P::Spaces{0}), Value(Data::Vector::slice(4, 0, v))), "[]");
}

TEST(Pretty, ErrorsOfDeferredElementsSurfaceAfterTheTextBeforeThem) {
  int forced = 0;
  // The vector is generated lazily; forced counts how many elements have been computed, and
  // element 4000 throws.
  auto v = Data::Vector::generate(5000, [&](Int i) -> Value {
    ++forced;
    if (i == 4000) throw std::runtime_error("element 4000");
    return toJSON(i);
  });
  const auto bytes = P::encodePretty(Value(v));
  // Encoding alone forces no element; elements are forced only as the bytes are read.
  EXPECT_EQ(forced, 0);
  const std::string* first = bytes.chunk(0);
  ASSERT_NE(first, nullptr);
  // The 15 characters are "[", a newline, four spaces, "0,", a newline, four spaces and "1,".
  EXPECT_EQ(first->substr(0, 15), "[\n    0,\n    1,");
  EXPECT_LT(forced, 100);  // only as far as the first chunk needs
  EXPECT_THROW(bytes.toStrict(), std::runtime_error);
  EXPECT_THROW(bytes.toStrict(), std::runtime_error);  // raised again, not resumed
  // The first chunk still reads the same after the failed reads.
  EXPECT_EQ(*bytes.chunk(0), *first);
}

// A comparison or a Custom number writer that raises part-way fails the text
// as a failing element does: the bytes raise the same error each time they
// are read past it (never resuming, so never writing a member twice or
// skipping one), and the builder raises it on every run.
TEST(Pretty, ErrorsOfTheComparisonAndTheNumberWriterAreRaisedAgainNotResumed) {
  std::vector<Data::Json::Member> members;
  // Values are i times 1000003, held as long long so they reach about 3e9 without overflow.
  for (int i = 0; i < 3000; ++i) members.emplace_back(Text("k" + std::to_string(i)), toJSON(i * 1000003LL));
  const Value v(Object::fromList(members));
  struct Case {
    const char* name;
    std::function<void(P::Config&, int&)> set;
  };
  const std::vector<Case> cases = {
      {"comparison",
       [](P::Config& c, int& calls) {
         // Throws on its 2500th call and otherwise compares the keys' UTF-8 bytes. calls is
         // captured by reference and must outlive both bytes and builder.
         c.confCompare = [&calls](const Text& a, const Text& b) {
           if (++calls == 2500) throw std::runtime_error("comparison");
           return Platform::compare(a.utf8(), b.utf8());
         };
       }},
      {"number writer",
       [](P::Config& c, int& calls) {
         // Throws on the 2500th number written; every other number is written as "1".
         c.confNumFormat = P::Custom{[&calls](const Scientific&) {
           if (++calls == 2500) throw std::runtime_error("number writer");
           return Data::Text::Builder::fromString("1");
         }};
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int calls = 0;
    P::Config c = P::defConfig;
    k.set(c, calls);
    const auto bytes = P::encodePrettyPrime(c, v);
    for (int pass = 0; pass < 2; ++pass) {
      try {
        (void)bytes.toStrict();
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), k.name);
      }
    }
    // Both reads of the bytes have run by now, and afterBytes must equal 2500, so the second read
    // did not call the comparison or writer again.
    const int afterBytes = calls;
    const auto builder = P::encodePrettyToTextBuilderPrime(c, v);
    for (int pass = 0; pass < 2; ++pass) {
      // Each builder run starts from nothing, so the counter is reset and the 2500th call is
      // reached again on every run.
      calls = 0;
      std::string out;
      EXPECT_THROW(builder.runInto(out), std::runtime_error);
      EXPECT_EQ(calls, 2500);
    }
    EXPECT_EQ(afterBytes, 2500);
  }
}

// A value nested n levels deep, arrays and objects in turn.
Value deep(Int n) {
  // Even steps wrap in an array and odd steps in an object under "k". For example, deep(4) builds
  // [1], then {"k":[1]}, then [{"k":[1]}], then {"k":[{"k":[1]}]}.
  Value v = toJSON(1);
  for (Int i = 0; i < n; ++i) {
    if (i % 2) v = Value(Object{{"k", std::move(v)}});
    else v = Value(arrayOf({std::move(v)}));
  }
  return v;
}

TEST(Pretty, AMillionLevelsInConstantStack) {
  // Without indentation: with it the text alone grows with the square of the
  // depth.
  const Int n = 1000000;
  const Value v = deep(n);
  // Width -1 keeps the line breaks but indents nothing, so the text grows linearly with depth.
  const std::string text = pretty(with(P::Spaces{-1}), v);
  // Every level opens and breaks the line, and later breaks it and closes.
  std::size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, static_cast<std::size_t>(2 * n));
  // Even with a negative width, the key-value separator keeps its space.
  EXPECT_EQ(text.substr(0, 11), "{\n\"k\": [\n{\n");
  EXPECT_EQ(text.back(), '}');
  const std::string line = pretty(with(P::Spaces{0}), v);
  // Each pair of levels adds {"k": and } (6 bytes) plus [ and ] (2 bytes), and the innermost 1
  // adds one more: 500000 × 8 + 1.
  EXPECT_EQ(line.size(), static_cast<std::size_t>(n / 2 * (2 + 6) + 1));
  EXPECT_EQ(pretty(with(P::Spaces{0}), deep(4)), R"({"k":[{"k":[1]}]})");
  EXPECT_EQ(pretty(deep(2)), "{\n    \"k\": [\n        1\n    ]\n}");
}

// The independent check: nlohmann's reading of our text, turned into a value.
Value fromOracle(const nlohmann::json& j) {
  // Objects, arrays, strings, booleans, signed and unsigned integers and doubles map to the
  // matching Value; anything else, including null, becomes a null Value.
  switch (j.type()) {
    case nlohmann::json::value_t::object: {
      std::vector<Data::Json::Member> ms;
      for (const auto& [k, v] : j.items()) ms.emplace_back(Text(k), fromOracle(v));
      return Value(Object::fromList(std::move(ms)));
    }
    case nlohmann::json::value_t::array: {
      std::vector<Value> xs;
      for (const auto& x : j) xs.push_back(fromOracle(x));
      return Value(arrayOf(std::move(xs)));
    }
    case nlohmann::json::value_t::string:
      return toJSON(j.get<std::string>());
    case nlohmann::json::value_t::boolean:
      return toJSON(j.get<bool>());
    case nlohmann::json::value_t::number_integer:
      return toJSON(j.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return toJSON(j.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
      return toJSON(j.get<double>());
    default:
      return Value();
  }
}

// Random values whose numbers nlohmann reads exactly in every notation:
// integers within 2^53 and the shortest decimal forms of doubles. (Integers
// beyond, which it reads as doubles once they carry a point, are covered by
// the Generic bound cases.)
rc::Gen<Value> genValue(int depth) {
  // Code points are drawn from three ranges that skip the surrogates D800 to DFFF, so every
  // generated text is valid UTF-8 once encoded below.
  auto text = rc::gen::map(rc::gen::container<std::vector<char32_t>>(rc::gen::oneOf(
                               rc::gen::inRange<char32_t>(0, 0x80), rc::gen::inRange<char32_t>(0x80, 0xD800),
                               rc::gen::inRange<char32_t>(0xE000, 0x110000))),
                           [](const std::vector<char32_t>& cs) {
                             std::string s;
                             for (char32_t c : cs) {
                               if (c < 0x80) {
                                 s += static_cast<char>(c);
                               } else if (c < 0x800) {
                                 // Two-byte form: 110xxxxx then 10xxxxxx, e.g. U+00E9 gives 0xC3
                                 // (0xC0 | 3) and 0xA9 (0x80 | 0x29).
                                 s += static_cast<char>(0xC0 | (c >> 6));
                                 s += static_cast<char>(0x80 | (c & 0x3F));
                               } else if (c < 0x10000) {
                                 s += static_cast<char>(0xE0 | (c >> 12));
                                 s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                                 s += static_cast<char>(0x80 | (c & 0x3F));
                               } else {
                                 s += static_cast<char>(0xF0 | (c >> 18));
                                 s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                                 s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                                 s += static_cast<char>(0x80 | (c & 0x3F));
                               }
                             }
                             return Text(s);
                           });
  auto scalar = rc::gen::oneOf(
      rc::gen::just(Value()), rc::gen::map(rc::gen::arbitrary<bool>(), [](bool b) { return Value(b); }),
      rc::gen::map(rc::gen::inRange<std::int64_t>(-(std::int64_t{1} << 53), std::int64_t{1} << 53),
                   [](std::int64_t i) { return toJSON(i); }),
      rc::gen::map(rc::gen::arbitrary<double>(), [](double d) { return toJSON(d); }),
      rc::gen::map(text, [](const Text& t) { return Value(t); }));
  // Depth 0 yields only scalars, which bounds the nesting; elements of arrays and objects are
  // generated at size 6 and one level shallower.
  if (depth <= 0) return scalar;
  auto arr = rc::gen::map(rc::gen::container<std::vector<Value>>(rc::gen::resize(6, genValue(depth - 1))),
                          [](std::vector<Value> xs) { return Value(arrayOf(std::move(xs))); });
  auto obj = rc::gen::map(
      rc::gen::container<std::vector<std::pair<Text, Value>>>(
          rc::gen::resize(6, rc::gen::pair(text, genValue(depth - 1)))),
      [](std::vector<std::pair<Text, Value>> ms) { return Value(Object::fromList(std::move(ms))); });
  return rc::gen::oneOf(scalar, arr, obj);
}

rc::Gen<P::Config> genConfig() {
  // The width is drawn from -3 to 8, so the negative, zero and positive cases all occur. The
  // format index runs from 0 to 2, where 0 keeps the default notation.
  return rc::gen::map(rc::gen::tuple(rc::gen::inRange<Int>(-3, 9), rc::gen::arbitrary<bool>(), rc::gen::arbitrary<bool>(),
                                     rc::gen::inRange(0, 3), rc::gen::arbitrary<bool>()),
                      [](const std::tuple<Int, bool, bool, int, bool>& t) {
                        const auto& [n, tab, reorder, fmt, nl] = t;
                        P::Config c = P::defConfig;
                        if (tab) c.confIndent = P::Tab{};
                        else c.confIndent = P::Spaces{n};
                        if (reorder)
                          c.confCompare = [](const Text& a, const Text& b) {
                            // Reverses key order: a smaller key compares greater, so members come
                            // out descending.
                            return a < b ? Ordering::GT : b < a ? Ordering::LT : Ordering::EQ;
                          };
                        if (fmt == 1) c.confNumFormat = P::Scientific{};
                        if (fmt == 2) c.confNumFormat = P::Decimal{};
                        c.confTrailingNewline = nl;
                        return c;
                      });
}

RC_GTEST_PROP(Pretty, EveryLayoutReadsBackAsTheValue, ()) {
  const Value v = *genValue(3);
  const P::Config c = *genConfig();
  const std::string text = pretty(c, v);
  // RC_LOG shows the pretty text and the compact encoding when a case fails.
  RC_LOG() << text << "\n" << Data::Json::Text::encode(v) << "\n";
  RC_ASSERT(fromOracle(nlohmann::json::parse(text)) == v);
  // The layout only adds white space to the compact text (with keys in the
  // default order and numbers in the default notation).
  if (!c.confCompare.target<P::detail::AlwaysEqual>() || !std::holds_alternative<P::Generic>(c.confNumFormat)) return;
  std::string squeezed;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inString) {
      squeezed += ch;
      // Inside a string, the character after a backslash is copied unexamined, so an escaped quote
      // does not end the string.
      if (ch == '\\') squeezed += text[++i];
      else if (ch == '"') inString = false;
    } else if (ch == '"') {
      inString = true;
      squeezed += ch;
    } else if (ch != ' ' && ch != '\n' && ch != '\t') {
      squeezed += ch;
    }
  }
  RC_ASSERT(squeezed == Data::Json::Text::encode(v));
}

// The layout written out as plainly as it is stated, one call per level:
// scalars as the compact encoder writes them, numbers by the configuration's
// notation, members stably sorted by the comparison.
void plainLayout(const P::Config& c, const Value& v, Int level, std::string& out) {
  const auto* spaces = std::get_if<P::Spaces>(&c.confIndent);
  // A negative width clamps to an empty unit, so line breaks remain but nothing is indented. Tab
  // uses a single tab.
  const std::string unit = spaces ? std::string(static_cast<std::size_t>(std::max<Int>(spaces->n, 0)), ' ') : "\t";
  // Only a width of exactly 0 removes the line breaks and the space after the colon.
  const bool oneLine = spaces && spaces->n == 0;
  const std::string newline = oneLine ? "" : "\n";
  const auto indent = [&](Int l) {
    for (Int i = 0; i < l; ++i) out += unit;
  };
  // open, then each item on its own line one level deeper, then close on a
  // line at this level; nothing between the delimiters when there are no items.
  const auto compound = [&](char open, char close, Int n, const auto& item) {
    out += open;
    if (n > 0) {
      out += newline;
      for (Int i = 0; i < n; ++i) {
        if (i > 0) out += "," + newline;
        indent(level + 1);
        item(i);
      }
      out += newline;
      indent(level);
    }
    out += close;
  };
  switch (v.kind()) {
    case Value::Kind::Array: {
      const auto& a = *v.asArray();
      compound('[', ']', a.length, [&](Int i) { plainLayout(c, Data::Json::elementAt(a, i), level + 1, out); });
      return;
    }
    case Value::Kind::Object: {
      std::vector<const Data::Json::Member*> ms;
      for (const auto& m : *v.asObject()) ms.push_back(&m);
      // A stable sort with "less than" as the predicate keeps members that compare equal in the
      // object's iteration order, which is what the encoder's output is checked against.
      std::stable_sort(ms.begin(), ms.end(), [&c](const Data::Json::Member* a, const Data::Json::Member* b) {
        return c.confCompare(a->first, b->first) == Ordering::LT;
      });
      compound('{', '}', static_cast<Int>(ms.size()), [&](Int i) {
        out += Data::Json::Text::encode(Value(ms[static_cast<std::size_t>(i)]->first));
        out += oneLine ? ":" : ": ";
        plainLayout(c, ms[static_cast<std::size_t>(i)]->second, level + 1, out);
      });
      return;
    }
    case Value::Kind::Number: {
      const Scientific& x = *v.asNumber();
      // Generic switches to exponent form only strictly beyond ±10^19; at or within the bound the
      // compact encoder's text is used as it stands.
      const Scientific bound(mpz_class("10000000000000000000"), 0), minusBound(mpz_class("-10000000000000000000"), 0);
      if (std::holds_alternative<P::Scientific>(c.confNumFormat) ||
          (std::holds_alternative<P::Generic>(c.confNumFormat) && (x > bound || x < minusBound)))
        Data::Scientific::appendScientific(Data::Scientific::FPFormat::Exponent, x, out);
      else if (std::holds_alternative<P::Decimal>(c.confNumFormat))
        Data::Scientific::appendScientific(Data::Scientific::FPFormat::Fixed, x, out);
      else
        out += Data::Json::Text::encode(v);
      return;
    }
    default:
      out += Data::Json::Text::encode(v);
  }
}

RC_GTEST_PROP(Pretty, EveryLayoutIsThePlainRecursiveLayout, ()) {
  const Value v = *genValue(3);
  const P::Config c = *genConfig();
  std::string expected;
  plainLayout(c, v, 0, expected);
  // The trailing newline follows the whole text, never an inner value.
  if (c.confTrailingNewline) expected += "\n";
  RC_ASSERT(pretty(c, v) == expected);
}

RC_GTEST_PROP(Pretty, ChunksJoinToTheBuilderText, ()) {
  const Value v = *genValue(3);
  const P::Config c = *genConfig();
  std::string viaBuilder;
  P::encodePrettyToTextBuilderPrime(c, v).runInto(viaBuilder);
  // The chunked bytes, forced whole, must equal the builder's text for the same value and
  // configuration.
  RC_ASSERT(P::encodePrettyPrime(c, v).toStrict() == viaBuilder);
}

}  // namespace

}  // namespace pretty_test
