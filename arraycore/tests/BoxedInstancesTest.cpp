// The standard interfaces of boxed arrays: equality and ordering (operators,
// the platform's ordering, the lifted and relation forms), text forms that
// read back what they show, and reflection.
#include <Data/Vector.hpp>
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstddef>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Data.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ord.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

#include "Boxed.hpp"
#include "Chains.hpp"

namespace boxed_instances_test {

namespace V = Data::Vector;
using boxed::failing;
using boxed::Tagged;
using boxed::values;
using Platform::Int;
using Platform::Lazy;
using Platform::Ordering;

namespace {

V::Vector<int> ints(std::vector<int> xs) { return V::fromList(xs); }
V::Vector<int> withError(int first) { return V::fromList({Lazy<int>::value(first), failing("e")}); }

}  // namespace

TEST(BoxedCompare, OutcomesOfEveryOperation) {
  struct Case {
    const char* name;
    V::Vector<int> x, y;
    Ordering outcome;
  };
  const std::vector<Case> cases = {
      {"both empty", V::empty<int>(), V::empty<int>(), Ordering::EQ},
      {"proper prefix", ints({1, 2}), ints({1, 2, 3}), Ordering::LT},
      {"decided before the shorter ends", ints({1, 3}), ints({1, 2, 5}), Ordering::GT},
      {"decided before an error", withError(2), withError(1), Ordering::GT},
      {"slice against a fresh array", V::slice(1, 2, ints({9, 1, 2, 9})), ints({1, 2}), Ordering::EQ},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ordering o = c.outcome;
    EXPECT_EQ(Platform::Ord<V::Vector<int>>::compare(c.x, c.y), o);
    EXPECT_EQ(V::cmpBy([](int a, int b) { return Platform::compare(a, b); }, c.x, c.y), o);
    EXPECT_EQ(V::liftCompare([](int a, int b) { return Platform::compare(a, b); }, c.x, c.y), o);
    EXPECT_EQ(c.x < c.y, o == Ordering::LT);
    EXPECT_EQ(c.x <= c.y, o != Ordering::GT);
    EXPECT_EQ(c.x > c.y, o == Ordering::GT);
    EXPECT_EQ(c.x >= c.y, o != Ordering::LT);
    EXPECT_EQ((c.x <=> c.y) == 0, o == Ordering::EQ);
    // max gives y unless x is greater, min x unless x is greater: the very
    // argument, not a copy.
    EXPECT_EQ(Platform::Ord<V::Vector<int>>::max(c.x, c.y).array.data(),
              (o == Ordering::GT ? c.x : c.y).array.data());
    EXPECT_EQ(Platform::Ord<V::Vector<int>>::min(c.x, c.y).array.data(),
              (o == Ordering::GT ? c.y : c.x).array.data());
  }
}

// The ordering of arrays is the one walk with the element ordering: elements
// that it finds equal tie, whatever their == says, and no == is asked.
TEST(BoxedCompare, OrderingUsesTheElementOrderingAlone) {
  const auto tagged = [](std::vector<Tagged> xs) { return V::fromList(xs); };
  const auto flip = [](Ordering o) { return o == Ordering::LT ? Ordering::GT : o == Ordering::GT ? Ordering::LT : o; };
  struct Case {
    const char* name;
    V::Vector<Tagged> x, y;
    Ordering outcome;
  };
  const std::vector<Case> cases = {
      {"equal keys, other tags", tagged({{1, 'a'}, {2, 'a'}}), tagged({{1, 'b'}, {2, 'b'}}), Ordering::EQ},
      {"a proper prefix by key", tagged({{1, 'a'}}), tagged({{1, 'b'}, {0, 'c'}}), Ordering::LT},
      {"decided by a key", tagged({{1, 'a'}, {3, 'a'}}), tagged({{1, 'b'}, {2, 'a'}}), Ordering::GT},
  };
  using Ord = Platform::Ord<V::Vector<Tagged>>;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxed::taggedEquals = 0;
    EXPECT_EQ(Ord::compare(c.x, c.y), c.outcome);
    EXPECT_EQ(Ord::compare(c.y, c.x), flip(c.outcome));
    EXPECT_EQ(Ord::max(c.x, c.y).array.data(), (c.outcome == Ordering::GT ? c.x : c.y).array.data());
    EXPECT_EQ(Ord::min(c.x, c.y).array.data(), (c.outcome == Ordering::GT ? c.y : c.x).array.data());
    EXPECT_EQ(boxed::taggedEquals, 0);
  }
}

