// Left and right scans of the generic immutable operations over the
// recording family: results against a model, what each form evaluates, the
// order of f's arguments, the size-overflow error, and long deferred scans.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_scan_test {

namespace G = Data::Vector::Generic;
using lazies::failing;
using lazies::failureOf;
using lazies::ints;
using lazies::lazyOf;
using Platform::Int;
using Platform::Lazy;
using Platform::Unit;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;

namespace {

const auto plus = [](int a, int x) { return a + x; };

template <class V>
auto valuesOf(const V& v) {
  std::vector<int> out;
  for (const auto& x : G::toList(v)) out.push_back(Platform::forcedAs<int>(x));
  return out;
}

}  // namespace

TEST(GenericScan, EveryFormOnOneTwoThree) {
  const Vec v = ints({1, 2, 3});
  const LVec lv = lazyOf({1, 2, 3});
  const auto iplus = [](Int, int a, int x) { return a + x; };
  const auto riplus = [](Int, int x, int a) { return x + a; };
  using Out = std::vector<int>;
  const std::vector<std::tuple<const char*, std::function<Out()>, Out>> cases = {
      {"scanl", [&] { return valuesOf(G::scanl(plus, 0, v)); }, {0, 1, 3, 6}},
      {"scanl'", [&] { return valuesOf(G::scanlPrime(plus, 0, lv)); }, {0, 1, 3, 6}},
      {"iscanl", [&] { return valuesOf(G::iscanl(iplus, 0, lv)); }, {0, 1, 3, 6}},
      {"iscanl'", [&] { return valuesOf(G::iscanlPrime(iplus, 0, v)); }, {0, 1, 3, 6}},
      {"prescanl", [&] { return valuesOf(G::prescanl(plus, 0, lv)); }, {0, 1, 3}},
      {"prescanl'", [&] { return valuesOf(G::prescanlPrime(plus, 0, v)); }, {0, 1, 3}},
      {"postscanl", [&] { return valuesOf(G::postscanl(plus, 0, lv)); }, {1, 3, 6}},
      {"postscanl'", [&] { return valuesOf(G::postscanlPrime(plus, 0, v)); }, {1, 3, 6}},
      {"scanl1", [&] { return valuesOf(G::scanl1(plus, lv)); }, {1, 3, 6}},
      {"scanl1'", [&] { return valuesOf(G::scanl1Prime(plus, v)); }, {1, 3, 6}},
      {"scanr", [&] { return valuesOf(G::scanr(plus, 0, v)); }, {6, 5, 3, 0}},
      {"scanr'", [&] { return valuesOf(G::scanrPrime(plus, 0, lv)); }, {6, 5, 3, 0}},
      {"iscanr", [&] { return valuesOf(G::iscanr(riplus, 0, lv)); }, {6, 5, 3, 0}},
      {"iscanr'", [&] { return valuesOf(G::iscanrPrime(riplus, 0, v)); }, {6, 5, 3, 0}},
      {"prescanr", [&] { return valuesOf(G::prescanr(plus, 0, lv)); }, {5, 3, 0}},
      {"prescanr'", [&] { return valuesOf(G::prescanrPrime(plus, 0, v)); }, {5, 3, 0}},
      {"postscanr", [&] { return valuesOf(G::postscanr(plus, 0, lv)); }, {6, 5, 3}},
      {"postscanr'", [&] { return valuesOf(G::postscanrPrime(plus, 0, v)); }, {6, 5, 3}},
      {"scanr1", [&] { return valuesOf(G::scanr1(plus, lv)); }, {6, 5, 3}},
      {"scanr1'", [&] { return valuesOf(G::scanr1Prime(plus, v)); }, {6, 5, 3}},
  };
  for (const auto& [name, run, want] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run(), want);
  }
}

