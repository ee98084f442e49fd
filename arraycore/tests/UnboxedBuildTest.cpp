// Unboxed arrays: the module's builders (counted, unfolds, self-referential,
// enumerations, through actions, create), joining and combining, equality,
// ordering and reading, and the passes between mutable and immutable arrays,
// over scalars, units and pairs.

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Data/Monoid.hpp>
#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Read.hpp>
#include <Platform/Show.hpp>

#include "UnboxedTestSupport.hpp"

namespace unboxed_build_test {

namespace {

using unboxedtest::elems;
using IntDouble = std::pair<Int, double>;

using chains::arraycoreSite;

// The length failure of a build below the generic `new` at (line, c1-c2).
std::vector<Entry> negativeLengthChain(int line, int c1, int c2) {
  return {arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
          arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
          arraycoreSite("check", "Data.Vector.Internal.Check", 132, 22, 132, 27),
          arraycoreSite("checkLength", "Data.Vector.Generic.Mutable", 465, 9, 465, 20),
          arraycoreSite("new", "Data.Vector.Generic", line, c1, line, c2)};
}

// The storage of v's byte array, in elements of T.
template <class T>
Int capacity(const U::Vector<T>& v) {
  return v.byteArray().size() / static_cast<Int>(sizeof(T));
}

}  // namespace

// The element type comes from the arguments; the unfolds grow their buffer
// 0, 1, 2, 4, 8 and keep it; the counted builders call f exactly as often as
// they need to.
TEST(UnboxedBuild, CountedUnfoldedAndEnumerated) {
  int calls = 0;
  const auto twice = [&](double x) {
    ++calls;
    return 2 * x;
  };
  EXPECT_EQ(elems(U::iterateN(1, twice, 1.5)), (std::vector<double>{1.5}));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(elems(U::iterateN(3, twice, 1.5)), (std::vector<double>{1.5, 3.0, 6.0}));
  EXPECT_EQ(calls, 2);

  const auto upTo5 = [](Int s) -> std::optional<std::pair<Int, Int>> {
    if (s >= 5) return std::nullopt;
    return std::pair(s * s, s + 1);
  };
  const U::Vector<Int> sq = U::unfoldr(upTo5, Int{0});
  EXPECT_EQ(elems(sq), (std::vector<Int>{0, 1, 4, 9, 16}));
  EXPECT_EQ(capacity(sq), 8);
  calls = 0;
  const auto forever = [&](Int s) -> std::optional<std::pair<Int, Int>> {
    ++calls;
    return std::pair(s, s + 1);
  };
  EXPECT_EQ(elems(U::unfoldrN(3, forever, Int{7})), (std::vector<Int>{7, 8, 9}));
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(U::null(U::unfoldrN(0, forever, Int{7})));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(elems(U::unfoldrExactN(3, [](Int s) { return std::pair(IntDouble{s, 0.5}, s + 1); }, Int{1})),
            (std::vector<IntDouble>{{1, 0.5}, {2, 0.5}, {3, 0.5}}));

  EXPECT_EQ(elems(U::enumFromN(Int{5}, 3)), (std::vector<Int>{5, 6, 7}));
  EXPECT_TRUE(U::null(U::enumFromStepN(Int{1}, Int{2}, 0)));
  // Repeated addition, not x + i * step.
  EXPECT_EQ(U::at(U::enumFromStepN(0.0, 0.1, 3), 2), (0.0 + 0.1) + 0.1);
  EXPECT_EQ(elems(U::enumFromTo(std::int8_t{125}, std::int8_t{127})), (std::vector<std::int8_t>{125, 126, 127}));
  EXPECT_EQ(elems(U::enumFromThenTo(Int{10}, Int{7}, Int{0})), (std::vector<Int>{10, 7, 4, 1}));
  EXPECT_TRUE(U::null(U::enumFromTo(Int{3}, Int{2})));

  EXPECT_EQ(U::length(U::replicate(-5, Unit{})), 0);
  EXPECT_EQ(elems(U::replicate(2, IntDouble{1, 2.0})), (std::vector<IntDouble>{{1, 2.0}, {1, 2.0}}));
  EXPECT_EQ(elems(U::singleton(IntDouble{4, 0.25})), (std::vector<IntDouble>{{4, 0.25}}));
  EXPECT_EQ(elems(U::fromList({IntDouble{1, 1.0}, IntDouble{2, 4.0}})), (std::vector<IntDouble>{{1, 1.0}, {2, 4.0}}));
}

// The enumerations are the element type's lists: integers stop at the last
// value not past the bound, never wrapping at the ends of their range (a step
// may be wider than Int itself); floating point takes x + k * step while not
// more than half a step past the bound. enumFromN is repeated addition, which
// wraps as Int does.
TEST(UnboxedBuild, EnumerationsAtTheEndsOfTheirRange) {
  constexpr Int hi = std::numeric_limits<Int>::max();
  constexpr Int lo = std::numeric_limits<Int>::min();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::string shown;
    const char* text;
  };
  const Case cases[] = {
      {"up to the largest Int", Platform::show(U::enumFromTo(hi - 2, hi)),
       "[9223372036854775805,9223372036854775806,9223372036854775807]"},
      {"down to the smallest Int", Platform::show(U::enumFromThenTo(lo + 4, lo + 2, lo)),
       "[-9223372036854775804,-9223372036854775806,-9223372036854775808]"},
      {"a step wider than Int", Platform::show(U::enumFromThenTo(lo, hi, hi)),
       "[-9223372036854775808,9223372036854775807]"},
      {"a step past the bound", Platform::show(U::enumFromThenTo(Int{-1}, hi, Int{0})), "[-1]"},
      {"enumFromN past the largest Int", Platform::show(U::enumFromN(hi, 3)),
       "[9223372036854775807,-9223372036854775808,-9223372036854775807]"},
      {"Word8 to its largest", Platform::show(U::enumFromTo(std::uint8_t{254}, std::uint8_t{255})), "[254,255]"},
      {"Word8 by 3 below 255", Platform::show(U::enumFromThenTo(std::uint8_t{250}, std::uint8_t{253}, std::uint8_t{255})),
       "[250,253]"},
      {"Double up to half a step past", Platform::show(U::enumFromTo(1.0, 3.5)), "[1.0,2.0,3.0,4.0]"},
      {"Double by a step", Platform::show(U::enumFromThenTo(1.0, 1.5, 2.2)), "[1.0,1.5,2.0]"},
      {"Double downwards", Platform::show(U::enumFromThenTo(3.0, 2.0, 0.6)), "[3.0,2.0,1.0]"},
      {"Double: the k-th value from k", Platform::show(U::drop(9, U::enumFromThenTo(0.0, 0.1, 1.0))),
       "[0.9,1.0]"},
      {"Double to NaN", Platform::show(U::enumFromTo(1.0, nan)), "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.text) << c.what;
}

// constructN sees the elements built so far from the front, constructrN from
// the back; a negative count raises before f runs, with the builder's chain.
TEST(UnboxedBuild, SelfReferentialBuilders) {
  const auto sumPlusOne = [](const U::Vector<Int>& built) { return U::sum(built) + 1; };
  EXPECT_EQ(elems(U::constructN<Int>(4, sumPlusOne)), (std::vector<Int>{1, 2, 4, 8}));
  EXPECT_EQ(elems(U::constructrN<Int>(4, sumPlusOne)), (std::vector<Int>{8, 4, 2, 1}));
  const auto lengthsOf = [](const U::Vector<IntDouble>& built) {
    return IntDouble{U::length(built), built.length() > 0 ? U::last(built).second * 2 : 1.0};
  };
  EXPECT_EQ(elems(U::constructN<IntDouble>(3, lengthsOf)), (std::vector<IntDouble>{{0, 1.0}, {1, 2.0}, {2, 4.0}}));

  bool called = false;
  const auto f = [&](const U::Vector<Int>&) {
    called = true;
    return Int{0};
  };
  EXPECT_TRUE(U::null(U::constructN<Int>(0, f)));
  struct Row {
    const char* what;
    std::function<void()> run;
    std::vector<Entry> chain;
  };
  const Row rows[] = {
      {"constructN", [&] { (void)U::constructN<Int>(-1, f); }, negativeLengthChain(627, 11, 16)},
      {"constructrN", [&] { (void)U::constructrN<Int>(-1, f); }, negativeLengthChain(652, 19, 24)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error e = raisedBy(r.run);
    EXPECT_EQ(e.message(), "negative length -1");
    EXPECT_EQ(entriesOf(e.callStack()), r.chain);
  }
  EXPECT_FALSE(called);
}

// Actions run in order in the caller's context and stop at its failure; the
// array is built once, after the last action.
TEST(UnboxedBuild, ThroughActions) {
  using Platform::Maybe;
  std::vector<Int> ran;
  const auto upTo = [&](Int limit) {
    return [&ran, limit](Int i) -> std::optional<double> {
      ran.push_back(i);
      if (i >= limit) return std::nullopt;
      return static_cast<double>(i) / 4;
    };
  };
  const std::optional<U::Vector<double>> all = U::generateM<Maybe>(3, upTo(10));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(elems(*all), (std::vector<double>{0.0, 0.25, 0.5}));
  ran.clear();
  EXPECT_FALSE(U::generateM<Maybe>(5, upTo(2)).has_value());
  EXPECT_EQ(ran, (std::vector<Int>{0, 1, 2}));

  int runs = 0;
  const auto once = [&]() -> std::optional<IntDouble> { return IntDouble{++runs, 0.5}; };
  EXPECT_EQ(elems(*U::replicateM<Maybe>(2, once)), (std::vector<IntDouble>{{1, 0.5}, {2, 0.5}}));
  EXPECT_TRUE(U::null(*U::replicateM<Maybe>(-1, once)));
  EXPECT_EQ(runs, 2);

  const auto inc = [](Int x) -> std::optional<Int> { return x + 1; };
  EXPECT_EQ(elems(*U::iterateNM<Maybe>(3, inc, Int{7})), (std::vector<Int>{7, 8, 9}));
  const auto step = [](Int s) -> std::optional<std::optional<std::pair<Int, Int>>> {
    if (s == 3) return std::optional<std::pair<Int, Int>>();
    return std::optional(std::pair(s, s + 1));
  };
  EXPECT_EQ(elems(*U::unfoldrM<Maybe>(step, Int{0})), (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(elems(*U::unfoldrNM<Maybe>(2, step, Int{0})), (std::vector<Int>{0, 1}));
  EXPECT_TRUE(U::null(*U::unfoldrNM<Maybe>(-2, step, Int{0})));
  const auto exact = [](Int s) -> std::optional<std::pair<Int, Int>> { return std::pair(-s, s + 1); };
  EXPECT_EQ(elems(*U::unfoldrExactNM<Maybe>(3, exact, Int{1})), (std::vector<Int>{-1, -2, -3}));
}

// create freezes what the action built, in place: a slice stays that slice of
// the action's storage; createT freezes every array of a structure.
TEST(UnboxedBuild, CreateFreezesInPlace) {
  using MI = MVectorImpl<U::MVector<Int>>;
  const void* storage = nullptr;
  const U::Vector<Int> v = U::create([&] {
    const U::MVector<Int> mv = MI::basicUnsafeNew(5);
    for (Int i = 0; i < 5; ++i) MI::basicUnsafeWrite(mv, i, i * 10);
    storage = mv.byteArray().contents();
    return MI::basicUnsafeSlice(1, 3, mv);
  });
  EXPECT_EQ(elems(v), (std::vector<Int>{10, 20, 30}));
  EXPECT_EQ(static_cast<const void*>(v.byteArray().contents()), storage);
  EXPECT_EQ(v.offset(), 1);

  using PI = MVectorImpl<U::MVector<IntDouble>>;
  const auto both = U::createT([] {
    const U::MVector<IntDouble> a = PI::basicUnsafeNew(1);
    PI::basicUnsafeWrite(a, 0, {1, 1.5});
    return std::pair(a, PI::basicUnsafeNew(0));
  });
  EXPECT_EQ(elems(both.first), (std::vector<IntDouble>{{1, 1.5}}));
  EXPECT_TRUE(U::null(both.second));
}

// Joins copy into one fresh array of the total length, also next to an empty
// array; every join tests the sum for overflow, which unit arrays (a length
// and nothing else) can reach: a list's total that wraps below 0 is not a
// length a unit array may take.
TEST(UnboxedCombine, JoinsAndTheOverflowOfTheirLength) {
  const U::Vector<Int> v = U::fromList<Int>({1, 2});
  const U::Vector<Int> joined = U::append(v, U::empty<Int>());
  EXPECT_EQ(elems(joined), elems(v));
  EXPECT_NE(joined.byteArray().contents(), v.byteArray().contents());
  EXPECT_EQ(elems(U::cons(Int{0}, v)), (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(elems(U::snoc(U::empty<IntDouble>(), IntDouble{3, 0.5})), (std::vector<IntDouble>{{3, 0.5}}));
  EXPECT_EQ(elems(U::concat(std::vector<U::Vector<Int>>{v, U::empty<Int>(), U::singleton(Int{9})})),
            (std::vector<Int>{1, 2, 9}));
  EXPECT_TRUE(U::null(U::concat(std::vector<U::Vector<Int>>{})));

  const U::Vector<Unit> huge = U::replicate(std::numeric_limits<Int>::max(), Unit{});
  const U::Vector<Unit> one = U::singleton(Unit{});
  const std::vector<Entry> sizeChain = {arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)};
  const std::function<void()> joins[] = {
      [&] { (void)U::append(huge, one); },
      [&] { (void)U::combine(huge, one); },
      [&] { (void)U::cons(Unit{}, huge); },
      [&] { (void)U::snoc(huge, Unit{}); },
      [&] { (void)U::concat(std::vector<U::Vector<Unit>>{huge, one}); },
      [&] { (void)U::mconcat(std::vector<U::Vector<Unit>>{one, huge}); },
  };
  for (const auto& join : joins) {
    const Platform::Error e = raisedBy(join);
    EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
    EXPECT_EQ(entriesOf(e.callStack()), sizeChain);
  }
}

// The combining instance: <> is ++, sconcat and mconcat are concat (one
// array gives a fresh copy), stimes repeats, mempty is empty.
TEST(UnboxedCombine, SemigroupAndMonoid) {
  const U::Vector<IntDouble> p = U::fromList({IntDouble{1, 0.5}});
  const U::Vector<IntDouble> q = U::fromList({IntDouble{2, 1.5}, IntDouble{3, 2.5}});
  EXPECT_EQ(U::combine(p, q), U::append(p, q));
  EXPECT_EQ(Data::Semigroup::Semigroup<U::Vector<IntDouble>>::combine(q, p), U::append(q, p));
  const U::Vector<IntDouble> copy = U::sconcat(Data::List::NonEmpty::NonEmpty<U::Vector<IntDouble>>(q, {}));
  EXPECT_EQ(copy, q);
  EXPECT_NE(copy.column<0>().byteArray().contents(), q.column<0>().byteArray().contents());
  EXPECT_EQ(U::mconcat(std::vector<U::Vector<IntDouble>>{p, q}), U::concat(std::vector<U::Vector<IntDouble>>{p, q}));
  EXPECT_EQ(elems(U::stimes(3, U::fromList<Int>({4, 5}))), (std::vector<Int>{4, 5, 4, 5, 4, 5}));
  EXPECT_TRUE(U::null(U::mempty<double>()));
  EXPECT_EQ(U::append(U::mempty<IntDouble>(), q), q);
}

RC_GTEST_PROP(UnboxedCombine, CombineIsAssociativeWithMemptyItsUnit,
              (const std::vector<Int>& a, const std::vector<Int>& b, const std::vector<Int>& c)) {
  const U::Vector<Int> x = U::fromList<Int>(a), y = U::fromList<Int>(b), z = U::fromList<Int>(c);
  RC_ASSERT(U::combine(U::combine(x, y), z) == U::combine(x, U::combine(y, z)));
  RC_ASSERT(U::combine(U::mempty<Int>(), x) == x);
  RC_ASSERT(U::combine(x, U::mempty<Int>()) == x);
  // The neutral-element interface: the same unit and combination.
  using M = Data::Monoid::Monoid<U::Vector<Int>>;
  RC_ASSERT(M::mappend(x, y) == U::combine(x, y));
  RC_ASSERT(U::mappend(x, y) == U::combine(x, y));
  RC_ASSERT(M::mappend(M::mempty(), x) == x);
  RC_ASSERT(M::mappend(x, M::mempty()) == x);
}

// Equality decides unequal lengths first; ordering is lexicographic, a prefix
// being less; both over every representation with the element order.
TEST(UnboxedInstances, EqualityAndOrdering) {
  const auto ints = [](std::vector<Int> xs) { return U::fromList<Int>(xs); };
  EXPECT_EQ(U::empty<Int>(), U::empty<Int>());
  EXPECT_EQ(U::empty<Int>() <=> U::empty<Int>(), std::weak_ordering::equivalent);
  EXPECT_NE(ints({1, 2}), ints({1, 2, 3}));
  EXPECT_LT(ints({1, 2}), ints({1, 2, 0}));
  EXPECT_GT(ints({1, 3}), ints({1, 2, 9}));
  EXPECT_EQ(U::slice(1, 2, ints({0, 5, 6})), ints({5, 6}));
  EXPECT_LT(U::fromList({IntDouble{1, 2.0}}), U::fromList({IntDouble{1, 2.5}}));
  EXPECT_EQ(U::replicate(3, Unit{}), U::replicate(3, Unit{}));
  EXPECT_LT(U::replicate(2, Unit{}), U::replicate(3, Unit{}));
  // A NaN is greater both ways: the arrays are not equivalent.
  const U::Vector<double> nan = U::singleton(std::numeric_limits<double>::quiet_NaN());
  EXPECT_NE(nan, nan);
  EXPECT_EQ(nan <=> nan, std::weak_ordering::greater);
}

// The text form is the element type's list form; reading takes it back.
TEST(UnboxedInstances, ShowAndRead) {
  EXPECT_EQ(Platform::show(U::fromList<Int>({1, 2, 3})), "[1,2,3]");
  EXPECT_EQ(Platform::show(U::fromList({IntDouble{1, 0.5}, IntDouble{-2, 3.0}})), "[(1,0.5),(-2,3.0)]");
  const auto one = [](std::string_view text) {
    const auto parses = Platform::readsPrec<U::Vector<Int>>(0, text);
    return parses.size() == 1 && parses.front().second.empty() ? std::optional(parses.front().first) : std::nullopt;
  };
  EXPECT_EQ(one("[1,2,3]"), U::fromList<Int>({1, 2, 3}));
  EXPECT_EQ(one(" [ 1 , 2,3 ]"), U::fromList<Int>({1, 2, 3}));
  EXPECT_EQ(one("[]"), U::empty<Int>());
  EXPECT_TRUE(Platform::readsPrec<U::Vector<Int>>(0, "[1,").empty());
  const auto pairs = Platform::readsPrec<U::Vector<IntDouble>>(0, "[(1,0.5)]");
  ASSERT_EQ(pairs.size(), 1U);
  EXPECT_EQ(elems(pairs.front().first), (std::vector<IntDouble>{{1, 0.5}}));
}

// Truth values and characters in their list forms (characters as a string
// literal, read back from it or from a list); a read keeps the text after
// the array, takes parentheses around it at any precedence, and gives no
// parse for a malformed list.
TEST(UnboxedInstances, TextFormsOfTruthValuesAndCharacters) {
  const U::Vector<bool> truths = U::fromList<bool>({true, false, true});
  EXPECT_EQ(Platform::show(truths), "[True,False,True]");
  EXPECT_EQ(Platform::show(U::slice(1, 1, truths)), "[False]");
  const U::Vector<char32_t> chars = U::fromList<char32_t>({U'a', U'"', U'\n'});
  EXPECT_EQ(Platform::show(chars), "\"a\\\"\\n\"");
  EXPECT_EQ(Platform::show(U::empty<char32_t>()), "\"\"");

  const auto parses = [](auto tag, int d, std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [v, rest] : Platform::readsPrec<U::Vector<decltype(tag)>>(d, text))
      out.emplace_back(Platform::show(v), std::string(rest));
    return out;
  };
  using Parses = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(parses(true, 0, " [True , False] rest"), (Parses{{"[True,False]", " rest"}}));
  EXPECT_EQ(parses(U'x', 0, Platform::show(chars)), (Parses{{Platform::show(chars), ""}}));
  EXPECT_EQ(parses(U'x', 0, "['a','b']"), (Parses{{"\"ab\"", ""}}));
  EXPECT_EQ(parses(Int{}, 11, "([-9223372036854775808,(9223372036854775807)])"),
            (Parses{{"[-9223372036854775808,9223372036854775807]", ""}}));
  EXPECT_EQ(parses(Int{}, 0, "[1,,2]"), Parses{});
  EXPECT_EQ(parses(true, 0, "[true]"), Parses{});

  // Arrays of unit values and of wider tuples show and read as their lists.
  using T3 = std::tuple<Int, bool, double>;
  const U::Vector<T3> triples = U::zip3(U::fromList<Int>({1, -2}), truths, U::fromList<double>({0.5, -1.0}));
  EXPECT_EQ(Platform::show(triples), "[(1,True,0.5),(-2,False,-1.0)]");
  EXPECT_EQ(parses(T3{}, 0, "[(1,True,0.5),(-2,False,-1.0)]"), (Parses{{Platform::show(triples), ""}}));
  EXPECT_EQ(Platform::show(U::replicate(2, Platform::Unit{})), "[(),()]");
  EXPECT_EQ(parses(Platform::Unit{}, 0, "[(),()]"), (Parses{{"[(),()]", ""}}));
}

RC_GTEST_PROP(UnboxedInstances, ShowThenReadIsTheArray, (const std::vector<Int>& xs)) {
  const U::Vector<Int> v = U::fromList<Int>(xs);
  const auto parses = Platform::readsPrec<U::Vector<Int>>(0, Platform::show(v));
  RC_ASSERT(parses.size() == 1U);
  RC_ASSERT(parses.front().first == v);
}

// freeze copies, unsafeFreeze shares; copy checks the lengths first and
// reports its own fixed chain.
TEST(UnboxedConvert, FreezeAndCopy) {
  using MI = MVectorImpl<U::MVector<IntDouble>>;
  const U::MVector<IntDouble> mv = U::thaw(U::fromList({IntDouble{1, 1.0}, IntDouble{2, 2.0}}));
  const U::Vector<IntDouble> copied = U::freeze(mv);
  const U::Vector<IntDouble> shared = U::unsafeFreeze(mv);
  MI::basicUnsafeWrite(mv, 0, {9, 9.0});
  EXPECT_EQ(U::head(copied), (IntDouble{1, 1.0}));
  EXPECT_EQ(U::head(shared), (IntDouble{9, 9.0}));

  const U::MVector<Int> target = U::thaw(U::fromList<Int>({0, 0, 0}));
  U::copy(target, U::fromList<Int>({4, 5, 6}));
  EXPECT_EQ(elems(U::unsafeFreeze(target)), (std::vector<Int>{4, 5, 6}));
  const Platform::Error e = raisedBy([&] { U::copy(target, U::fromList<Int>({1, 2, 3, 4})); });
  EXPECT_EQ(e.message(), "length mismatch");
  EXPECT_EQ(entriesOf(e.callStack()),
            (std::vector<Entry>{arraycoreSite("error", "Data.Vector.Internal.Check", 100, 12, 100, 19),
                                arraycoreSite("checkError", "Data.Vector.Internal.Check", 106, 17, 106, 27),
                                arraycoreSite("check", "Data.Vector.Generic", 2432, 16, 2432, 21),
                                arraycoreSite("copy", "Data.Vector.Unboxed", 1968, 8, 1968, 14)}));
  EXPECT_EQ(elems(U::unsafeFreeze(target)), (std::vector<Int>{4, 5, 6}));
}

}  // namespace unboxed_build_test