TEST(BoxedCompare, EqualityTestsLengthsFirst) {
  // Different lengths never reach an element: no error, relation not called.
  int calls = 0;
  const auto counted = [&](int a, int b) { return ++calls, a == b; };
  EXPECT_FALSE(withError(1) == ints({1, 2, 3}));
  EXPECT_TRUE(withError(1) != ints({1, 2, 3}));
  EXPECT_FALSE(V::eqBy(counted, ints({1, 2}), ints({1, 2, 3})));
  EXPECT_FALSE(V::liftEq(counted, ints({1, 2}), ints({1, 2, 3})));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(V::empty<int>() == V::empty<int>());
  EXPECT_FALSE(V::empty<int>() != V::empty<int>());
  // The first array's element is the relation's first argument, across types.
  const V::Vector<std::string> texts = V::fromList(std::vector<std::string>{"1", "2"});
  const auto sameNumber = [](int n, const std::string& s) { return std::to_string(n) == s; };
  EXPECT_TRUE(V::liftEq(sameNumber, ints({1, 2}), texts));
  EXPECT_TRUE(V::eqBy(sameNumber, ints({1, 2}), texts));
  EXPECT_FALSE(V::eqBy(sameNumber, ints({1, 3}), texts));
}

RC_GTEST_PROP(BoxedCompare, OrderIsTheListOrder, (std::vector<int> a, std::vector<int> b)) {
  const V::Vector<int> x = V::fromList(a), y = V::fromList(b);
  RC_ASSERT((x == y) == (a == b));
  RC_ASSERT((x < y) == (a < b));
  RC_ASSERT(Platform::Ord<V::Vector<int>>::compare(x, y) == Platform::compare(a, b));
}

TEST(BoxedText, ShowsAsTheElementList) {
  EXPECT_EQ(Platform::show(V::empty<int>()), "[]");
  EXPECT_EQ(Platform::show(ints({1, -2, 3})), "[1,-2,3]");
  std::string at11;
  Platform::showsPrec(11, ints({1, 2, 3}), at11);
  EXPECT_EQ(at11, "[1,2,3]");
  EXPECT_EQ(Platform::show(V::fromList(std::vector<char32_t>{U'a', U'"', U'\n'})), "\"a\\\"\\n\"");
  EXPECT_EQ(Platform::show(V::fromList(std::vector<double>{0.1, -1.5, 1e-2})), "[0.1,-1.5,1.0e-2]");
  const std::vector<V::Vector<int>> none;
  EXPECT_EQ(Platform::show(V::fromList(none)), "[]");
  EXPECT_EQ(Platform::show(V::fromList(std::vector{ints({1}), ints({2, 3})})), "[[1],[2,3]]");
  // Elements are evaluated only as far as the shower goes.
  std::string lifted;
  V::liftShowsPrec([](int, const Lazy<int>&, std::string&) {},
                   [](const auto& xs, std::string& out) {
                     for (const Lazy<int>& x : xs) out += x.get() == 0 ? "z" : "n";
                     (void)xs;
                   },
                   11, ints({0, 5}), lifted);
  EXPECT_EQ(lifted, "zn");
}

TEST(BoxedText, ReadsTheElementListForm) {
  const auto parses = Platform::readsPrec<V::Vector<int>>(0, " [ 1 , -2,3] rest");
  ASSERT_EQ(parses.size(), 1u);
  EXPECT_EQ(values(parses[0].first), (std::vector<int>{1, -2, 3}));
  EXPECT_EQ(parses[0].second, " rest");
  // A read list grows as it is read: three elements in four slots.
  EXPECT_EQ(parses[0].first.array.size(), 4);
  EXPECT_EQ(Platform::readsPrec<V::Vector<int>>(11, "[1,2]").size(), 1u);
  EXPECT_TRUE(Platform::readsPrec<V::Vector<int>>(0, "[1,").empty());
  const auto empty = Platform::readsPrec<V::Vector<int>>(0, "[]");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(V::length(empty[0].first), 0);
  const auto chars = Platform::readsPrec<V::Vector<char32_t>>(0, "\"a\\nb\"");
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(values(chars[0].first), (std::vector<char32_t>{U'a', U'\n', U'b'}));
}