// Over no elements: z alone for the four long forms, nothing for the rest;
// the primed prescans and postscans and scan', iscan' evaluate z, the
// unprimed prescans and postscans never touch it.
TEST(GenericScan, EmptySource) {
  const LVec none = lazyOf({});
  const auto z = [] { return failing("z"); };
  EXPECT_EQ(G::length(G::prescanl(plus, z(), none)), 0);
  EXPECT_EQ(G::length(G::postscanl(plus, z(), none)), 0);
  EXPECT_EQ(G::length(G::prescanr(plus, z(), none)), 0);
  EXPECT_EQ(G::length(G::postscanr(plus, z(), none)), 0);
  EXPECT_EQ(G::length(G::scanl1(plus, none)), 0);
  EXPECT_EQ(G::length(G::scanr1Prime(plus, none)), 0);
  const std::vector<std::pair<const char*, std::function<void()>>> evaluating = {
      {"prescanl'", [&] { (void)G::prescanlPrime(plus, z(), none); }},
      {"postscanl'", [&] { (void)G::postscanlPrime(plus, z(), none); }},
      {"scanl'", [&] { (void)G::scanlPrime(plus, z(), none); }},
      {"iscanl'", [&] { (void)G::iscanlPrime([](Int, int a, int x) { return a + x; }, z(), none); }},
      {"prescanr'", [&] { (void)G::prescanrPrime(plus, z(), none); }},
      {"postscanr'", [&] { (void)G::postscanrPrime(plus, z(), none); }},
      {"scanr'", [&] { (void)G::scanrPrime(plus, z(), none); }},
      {"iscanr'", [&] { (void)G::iscanrPrime([](Int, int x, int a) { return x + a; }, z(), none); }},
  };
  for (const auto& [name, run] : evaluating) {
    SCOPED_TRACE(name);
    EXPECT_EQ(failureOf(run), "z");
  }
  // scanl and iscanr store z unevaluated.
  const LVec l = G::scanl(plus, z(), none);
  ASSERT_EQ(G::length(l), 1);
  EXPECT_FALSE(G::at(l, 0).ready());
  const LVec r = G::iscanr([](Int, int x, int a) { return x + a; }, z(), none);
  EXPECT_EQ(failureOf([&] { (void)G::at(r, 0).get(); }), "z");
}

// The primed prescan applies f to the element whose result it drops; the
// unprimed one never does.
TEST(GenericScan, PrimedPrescansApplyFToTheDroppedElement) {
  const auto failsOn9 = [](int a, int x) {
    if (x == 9) throw std::runtime_error("nine");
    return a + x;
  };
  EXPECT_EQ(valuesOf(G::prescanl(failsOn9, 0, ints({1, 9}))), (std::vector<int>{0, 1}));
  EXPECT_EQ(failureOf([&] { (void)G::prescanlPrime(failsOn9, 0, ints({1, 9})); }), "nine");
  const auto rFailsOn9 = [&](int x, int a) { return failsOn9(a, x); };
  EXPECT_EQ(valuesOf(G::prescanr(rFailsOn9, 0, ints({9, 1}))), (std::vector<int>{1, 0}));
  EXPECT_EQ(failureOf([&] { (void)G::prescanrPrime(rFailsOn9, 0, ints({9, 1})); }), "nine");
}

// scan' and iscan' evaluate z alone: into deferred slots, a failing
// accumulator fails only its element and those built on it, while postscan'
// fails during the scan.
TEST(GenericScan, ScanPrimeEvaluatesOnlyZ) {
  const auto failsAt0 = [](const Lazy<int>& a, int x) -> int {
    if (x == 0) throw std::runtime_error("step");
    return a.get() + x;
  };
  const LVec src = lazyOf({0, 5});
  const LVec l = G::scanlPrime(failsAt0, 1, src);
  EXPECT_EQ(G::at(l, 0).get(), 1);
  EXPECT_EQ(failureOf([&] { (void)G::at(l, 1).get(); }), "step");
  EXPECT_EQ(failureOf([&] { (void)G::at(l, 2).get(); }), "step");
  EXPECT_EQ(failureOf([&] { (void)G::postscanlPrime(failsAt0, 1, src); }), "step");

  const auto rFailsAtLast = [](int x, const Lazy<int>& a) -> int {
    if (x == 0) throw std::runtime_error("step");
    return a.get() + x;
  };
  const LVec rsrc = lazyOf({5, 0});
  const LVec r = G::scanrPrime(rFailsAtLast, 1, rsrc);
  EXPECT_EQ(G::at(r, 2).get(), 1);
  EXPECT_EQ(failureOf([&] { (void)G::at(r, 1).get(); }), "step");
  EXPECT_EQ(failureOf([&] { (void)G::postscanrPrime(rFailsAtLast, 1, rsrc); }), "step");
}

