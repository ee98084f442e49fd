// Primitive arrays built through actions, updated, permuted and zipped.
#include <Data/Vector/Primitive.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "PrimitiveArrays.hpp"

namespace primitive_update_zip_test {

namespace P = Data::Vector::Primitive;
namespace PM = Data::Vector::Primitive::Mutable;
using Platform::Int;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using namespace primitive;

namespace {

// An element type of size 0: the allocation rule refuses it.
struct Massless {};

}  // namespace

}  // namespace primitive_update_zip_test

template <>
struct Data::Primitive::Prim<primitive_update_zip_test::Massless> {
  using Massless = primitive_update_zip_test::Massless;
  static constexpr Int sizeOf = 0;
  static Massless indexOffAddr(const Massless*, Int) { return {}; }
  static void writeOffAddr(Massless*, Int, Massless) {}
  static void setOffAddr(Massless*, Int, Massless) {}
};

namespace primitive_update_zip_test {

namespace {

// Puts the entry for the shared check site at the front of the given entries and passes the list
// through checked; the three chains below differ only in the entries that lead to the check.
std::vector<Entry> indexChain(std::vector<Entry> below) {
  below.insert(below.begin(), checkSite("check", 119, 5, 119, 10));
  return checked(below);
}
// update_ and the pair-list update forms reach checkIndex through upd; accum and accumulate_ go
// through their own upd, hence accumChain.
const std::vector<Entry> updateChain = indexChain(
    {gmSite("checkIndex", 1011, 17, 1011, 27), gmSite("upd", 1007, 28, 1007, 31), gSite("update", 863, 34, 863, 42)});
const std::vector<Entry> accumChain = indexChain(
    {gmSite("checkIndex", 1000, 24, 1000, 34), gmSite("upd", 995, 29, 995, 32), gSite("accum", 946, 36, 946, 43)});
// backpermute reaches the check through the generic index rather than through upd.
const std::vector<Entry> backpermuteChain =
    indexChain({gSite("checkIndex", 1006, 15, 1006, 25), gSite("index", 997, 31, 997, 36),
                chains::arraycoreSite("backpermute", "Data.Vector.Primitive", 855, 15, 855, 28)});

}  // namespace

// ---------------------------------------------------------------------------
// Construction through actions

TEST(PrimitiveConstructM, ActionsRunInOrderAndTheirResultsFillTheArray) {
  using Id = Platform::Id;
  std::vector<Int> ran;
  // In the Id context each action runs once, in index order 0, 1, 2, and its result becomes the
  // element at that index.
  const P::Vector<Int> g = P::generateM<Id>(3, [&](Int i) {
    ran.push_back(i);
    return i * 10;
  });
  EXPECT_EQ(ran, (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(elems(g), (std::vector<Int>{0, 10, 20}));
  // A negative count gives an empty vector.
  EXPECT_EQ(P::generateM<Id>(-1, [&](Int i) { return ran.emplace_back(i); }).length(), 0);
  Int k = 0;
  EXPECT_EQ(elems(P::replicateM<Id>(3, [&] { return ++k; })), (std::vector<Int>{1, 2, 3}));
  EXPECT_EQ(P::replicateM<Id>(0, [&] { return ++k; }).length(), 0);
  EXPECT_EQ(P::replicateM<Id>(-2, [&] { return ++k; }).length(), 0);
  // k is still 3: the counts 0 and -2 ran no action.
  EXPECT_EQ(k, 3);

  std::vector<double> fed;
  const auto twice = [&](double x) {
    fed.push_back(x);
    return x * 2;
  };
  // With a count of 1 the result is only the seed and the function is never fed; with 3 each
  // result feeds the next, so 1.5 and 3.0 are fed and 6.0 is the last element.
  EXPECT_EQ(elems(P::iterateNM<Id>(1, twice, 1.5)), (std::vector<double>{1.5}));
  EXPECT_TRUE(fed.empty());
  EXPECT_EQ(elems(P::iterateNM<Id>(3, twice, 1.5)), (std::vector<double>{1.5, 3.0, 6.0}));
  EXPECT_EQ(fed, (std::vector<double>{1.5, 3.0}));
}

TEST(PrimitiveConstructM, Unfolds) {
  using Id = Platform::Id;
  Int runs = 0;
  // Five results, then the sixth run ends: storage grew 0, 1, 2, 4, 8.
  const auto upTo5 = [&](Int s) -> std::optional<std::pair<std::int16_t, Int>> {
    ++runs;
    if (s >= 5) return std::nullopt;
    return std::pair<std::int16_t, Int>(static_cast<std::int16_t>(s * s), s + 1);
  };
  const P::Vector<std::int16_t> u = P::unfoldrM<Id>(upTo5, Int{0});
  EXPECT_EQ(elems(u), (std::vector<std::int16_t>{0, 1, 4, 9, 16}));
  EXPECT_EQ(capacity(u), 8);
  // The sixth run is the one at seed 5 that returns nullopt and ends the unfold.
  EXPECT_EQ(runs, 6);
  runs = 0;
  const auto forever = [&](Int s) -> std::optional<std::pair<Int, Int>> {
    ++runs;
    return std::pair<Int, Int>(s, s + 1);
  };
  // unfoldrNM stops at its count without running the function again: 2 runs for 2 results and none
  // for a count of 0, so runs totals 2.
  EXPECT_EQ(elems(P::unfoldrNM<Id>(2, forever, Int{7})), (std::vector<Int>{7, 8}));
  EXPECT_EQ(P::unfoldrNM<Id>(0, forever, Int{7}).length(), 0);
  EXPECT_EQ(runs, 2);
  std::vector<Int> seeds;
  const auto exact = [&](Int s) {
    seeds.push_back(s);
    return std::pair<double, Int>(static_cast<double>(s) / 2, s * 3);
  };
  // unfoldrExactNM's function has no way to stop and is called exactly 3 times: seeds 1, 3, 9 give
  // 0.5, 1.5, 4.5.
  EXPECT_EQ(elems(P::unfoldrExactNM<Id>(3, exact, Int{1})), (std::vector<double>{0.5, 1.5, 4.5}));
  EXPECT_EQ(seeds, (std::vector<Int>{1, 3, 9}));
}

// A failing action ends the traversal: later actions do not run, and no
// array is delivered.
TEST(PrimitiveConstructM, AFailingActionStopsTheRest) {
  using Maybe = Platform::Maybe;
  std::vector<Int> ran;
  // In the Maybe context the result is an optional vector; one nullopt from an action makes the
  // whole result nullopt.
  const std::optional<P::Vector<Int>> r = P::generateM<Maybe>(4, [&](Int i) -> std::optional<Int> {
    ran.push_back(i);
    if (i == 1) return std::nullopt;
    return i;
  });
  EXPECT_FALSE(r.has_value());
  // Index 1 failed, so indices 2 and 3 never ran.
  EXPECT_EQ(ran, (std::vector<Int>{0, 1}));
  const auto ok = P::replicateM<Maybe>(2, [] { return std::optional<float>(2.5f); });
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(elems(*ok), (std::vector<float>{2.5f, 2.5f}));
}

// The array is built after the last action, so every action runs before
// the allocation rule refuses an element type of size 0; the growing unfolds
// too, whose empty start is storage as well. A context that stops builds
// nothing, so nothing is refused.
TEST(PrimitiveConstructM, ActionsRunBeforeTheAllocation) {
  using Id = Platform::Id;
  Int runs = 0;
  const auto act = [&] {
    ++runs;
    return Massless{};
  };
  const auto twoThenNone = [&](Int s) -> std::optional<std::pair<Massless, Int>> {
    ++runs;
    if (s == 2) return std::nullopt;
    return std::pair<Massless, Int>(Massless{}, s + 1);
  };
  struct Row {
    const char* what;
    std::function<void()> f;
    Int runs;
  };
  // Expected runs: unfoldrM runs for seeds 0 and 1 and then seed 2 ends it, 3 runs; unfoldrNM 5
  // ends the same way before reaching its count; unfoldrNM 1 stops after its single result.
  const Row rows[] = {
      {"replicateM 2", [&] { (void)P::replicateM<Id>(2, act); }, 2},
      {"unfoldrM", [&] { (void)P::unfoldrM<Id>(twoThenNone, Int{0}); }, 3},
      {"unfoldrNM 5", [&] { (void)P::unfoldrNM<Id>(5, twoThenNone, Int{0}); }, 3},
      {"unfoldrNM 1", [&] { (void)P::unfoldrNM<Id>(1, twoThenNone, Int{0}); }, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    runs = 0;
    // Each row runs all its actions, then fails at the allocation of width 0.
    EXPECT_EQ(raisedBy(r.f).message(), "divide by zero");
    EXPECT_EQ(runs, r.runs);
  }
  // mempty of a width-0 type fails too, since even an empty vector goes through the allocation
  // rule.
  EXPECT_EQ(raisedBy([] { (void)P::mempty<Massless>(); }).message(), "divide by zero");
  runs = 0;
  const auto stopsAt1 = [&](Int s) -> std::optional<std::optional<std::pair<Massless, Int>>> {
    ++runs;
    if (s == 1) return std::nullopt;
    return std::optional<std::pair<Massless, Int>>(std::pair<Massless, Int>(Massless{}, s + 1));
  };
  // stopsAt1 runs for seeds 0 and 1 in each call, 4 runs in all, and both calls give nullopt
  // instead of the width-0 error.
  EXPECT_FALSE(P::unfoldrM<Platform::Maybe>(stopsAt1, Int{0}).has_value());
  EXPECT_FALSE(P::unfoldrNM<Platform::Maybe>(3, stopsAt1, Int{0}).has_value());
  EXPECT_EQ(runs, 4);
}

// An empty result is storage for 0 elements under the allocation rule, so
// an element type of size 0 fails there too, and before the caller's
// function or an index is looked at: no empty array is made any other way.
TEST(PrimitiveConstructM, EmptyResultsComeFromTheAllocationRule) {
  // none and three are made directly over an empty byte array, outside the allocation rule; three
  // claims 3 elements that no storage holds.
  const P::Vector<Massless> none(0, 0, Data::Primitive::ByteArray());
  const P::Vector<Massless> three(0, 3, Data::Primitive::ByteArray());
  const P::Vector<Int> noInts = P::empty<Int>();
  int calls = 0;
  // Counts every call; the test needs calls to stay 0 across all rows.
  const auto weightless = [&](auto&&...) { return ++calls, Massless{}; };
  const auto nothing = [&](Int) { return ++calls, std::optional<std::pair<Massless, Int>>(); };
  struct Row {
    const char* what;
    std::function<void()> f;
  };
  // Each row must fail with divide by zero while allocating its width-0 result: backpermute with
  // index 9, out of range for three, and map, zipWith and filter over empty input included.
  const Row rows[] = {
      {"empty", [] { (void)P::empty<Massless>(); }},
      {"fromList of []", [] { (void)P::fromList(std::vector<Massless>{}); }},
      {"replicate -1", [] { (void)P::replicate(-1, Massless{}); }},
      {"generate 0", [&] { (void)P::generate(0, weightless); }},
      {"unfoldr", [&] { (void)P::unfoldr(nothing, Int{0}); }},
      {"concat of []", [] { (void)P::concat(std::vector<P::Vector<Massless>>{}); }},
      {"reverse", [&] { (void)P::reverse(none); }},
      {"backpermute, index out of range", [&] { (void)P::backpermute(three, vec<Int>({9})); }},
      {"map", [&] { (void)P::map(weightless, noInts); }},
      {"zipWith", [&] { (void)P::zipWith(weightless, noInts, noInts); }},
      {"filter", [&] { (void)P::filter([&](Massless) { return ++calls > 0; }, none); }},
      {"Mutable generate -1", [&] { (void)PM::generate(-1, weightless); }},
      {"Mutable replicateM 2", [&] { (void)PM::replicateM(2, weightless); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(raisedBy(r.f).message(), "divide by zero");
  }
  // No row called the caller's function, and backpermute raised divide by zero instead of the
  // index error.
  EXPECT_EQ(calls, 0);
}

TEST(PrimitiveConstructM, CreateAndCreateTFreezeWithoutCopying) {
  const std::byte* storage = nullptr;
  // create runs the builder, then freezes the mutable vector it returns.
  const P::Vector<Int> c = P::create([&] {
    PM::MVector<Int> m = PM::new_<Int>(4);
    for (Int i = 0; i < 4; ++i) PM::write(m, i, i + 1);
    storage = m.byteArray().contents();
    return m;
  });
  EXPECT_EQ(elems(c), (std::vector<Int>{1, 2, 3, 4}));
  // Same storage pointer: freezing reused the byte array without copying it.
  EXPECT_EQ(c.byteArray().contents(), storage);
  // createT freezes each mutable vector of the pair; b keeps the slice's offset 1 within x's
  // storage.
  const auto [a, b] = P::createT([] {
    PM::MVector<double> x = PM::replicate(2, 0.5);
    return std::pair<PM::MVector<double>, PM::MVector<double>>(x, PM::slice(1, 1, x));
  });
  EXPECT_EQ(elems(a), (std::vector<double>{0.5, 0.5}));
  EXPECT_EQ(b.offset(), 1);
}

// ---------------------------------------------------------------------------
// Updates and permutations

TEST(PrimitiveUpdate, IndexFailuresCarryTheirFixedChains) {
  const P::Vector<Int> v = vec<Int>({10, 20, 30, 40});
  const P::Vector<Int> is = vec<Int>({0, 2, 7});
  const P::Vector<Int> xs = vec<Int>({1, 2, 3});
  struct Row {
    const char* what;
    std::function<void()> f;
    std::string message;
    const std::vector<Entry>& chain;
  };
  // Each message gives the index and the length, e.g. (4,4) for index 4 of a 4-element vector; in
  // the -1 row the bad pair follows a valid one.
  const Row rows[] = {
      {"// n", [&] { (void)P::upd(v, std::vector<std::pair<Int, Int>>{{4, 0}}); }, "index out of bounds (4,4)",
       updateChain},
      {"// -1", [&] { (void)P::upd(v, std::vector<std::pair<Int, Int>>{{0, 5}, {-1, 0}}); },
       "index out of bounds (-1,4)", updateChain},
      {"update_", [&] { (void)P::update_(v, is, xs); }, "index out of bounds (7,4)", updateChain},
      {"accum", [&] { (void)P::accum(std::plus<>{}, v, std::vector<std::pair<Int, Int>>{{9, 1}}); },
       "index out of bounds (9,4)", accumChain},
      {"accumulate_", [&] { (void)P::accumulate_(std::plus<>{}, v, is, xs); }, "index out of bounds (7,4)",
       accumChain},
      {"backpermute", [&] { (void)P::backpermute(vec<Int>({1, 2, 3}), vec<Int>({0, 3})); },
       "index out of bounds (3,3)", backpermuteChain},
      {"backpermute -1", [&] { (void)P::backpermute(v, vec<Int>({-1})); }, "index out of bounds (-1,4)",
       backpermuteChain},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const Platform::Error e = raisedBy(r.f);
    EXPECT_EQ(e.message(), r.message);
    EXPECT_EQ(entriesOf(e.callStack()), r.chain);
  }
  // No failing update changed v.
  EXPECT_EQ(elems(v), (std::vector<Int>{10, 20, 30, 40}));
}

TEST(PrimitiveUpdate, UpdatesAndAccumulationsWorkOnACopy) {
  const P::Vector<Int> v = sliced<Int>(3, {10, 20, 30});
  // An update with no pairs still makes a copy: offset 0, over storage distinct from v's.
  const P::Vector<Int> same = P::upd(v, std::vector<std::pair<Int, Int>>{});
  EXPECT_EQ(elems(same), elems(v));
  EXPECT_EQ(same.offset(), 0);
  EXPECT_NE(same.byteArray().contents(), v.byteArray().contents());
  // Pairs apply in order, so the later pair for index 1 wins: 6, not 5.
  EXPECT_EQ(elems(P::upd(v, std::vector<std::pair<Int, Int>>{{1, 5}, {1, 6}})), (std::vector<Int>{10, 6, 30}));
  EXPECT_EQ(elems(P::unsafeUpd(v, std::vector<std::pair<Int, Int>>{{2, 0}})), (std::vector<Int>{10, 20, 0}));
  // The shorter of the index and value arrays decides; indices beyond it are
  // never looked at.
  EXPECT_EQ(elems(P::update_(v, vec<Int>({0, 1, 2}), vec<Int>({1, 2, 3, 4, 5}))), (std::vector<Int>{1, 2, 3}));
  // Only the first 3 indices are used, so 99 and -5 never raise; 2, 1, 0 receive 7, 8, 9, which
  // reverses the order.
  EXPECT_EQ(elems(P::update_(v, vec<Int>({2, 1, 0, 99, -5}), vec<Int>({7, 8, 9}))), (std::vector<Int>{9, 8, 7}));
  EXPECT_EQ(elems(P::unsafeUpdate_(v, vec<Int>({1}), vec<Int>({4}))), (std::vector<Int>{10, 4, 30}));
  const P::Vector<Int> ten20 = vec<Int>({10, 20});
  // Each pair folds into its element with +: 10 + 1 + 2 = 13 and 20 + 5 = 25.
  EXPECT_EQ(elems(P::accum(std::plus<>{}, ten20, std::vector<std::pair<Int, Int>>{{0, 1}, {0, 2}, {1, 5}})),
            (std::vector<Int>{13, 25}));
  // The accumulated values need not be elements of a primitive type.
  EXPECT_EQ(elems(P::unsafeAccum([](Int e, const std::string& s) { return e + static_cast<Int>(s.size()); }, ten20,
                                 std::vector<std::pair<Int, std::string>>{{1, "abc"}})),
            (std::vector<Int>{10, 23}));
  // Index 1 twice: 20 × 2 = 40, then 40 × 3 = 120; element 0 is untouched.
  EXPECT_EQ(elems(P::accumulate_([](Int e, double d) { return e * static_cast<Int>(d); }, ten20, vec<Int>({1, 1}),
                                 vec<double>({2.0, 3.0}))),
            (std::vector<Int>{10, 120}));
  // The element is the left operand: 10 - 4 = 6.
  EXPECT_EQ(elems(P::unsafeAccumulate_(std::minus<>{}, ten20, vec<Int>({0}), vec<Int>({4}))),
            (std::vector<Int>{6, 20}));
  // None of the updates or accumulations changed v.
  EXPECT_EQ(elems(v), (std::vector<Int>{10, 20, 30}));
}

TEST(PrimitiveUpdate, ReverseBackpermuteAndModify) {
  EXPECT_EQ(P::reverse(P::empty<double>()).length(), 0);
  using C = std::uint8_t;
  const C a = 'a', b = 'b', c = 'c';
  const P::Vector<C> abc = sliced<C>(3, {a, b, c});
  // reverse builds a new vector starting at offset 0.
  const P::Vector<C> r = P::reverse(abc);
  EXPECT_EQ(elems(r), (std::vector<C>{c, b, a}));
  EXPECT_EQ(r.offset(), 0);
  EXPECT_EQ(elems(P::backpermute(abc, vec<Int>({2, 0, 2}))), (std::vector<C>{c, a, c}));
  EXPECT_EQ(P::backpermute(abc, P::empty<Int>()).length(), 0);
  // The result is as long as the index array, longer than v here.
  EXPECT_EQ(elems(P::backpermute(abc, sliced<Int>(2, {1, 1, 1, 1}))), (std::vector<C>{b, b, b, b}));
  EXPECT_EQ(elems(P::unsafeBackpermute(abc, vec<Int>({1, 0}))), (std::vector<C>{b, a}));

  const P::Vector<Int> v = sliced<Int>(1, {1, 2, 3});
  // modify copies v, runs the function on the mutable copy and freezes it: the result starts at
  // offset 0 and v keeps 1, 2, 3.
  const P::Vector<Int> m = P::modify([](const PM::MVector<Int>& mv) { PM::write(mv, 0, Int{7}); }, v);
  EXPECT_EQ(elems(m), (std::vector<Int>{7, 2, 3}));
  EXPECT_EQ(m.offset(), 0);
  EXPECT_EQ(elems(v), (std::vector<Int>{1, 2, 3}));
  const P::Vector<Int> untouched = P::modify([](const PM::MVector<Int>&) {}, v);
  EXPECT_EQ(elems(untouched), elems(v));
  // Even a function that writes nothing gets a fresh copy.
  EXPECT_NE(untouched.byteArray().contents(), v.byteArray().contents());
}

RC_GTEST_PROP(PrimitiveUpdate, BackpermuteAndReverseAgreeWithTheModel, (std::vector<double> xs)) {
  const Int n = static_cast<Int>(xs.size());
  const P::Vector<double> v = P::fromList(xs);
  std::vector<double> reversed(xs.rbegin(), xs.rend());
  RC_ASSERT(elems(P::reverse(v)) == reversed);
  // reverse is checked for every list, the empty one included; the backpermute part needs n > 0 so
  // that indices can be drawn.
  if (n == 0) return;
  // Indices come from [0, n), so backpermute never raises and must equal picking xs at each index,
  // duplicates included.
  const auto is = *rc::gen::container<std::vector<Int>>(rc::gen::inRange<Int>(0, n));
  std::vector<double> picked;
  for (Int i : is) picked.push_back(xs[static_cast<std::size_t>(i)]);
  RC_ASSERT(elems(P::backpermute(v, P::fromList(is))) == picked);
}

// ---------------------------------------------------------------------------
// Zips

TEST(PrimitiveZip, TheShortestInputDecidesAndTheResultHasItsOwnType) {
  const P::Vector<std::uint8_t> bytes = sliced<std::uint8_t>(7, {1, 2, 3, 4, 5});
  const P::Vector<std::uint8_t> three = vec<std::uint8_t>({10, 20, 30});
  std::vector<std::pair<int, int>> passed;
  // The inputs have 5 and 3 elements; the function runs once per pair up to the shorter length, in
  // order.
  const P::Vector<Int> wide = P::zipWith(
      [&](std::uint8_t a, std::uint8_t b) {
        passed.emplace_back(a, b);
        // a × 1000 + b: 1 and 10 give 1010.
        return static_cast<Int>(a) * 1000 + b;
      },
      bytes, three);
  EXPECT_EQ(elems(wide), (std::vector<Int>{1010, 2020, 3030}));
  EXPECT_EQ(passed, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
  EXPECT_EQ(wide.offset(), 0);
  // The result's storage holds exactly its 3 elements.
  EXPECT_EQ(capacity(wide), 3);
  bool called = false;
  // An empty third input gives length 0 without calling the function.
  EXPECT_EQ(P::zipWith3(
                [&](std::uint8_t, std::uint8_t, std::uint8_t) {
                  called = true;
                  return Int{0};
                },
                bytes, three,
                        P::empty<std::uint8_t>())
                .length(),
            0);
  EXPECT_FALSE(called);
  // uint8_t + uint8_t is an int, and so is the result's element.
  EXPECT_EQ(elems(P::zipWith(std::plus<>{}, three, three)), (std::vector<int>{20, 40, 60}));
  EXPECT_EQ(elems(three), (std::vector<std::uint8_t>{10, 20, 30}));
  std::vector<Int> at;
  EXPECT_EQ(elems(P::izipWith(
                [&](Int i, std::uint8_t a, std::uint8_t) {
                  at.push_back(i);
                  return static_cast<double>(a);
                },
                bytes, three)),
            (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(at, (std::vector<Int>{0, 1, 2}));
  // The third pair has a == 3; the thrown int reaches the caller.
  EXPECT_THROW((void)P::zipWith([](std::uint8_t a, std::uint8_t) -> Int { return a == 3 ? throw 3 : a; }, bytes,
                                bytes),
               int);
}

TEST(PrimitiveZip, ThreeToSixInputs) {
  const P::Vector<Int> a = vec<Int>({1, 2, 3, 4});
  const P::Vector<Int> b = vec<Int>({10, 20, 30});
  const P::Vector<double> c = vec<double>({0.5, 0.25, 0.125, 1.0, 2.0});
  // Folds its arguments as decimal digits, left to right: 1, 10, 1 gives (1 × 10 + 10) × 10 + 1 =
  // 201, and a fraction stays from the last step, as in 1110.5.
  const auto digits = [](auto... xs) {
    double r = 0;
    ((r = r * 10 + static_cast<double>(xs)), ...);
    return r;
  };
  EXPECT_EQ(elems(P::zipWith3(digits, a, b, a)), (std::vector<double>{201, 402, 603}));
  EXPECT_EQ(elems(P::zipWith4(digits, a, a, a, c)), (std::vector<double>{1110.5, 2220.25, 3330.125, 4441}));
  // b's 3 elements decide the length.
  EXPECT_EQ(P::zipWith5(digits, a, a, a, a, b).length(), 3);
  EXPECT_EQ(elems(P::zipWith6(digits, a, a, a, a, a, a)), (std::vector<double>{111111, 222222, 333333, 444444}));
  // The indexed forms pass the index first, so at index 1 the digits are 1, 2, 2, 2, giving 1222.
  EXPECT_EQ(elems(P::izipWith3(digits, a, a, a)), (std::vector<double>{111, 1222, 2333, 3444}));
  EXPECT_EQ(elems(P::izipWith4(digits, a, a, a, a)), (std::vector<double>{1111, 12222, 23333, 34444}));
  EXPECT_EQ(P::izipWith5(digits, a, a, a, a, a).length(), 4);
  // b is the shortest input, with 3 elements against c's 5 and a's 4.
  EXPECT_EQ(P::izipWith6(digits, c, a, a, a, a, b).length(), 3);
}

TEST(PrimitiveZip, ZipsThroughActions) {
  using Maybe = Platform::Maybe;
  using Id = Platform::Id;
  const P::Vector<Int> five = sliced<Int>(4, {1, 2, 3, 4, 5});
  const P::Vector<Int> three = sliced<Int>(9, {10, 20, 30});
  std::vector<std::string> printed;
  // In the Id context each action runs in order, over the 3 pairs the shorter input allows.
  const P::Vector<double> r = P::zipWithM<Id>(
      [&](Int a, Int b) {
        printed.push_back(std::to_string(a) + "," + std::to_string(b));
        return static_cast<double>(a + b);
      },
      five, three);
  EXPECT_EQ(elems(r), (std::vector<double>{11, 22, 33}));
  EXPECT_EQ(printed, (std::vector<std::string>{"1,10", "2,20", "3,30"}));
  std::vector<Int> at;
  const auto ir = P::izipWithM<Maybe>(
      [&](Int i, Int a, Int) -> std::optional<Int> {
        at.push_back(i);
        if (i == 1) return std::nullopt;
        return a;
      },
      five, five);
  // Index 1 failed, so the whole result is nullopt and index 2 never ran.
  EXPECT_FALSE(ir.has_value());
  EXPECT_EQ(at, (std::vector<Int>{0, 1}));
  Int calls = 0;
  // Runs 3 times for three's 3 elements; izipWithM_ over an empty input runs none, so calls stays
  // 3.
  P::zipWithM_<Id>([&](Int, Int) { return ++calls; }, three, five);
  P::izipWithM_<Id>([&](Int i, Int, Int) { return calls += i; }, P::empty<Int>(), five);
  EXPECT_EQ(calls, 3);
  // An empty first input gives an empty result, whatever the second holds.
  EXPECT_EQ(P::zipWithM<Id>([](Int a, Int) { return a; }, P::empty<Int>(), five).length(), 0);
}

}  // namespace primitive_update_zip_test