namespace {
// The lifted forms get element showers and readers that must never be used.
const auto unusedShower = [](int, const Lazy<int>&, std::string&) { ADD_FAILURE() << "the element shower is used"; };
const auto unusedReader = [](int, std::string_view) {
  ADD_FAILURE() << "the element reader is used";
  return Platform::Parses<int>{};
};
// The element list of an array, as "<a;b>": every element evaluated.
const auto angled = [](const auto& xs, std::string& out) {
  out += '<';
  for (const Lazy<int>& x : xs) out += std::to_string(x.get()) + ";";
  out += '>';
};
// The platform's list form of ints, by precedence.
const auto intList = [](int d, std::string_view t) { return Platform::readListPrec<int>(d, t); };
std::vector<std::vector<int>> valuesOf(const std::vector<V::Vector<int>>& vs) {
  std::vector<std::vector<int>> out;
  for (const V::Vector<int>& v : vs) out.push_back(values(v));
  return out;
}
}  // namespace

TEST(BoxedText, LiftedListShowingWritesEachArrayWithTheListShower) {
  const std::vector<V::Vector<int>> none;
  std::string out = "^";
  V::liftShowList(unusedShower, angled, none, out);
  EXPECT_EQ(out, "^[]");
  out.clear();
  V::liftShowList(unusedShower, angled, std::vector{ints({1, 2}), V::empty<int>(), V::slice(1, 1, ints({7, 8, 9}))},
                  out);
  EXPECT_EQ(out, "[<1;2;>,<>,<8;>]");
  // Elements are evaluated only where the list shower evaluates them.
  out.clear();
  V::liftShowList(
      unusedShower, [](const auto& xs, std::string& o) { o += std::to_string(std::ranges::distance(xs)); },
      std::vector{withError(1), withError(2)}, out);
  EXPECT_EQ(out, "[2,2]");
}

// The lifted readers use only the element list reader, always at precedence
// 0 whatever they are asked at, and keep its parses in order.
TEST(BoxedText, LiftedReadersUseOnlyTheListReaderAtPrecedenceZero) {
  std::vector<int> asked;
  // Two readings of "x": [1] and [1, <fails when used>].
  const auto twoWays = [&asked](int d, std::string_view t) {
    asked.push_back(d);
    Platform::Parses<std::vector<Lazy<int>>> out;
    t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
    if (t.starts_with('x')) {
      out.emplace_back(std::vector{Lazy<int>::value(1)}, t.substr(1));
      out.emplace_back(std::vector{Lazy<int>::value(1), failing("unread")}, t.substr(1));
    }
    return out;
  };
  const auto twoWaysAt0 = [&](std::string_view t) { return twoWays(0, t); };
  for (const int d : {0, 11}) {
    SCOPED_TRACE(d);
    const auto arrays = V::liftReadPrec(unusedReader, twoWays)(d, "x rest");
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(V::length(arrays[0].first), 1);
    EXPECT_EQ(V::length(arrays[1].first), 2);  // the failing element is not used
    EXPECT_EQ(arrays[1].second, " rest");
    EXPECT_TRUE(V::liftReadPrec(unusedReader, twoWays)(d, "y").empty());

    // Lists of arrays: one parse per way of reading the items, in order.
    const auto lists = V::liftReadListPrec(unusedReader, twoWays)(d, " ( [x , x] ) rest");
    std::vector<std::vector<Int>> lengths;
    for (const auto& [vs, rest] : lists) {
      EXPECT_EQ(rest, " rest");
      lengths.push_back({});
      for (const V::Vector<int>& v : vs) lengths.back().push_back(V::length(v));
    }
    EXPECT_EQ(lengths, (std::vector<std::vector<Int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    const auto empty = V::liftReadListPrec(unusedReader, twoWays)(d, "[]");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].first.empty());
    for (const char* bad : {"[y]", "[x,]", "x", ""})
      EXPECT_TRUE(V::liftReadListPrec(unusedReader, twoWays)(d, bad).empty()) << bad;
  }
  EXPECT_EQ(V::liftReadList(unusedReader, twoWaysAt0, "[x]").size(), 2u);
  EXPECT_TRUE(V::liftReadList(unusedReader, twoWaysAt0, "[x").empty());
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(std::ranges::count(asked, 0), static_cast<std::ptrdiff_t>(asked.size()));
  // A read list grows as it is read: three elements in four slots.
  const auto grown = V::liftReadList(unusedReader, [](std::string_view t) { return intList(0, t); }, "[[1,2,3]]");
  ASSERT_EQ(grown.size(), 1u);
  ASSERT_EQ(grown[0].first.size(), 1u);
  EXPECT_EQ(grown[0].first[0].array.size(), 4);
}