TEST(GenericScan, ArgumentOrderAndIndices) {
  std::vector<std::tuple<Int, int, int>> seen;
  const auto record = [&seen](Int i, int a, int x) {
    seen.emplace_back(i, a, x);
    return a * 10 + x;
  };
  EXPECT_EQ(valuesOf(G::iscanl(record, 0, ints({4, 5, 6}))), (std::vector<int>{0, 4, 45, 456}));
  EXPECT_EQ(seen, (std::vector<std::tuple<Int, int, int>>{{0, 0, 4}, {1, 4, 5}, {2, 45, 6}}));

  seen.clear();
  const auto recordR = [&seen](Int i, int x, int a) {
    seen.emplace_back(i, x, a);
    return a * 10 + x;
  };
  EXPECT_EQ(valuesOf(G::iscanr(recordR, 0, ints({4, 5, 6}))), (std::vector<int>{654, 65, 6, 0}));
  EXPECT_EQ(seen, (std::vector<std::tuple<Int, int, int>>{{2, 6, 0}, {1, 5, 6}, {0, 4, 65}}));

  // Element-first from the right: f x(n-1) z sits at n-1.
  const auto minus = [](int x, int a) { return x - a; };
  EXPECT_EQ(valuesOf(G::scanr(minus, 100, ints({1, 2}))), (std::vector<int>{99, -98, 100}));
  EXPECT_EQ(valuesOf(G::scanr1(minus, ints({1, 2, 10}))), (std::vector<int>{9, -8, 10}));
}

// One allocation of exactly the result length; the right scans fill from the
// back, writing straight to each position.
TEST(GenericScan, OneAllocationOfTheResultLength) {
  const Vec v = ints({1, 2, 3});
  recording::clearLog();
  (void)G::scanr(plus, 0, v);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<recording::Call>{{"basicUnsafeNew", {4}}}));
  std::vector<Int> writes;
  for (const auto& c : recording::callsOf("basicUnsafeWrite")) writes.push_back(c.args.at(0));
  EXPECT_EQ(writes, (std::vector<Int>{3, 2, 1, 0}));
  recording::clearLog();
  (void)G::postscanl(plus, 0, v);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<recording::Call>{{"basicUnsafeNew", {3}}}));
}

// A source of the largest length: the four forms one element longer fail on
// the size before allocating anything.
TEST(GenericScan, LongFormsRaiseTheSizeOverflow) {
  const Vec huge{std::make_shared<std::vector<int>>(), 0, std::numeric_limits<Int>::max()};
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"scanl", [&] { (void)G::scanl(plus, 0, huge); }},
      {"scanl'", [&] { (void)G::scanlPrime(plus, 0, huge); }},
      {"iscanl", [&] { (void)G::iscanl([](Int, int a, int) { return a; }, 0, huge); }},
      {"iscanl'", [&] { (void)G::iscanlPrime([](Int, int a, int) { return a; }, 0, huge); }},
      {"scanr", [&] { (void)G::scanr(plus, 0, huge); }},
      {"scanr'", [&] { (void)G::scanrPrime(plus, 0, huge); }},
      {"iscanr", [&] { (void)G::iscanr([](Int, int, int a) { return a; }, 0, huge); }},
      {"iscanr'", [&] { (void)G::iscanrPrime([](Int, int, int a) { return a; }, 0, huge); }},
  };
  for (const auto& [name, run] : ops) {
    SCOPED_TRACE(name);
    recording::clearLog();
    const Platform::Error e = chains::raisedBy(run);
    EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
    EXPECT_EQ(chains::entriesOf(e.callStack()),
              std::vector<chains::Entry>{chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)});
    EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
  }
}

