// The text and reflection helpers: an array shows and reads as the list of
// its elements and reflects as one constructor "fromList".
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Data.hpp>
#include <Platform/Error.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"
#include "Recording.hpp"

namespace generic_text_test {

namespace G = Data::Vector::Generic;
using Platform::Int;
using Platform::Lazy;
using Prim = Data::Vector::Primitive::Vector<int>;
using Boxed = Data::Vector::Vector<int>;

namespace {
template <class V>
std::string shown(int d, const V& v) {
  std::string out;
  G::showsPrec(d, v, out);
  return out;
}

// A character whose list form is a string literal, as the character type's is.
struct Ch {
  char c;
  [[maybe_unused]] friend bool operator==(Ch, Ch) = default;
};
}  // namespace

}  // namespace generic_text_test

template <>
struct Platform::Show<generic_text_test::Ch> {
  using Ch = generic_text_test::Ch;
  static void showsPrec(int, Ch x, std::string& out) { (out += '\'') += x.c, out += '\''; }
  template <class R>
  static void showList(const R& xs, std::string& out) {
    out += '"';
    for (const Ch x : xs) out += x.c;
    out += '"';
  }
};

namespace generic_text_test {

// The element type's list form at every precedence: no parentheses of its own.
TEST(GenericText, ShowsAsTheElementList) {
  struct Row {
    std::vector<int> xs;
    int d;
    std::string text;
  };
  const Row rows[] = {
      {{}, 0, "[]"}, {{}, 11, "[]"}, {{1, -2, 3}, 0, "[1,-2,3]"}, {{1, -2, 3}, 11, "[1,-2,3]"}, {{42}, 11, "[42]"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(shown(r.d, G::fromList<Prim>(r.xs)), r.text);
    EXPECT_EQ(shown(r.d, G::fromList<Boxed>(r.xs)), r.text);
  }
  using Chars = Data::Vector::Vector<Ch>;
  EXPECT_EQ(shown(0, G::empty<Chars>()), "\"\"");
  EXPECT_EQ(shown(11, G::fromList<Chars>({Ch{'h'}, Ch{'i'}})), "\"hi\"");
}

// Elements are forced as the text reaches them, from the front: a failing
// element fails the showing after the text of the elements before it.
TEST(GenericText, ShowingReadsFromTheFront) {
  const Boxed v = G::fromList<Boxed>(std::vector<Lazy<int>>{Lazy<int>::value(1), boxed::failing("second")});
  std::string out;
  EXPECT_THROW(G::showsPrec(0, v, out), std::runtime_error);
  EXPECT_EQ(out, "[1");
}

// Reading is the element type's list reading; each list becomes an array by
// the growing build (three elements: storage of 4, grown by 1, 1, 2).
TEST(GenericText, ReadsAsTheElementList) {
  recording::clearLog();
  const auto parses = G::readPrec<recording::Vec<int>>(0, " ( [1, -2 ,0x10] ) tail");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(parses[0].first.toStd(), (std::vector<int>{1, -2, 16}));
  EXPECT_EQ(parses[0].second, " tail");
  EXPECT_EQ(parses[0].first.store->size(), 4u);
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeGrow"), (std::vector<Int>{1, 1, 2}));
  for (const char* bad : {"7", "[1,", "", "[1 2]", "(1,2)"}) EXPECT_TRUE(G::readPrec<Prim>(0, bad).empty()) << bad;
  EXPECT_TRUE(G::null(G::readPrec<Prim>(11, "[]").at(0).first));
}

TEST(GenericText, LiftedShowingAndReadingUseOnlyTheListForms) {
  std::string out;
  G::liftShowsPrec([](int, int, std::string&) { FAIL() << "the element shower is not used"; },
                   [](const auto& xs, std::string& o) {
                     for (const auto& x : xs) o += std::to_string(x) + ";";
                   },
                   11, G::fromList<Prim>({4, 5}), out);
  EXPECT_EQ(out, "4;5;");

  // A list reader with two parses gives two (array, rest) pairs, in its order.
  const auto rl = [](const std::string& s) {
    return std::vector<std::pair<std::vector<int>, std::string>>{{{1, 2}, s + "!"}, {{3}, ""}};
  };
  recording::clearLog();
  const auto parses = G::liftReadsPrec<recording::Vec<int>>([](int, const std::string&) { return 0; }, rl, 0,
                                                            std::string("rest"));
  ASSERT_EQ(parses.size(), 2u);
  EXPECT_EQ(parses[0].first.toStd(), (std::vector<int>{1, 2}));
  EXPECT_EQ(parses[0].second, "rest!");
  EXPECT_EQ(parses[1].first.toStd(), std::vector<int>{3});
  EXPECT_EQ(parses[1].second, "");
  // Each list becomes an array by the growing build: capacities 0, 1, 2.
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeGrow"), (std::vector<Int>{1, 1, 1}));
}

TEST(GenericReflection, OneConstructorFromListWithoutFields) {
  const Platform::DataType dt = G::mkVecType("Data.Vector.Primitive.Vector");
  EXPECT_EQ(dt.name, "Data.Vector.Primitive.Vector");
  ASSERT_TRUE(Platform::isAlgType(dt));
  ASSERT_EQ(dt.constrs->size(), 1u);
  const Platform::Constr& c = dt.constrs->front();
  EXPECT_EQ(c.name, "fromList");
  EXPECT_TRUE(c.fields.empty());
  EXPECT_EQ(c.fixity, Platform::Fixity::Prefix);
  EXPECT_EQ(Platform::constrIndex(c), 1);
  EXPECT_EQ(c.dataType().name, "Data.Vector.Primitive.Vector");
  EXPECT_EQ(G::mkVecConstr("T").dataType().name, "T");
  EXPECT_FALSE(Platform::isAlgType(G::mkType("Data.Vector.Storable.Vector")));
  EXPECT_EQ(G::mkType("Data.Vector.Storable.Vector").name, "Data.Vector.Storable.Vector");
}

// gfoldl hands k the fromList injection and the element list; gunfold
// rebuilds through fromList, and fails with "gunfold" on another constructor.
TEST(GenericReflection, FoldAndUnfoldThroughFromList) {
  const Prim v = G::fromList<Prim>({7, 8, 9});
  const Prim again = G::gfoldl([](auto, const auto& make, const auto& xs) { return make(xs); },
                               [](const auto& fromList) { return fromList; }, v);
  EXPECT_EQ(G::toList(again).size(), 3u);
  EXPECT_EQ(G::at(again, 2), 9);

  const Prim built = G::gunfold<Prim>(
      Platform::CallStack(), [](auto, const auto& make) { return make(std::vector<int>{5, 6}); },
      [](const auto& fromList) { return fromList; }, G::mkVecConstr("Data.Vector.Primitive.Vector"));
  EXPECT_EQ(G::length(built), 2);

  // The second constructor of another algebraic type.
  const auto otherType = [] {
    return Platform::mkDataType("Other", {Platform::Constr{"A", {}, Platform::Fixity::Prefix, {}},
                                          Platform::Constr{"B", {}, Platform::Fixity::Prefix, {}}});
  };
  const Platform::Constr second = Platform::mkConstr(otherType, "B", {}, Platform::Fixity::Prefix);
  ASSERT_EQ(Platform::constrIndex(second), 2);
  const auto unfoldSecond = [&](const Platform::CallStack& chain) {
    return chains::raisedBy([&] {
      (void)G::gunfold<Prim>(chain, [](auto, const auto& make) { return make(std::vector<int>{}); },
                             [](const auto& fromList) { return fromList; }, second);
    });
  };
  const Platform::Error e = unfoldSecond(chains::pushedChain());
  EXPECT_EQ(e.message(), "gunfold");
  std::vector<chains::Entry> want = {chains::arraycoreSite("error", "Data.Vector.Generic", 2657, 8, 2657, 13)};
  want.insert(want.end(), chains::pushedEntries.begin(), chains::pushedEntries.end());
  EXPECT_EQ(chains::entriesOf(e.callStack()), want);
  EXPECT_EQ(chains::entriesOf(unfoldSecond(chains::pushedChain().freeze()).callStack()), chains::pushedEntries);
}

TEST(GenericReflection, DataCastOnlyToTheSameTypeConstructor) {
  int calls = 0;
  const auto f = [&calls](auto tag) {
    ++calls;
    return sizeof(typename decltype(tag)::type);
  };
  const auto arrayCon = Platform::typeRep<Prim>();
  EXPECT_FALSE(G::dataCast<int>(arrayCon, Platform::typeRep<Boxed>(), f).has_value());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(G::dataCast<int>(arrayCon, Platform::typeRep<Prim>(), f), std::optional<std::size_t>(sizeof(int)));
  EXPECT_EQ(calls, 1);
}

// Show then read is the identity, at every precedence.
RC_GTEST_PROP(GenericText, ShowAgreesWithTheListFormAndReadsBack, (std::vector<int> xs)) {
  std::string list;
  Platform::showList(xs, list);
  RC_ASSERT(shown(0, G::fromList<Prim>(xs)) == list);
  RC_ASSERT(shown(11, G::fromList<Boxed>(xs)) == list);
  const auto back = G::readPrec<Prim>(11, list);
  RC_ASSERT(back.size() == 1u);
  RC_ASSERT(back[0].second.empty());
  RC_ASSERT(std::vector<int>(G::toList(back[0].first).begin(), G::toList(back[0].first).end()) == xs);
}

}  // namespace generic_text_test