// Lists of arrays read back what the lifted list shower writes, at every
// precedence.
RC_GTEST_PROP(BoxedText, LiftedListsOfArraysReadBackWhatTheyShow, (std::vector<std::vector<int>> xss, int d)) {
  std::vector<V::Vector<int>> vs;
  for (const auto& xs : xss) vs.push_back(V::fromList(xs));
  std::string text;
  V::liftShowList(
      unusedShower,
      [](const auto& xs, std::string& o) {
        Platform::showListWith(xs, o, [](const Lazy<int>& x, std::string& e) { Platform::showsPrec(0, x.get(), e); });
      },
      vs, text);
  RC_ASSERT(text == Platform::show(V::fromList(vs)));
  const auto listed = V::liftReadList(unusedReader, [](std::string_view t) { return intList(0, t); }, text);
  RC_ASSERT(listed.size() == 1u);
  RC_ASSERT(listed[0].second.empty());
  RC_ASSERT(valuesOf(listed[0].first) == xss);
  const auto byPrec = V::liftReadListPrec(unusedReader, intList)(d, text);
  RC_ASSERT(byPrec.size() == 1u);
  RC_ASSERT(valuesOf(byPrec[0].first) == xss);
}

namespace {
// Nested arrays of text, numbers in the text's corners (negatives, escapes).
using Texts = std::vector<std::vector<std::string>>;
V::Vector<V::Vector<std::string>> nested(const Texts& xss) {
  std::vector<V::Vector<std::string>> rows;
  for (const auto& xs : xss) rows.push_back(V::fromList(xs));
  return V::fromList(rows);
}
Texts unnested(const V::Vector<V::Vector<std::string>>& v) {
  Texts out;
  for (const V::Vector<std::string>& row : values(v)) out.push_back(values(row));
  return out;
}
}  // namespace

// Text made of pieces that need escapes: quotes, backslashes, control
// characters (\SO before H), digits after them, and characters beyond ASCII.
rc::Gen<std::string> escapedText() {
  return rc::gen::map(rc::gen::container<std::vector<std::string>>(rc::gen::element<std::string>(
                          "a", "\"", "\\", "\n", "\x0e", "H", "\x01", "7", "\x7f", "\xc3\xa9", "\xe2\x82\xac", " ")),
                      [](const std::vector<std::string>& pieces) {
                        std::string s;
                        for (const std::string& p : pieces) s += p;
                        return s;
                      });
}

RC_GTEST_PROP(BoxedText, NestedArraysOfStringsReadBackWhatTheyShow, ()) {
  const Texts xss = *rc::gen::container<Texts>(rc::gen::container<std::vector<std::string>>(escapedText()));
  const std::string text = Platform::show(nested(xss));
  const auto parses = Platform::readsPrec<V::Vector<V::Vector<std::string>>>(0, text);
  RC_ASSERT(parses.size() == 1u);
  RC_ASSERT(parses[0].second.empty());
  RC_ASSERT(unnested(parses[0].first) == xss);
}

RC_GTEST_PROP(BoxedText, ArraysOfNumbersReadBackWhatTheyShow,
              (std::vector<std::vector<double>> dss, std::vector<std::int64_t> ns)) {
  std::vector<V::Vector<double>> rows;
  for (auto& ds : dss) {
    for (double& d : ds)
      if (std::isnan(d)) d = 0.0;
    rows.push_back(V::fromList(ds));
  }
  const auto dParses = Platform::readsPrec<V::Vector<V::Vector<double>>>(0, Platform::show(V::fromList(rows)));
  RC_ASSERT(dParses.size() == 1u);
  std::vector<std::vector<double>> back;
  for (const V::Vector<double>& row : values(dParses[0].first)) back.push_back(values(row));
  RC_ASSERT(back == dss);
  const auto nParses = Platform::readsPrec<V::Vector<std::int64_t>>(0, Platform::show(V::fromList(ns)));
  RC_ASSERT(nParses.size() == 1u);
  RC_ASSERT(values(nParses[0].first) == ns);
}