// A unit array is its length alone and takes any length, negative included.
// The four forms one element longer test the wrapped n + 1 against 1 and
// against n: a source of length -1 or below has no room for z either, and
// fails as the largest length does, before a result of another family is
// allocated (one of 0 elements would be written at 0, or at n from the right).
TEST(GenericScan, LongFormsOfANegativeLengthRaiseTheSizeOverflow) {
  using Units = Data::Vector::Unboxed::Vector<Unit>;
  const auto keepL = [](int a, Unit) { return a; };
  const auto keepR = [](Unit, int a) { return a; };
  const auto ikeepL = [](Int, int a, Unit) { return a; };
  const auto ikeepR = [](Int, Unit, int a) { return a; };
  const std::vector<std::pair<const char*, std::function<void(const Units&)>>> ops = {
      {"scanl", [&](const Units& u) { (void)G::scanl<Vec>(keepL, 0, u); }},
      {"scanl'", [&](const Units& u) { (void)G::scanlPrime<Vec>(keepL, 0, u); }},
      {"iscanl", [&](const Units& u) { (void)G::iscanl<Vec>(ikeepL, 0, u); }},
      {"iscanl'", [&](const Units& u) { (void)G::iscanlPrime<Vec>(ikeepL, 0, u); }},
      {"scanr", [&](const Units& u) { (void)G::scanr<Vec>(keepR, 0, u); }},
      {"scanr'", [&](const Units& u) { (void)G::scanrPrime<Vec>(keepR, 0, u); }},
      {"iscanr", [&](const Units& u) { (void)G::iscanr<Vec>(ikeepR, 0, u); }},
      {"iscanr'", [&](const Units& u) { (void)G::iscanrPrime<Vec>(ikeepR, 0, u); }},
  };
  struct Row {
    Int n;
    std::string sum;  // n + 1, wrapped
  };
  const Row rows[] = {
      {-1, "0"},
      {-2, "-1"},
      {std::numeric_limits<Int>::min(), "-9223372036854775807"},
      {std::numeric_limits<Int>::max(), "-9223372036854775808"},
  };
  for (const Row& r : rows)
    for (const auto& [name, run] : ops) {
      SCOPED_TRACE(std::string(name) + " of " + std::to_string(r.n) + " units");
      recording::clearLog();
      const Platform::Error e = chains::raisedBy([&] { run(Units(r.n)); });
      EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: " + r.sum);
      EXPECT_EQ(chains::entriesOf(e.callStack()),
                std::vector<chains::Entry>{chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)});
      EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
    }
  // Lengths 0 and up are not touched by the test: the empty source gives [z].
  EXPECT_EQ(G::scanr<Vec>(keepR, 5, Units(0)).toStd(), std::vector<int>{5});
}

// A long deferred scan is a chain of cells; forcing its last element and
// dropping it run in constant stack.
TEST(GenericScan, LongDeferredScansForceInConstantStack) {
  constexpr int n = 1'000'000;
  std::vector<Lazy<int>> ones(n, Lazy<int>::value(1));
  const auto src = recording::fromStd<Lazy<int>, false>(std::move(ones));
  {
    const auto l = G::scanl(plus, 0, src);
    EXPECT_EQ(G::last(l).get(), n);
  }
  const auto r = G::scanr([](int x, int a) { return x + a; }, 0, src);
  EXPECT_EQ(G::head(r).get(), n);
}

RC_GTEST_PROP(GenericScan, LastOfALeftScanIsTheFoldAndScansAgreeWithTheModel, (const std::vector<int>& xs)) {
  const Vec v = recording::fromStd<int>(xs);
  // Int accumulators: no sum of ints overflows them.
  const auto minus = [](Int a, int x) { return a - x; };
  std::vector<Int> model = {7};
  for (int x : xs) model.push_back(model.back() - x);
  const auto l = G::scanl(minus, Int{7}, v);
  RC_ASSERT(l.toStd() == model);
  RC_ASSERT(G::last(l) == G::foldlPrime(minus, Int{7}, v));
  RC_ASSERT(G::postscanlPrime(minus, Int{7}, v).toStd() == std::vector<Int>(model.begin() + 1, model.end()));
  const auto rminus = [](int x, Int a) { return x - a; };
  const auto r = G::scanr(rminus, Int{7}, v);
  RC_ASSERT(G::head(r) == G::foldrPrime(rminus, Int{7}, v));
  RC_ASSERT(G::length(r) == G::length(v) + 1);
  if (!xs.empty()) {
    const auto small = G::map([](int x) { return x % 1000; }, v);
    const auto minusInt = [](int a, int x) { return a - x; };
    const auto rminusInt = [](int x, int a) { return x - a; };
    RC_ASSERT(G::last(G::scanl1(minusInt, small)) == G::foldl1Prime(minusInt, small));
    RC_ASSERT(G::head(G::scanr1Prime(rminusInt, small)) == G::foldr1Prime(rminusInt, small));
  }
}

}  // namespace generic_scan_test