TEST(BoxedReflection, OneConstructorFromListWithTheElementList) {
  const V::Vector<int> broken = V::fromList({failing("e")});
  const Platform::Constr c = V::toConstr(broken);
  EXPECT_EQ(c.name, "fromList");
  EXPECT_EQ(Platform::constrIndex(c), 1);
  EXPECT_EQ(V::dataTypeOf(broken).name, "Data.Vector.Vector");

  // A query sees one field: the element list.
  const auto count = [](const auto& xs) { return static_cast<Int>(std::ranges::distance(xs)); };
  EXPECT_EQ(V::gmapQ(count, V::empty<int>()), (std::vector<Int>{0}));
  EXPECT_EQ(V::gmapQi(0, count, ints({1, 2})), 2);
  for (const Int i : {Int{1}, Int{-1}}) {
    const Platform::Error e = chains::raisedBy([&] { (void)V::gmapQi(i, count, ints({1, 2})); });
    EXPECT_EQ(chains::entriesOf(e.callStack()),
              (std::vector<chains::Entry>{{"fromJust", "base", "Data.Data", "libraries/base/Data/Data", 370, 51, 370, 59}}));
  }

  // gmapT rebuilds through the growing build: fresh storage of a doubled
  // capacity.
  const V::Vector<int> v = ints({1, 2, 3});
  const V::Vector<int> t = V::gmapT([](const auto& xs) { return xs; }, v);
  EXPECT_EQ(values(t), (std::vector<int>{1, 2, 3}));
  EXPECT_NE(t.array.data(), v.array.data());
  EXPECT_EQ(t.array.size(), 4);

  // The maps through actions with failure and choice: the array of f's list
  // where f succeeds, the failure (never the unchanged array) where it fails.
  const auto seven = [](const auto&) { return std::optional(std::vector<int>{7}); };
  const auto none = [](const auto&) { return std::optional<std::vector<int>>(); };
  for (const auto& [name, got] : {std::pair{"gmapMp", V::gmapMp<Platform::Maybe>(seven, v)},
                                  std::pair{"gmapMo", V::gmapMo<Platform::Maybe>(seven, v)}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(values(*got), (std::vector<int>{7}));
  }
  EXPECT_FALSE(V::gmapMp<Platform::Maybe>(none, v).has_value());
  EXPECT_FALSE(V::gmapMo<Platform::Maybe>(none, v).has_value());

  // The type of an array is the boxed type constructor applied to the
  // element type; casts compare the constructor alone.
  EXPECT_EQ(V::typeOf(v), Platform::typeRep<V::Vector<int>>());
  EXPECT_NE(V::typeConRep(), Platform::typeRep<V::Vector<int>>());
  EXPECT_NE(V::typeConRep(), Data::Vector::Primitive::typeConRep());
  const auto size = [](auto tag) { return sizeof(typename decltype(tag)::type); };
  EXPECT_EQ(V::dataCast1<double>(V::typeConRep(), size), std::optional<std::size_t>(8));
  EXPECT_EQ(V::dataCast1<double>(Platform::typeRep<std::vector<double>>(), size), std::nullopt);
  EXPECT_EQ(V::dataCast1<double>(Data::Vector::Primitive::typeConRep(), size), std::nullopt);
  EXPECT_FALSE(V::dataCast2<double>(V::typeConRep(), size).has_value());

  // gunfold: the constructor of index 1 builds from the list k gives; any
  // other fails with "gunfold" and the fixed chain.
  const Platform::Constr second{"Second", {}, Platform::Fixity::Prefix, [] {
    return Platform::mkDataType("T", {Platform::Constr{"First", {}, Platform::Fixity::Prefix, {}},
                                      Platform::Constr{"Second", {}, Platform::Fixity::Prefix, {}}});
  }};
  const auto k = [](auto, auto f) { return f(std::vector<int>{4, 5}); };
  const auto z = [](auto f) { return f; };
  EXPECT_EQ(values(V::gunfold<V::Vector<int>>(k, z, V::toConstr(v))), (std::vector<int>{4, 5}));
  const Platform::Error e = chains::raisedBy([&] { (void)V::gunfold<V::Vector<int>>(k, z, second); });
  EXPECT_EQ(e.message(), "gunfold");
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<chains::Entry>{chains::arraycoreSite("error", "Data.Vector.Generic", 2657, 8, 2657, 13),
                                        chains::arraycoreSite("gunfold", "Data.Vector", 266, 18, 266, 27)}));
}

}  // namespace boxed_instances_test

