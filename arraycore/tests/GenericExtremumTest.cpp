// Extremum folds of the generic immutable operations over the recording
// family: the empty-array error, ties, argument order, and what each form
// evaluates.
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_extremum_test {

namespace G = Data::Vector::Generic;
using lazies::failureOf;
using lazies::ints;
using lazies::lazyOf;
using Platform::Int;
using Platform::Lazy;
using Platform::Ordering;
using Vec = recording::Vec<int>;

namespace {

// Ordered by the key alone; the tag tells equal elements apart. The full set
// of comparisons is declared so the element's order is found whichever one an
// operation asks for (unused ones are fine).
struct Keyed {
  int key = 0;
  char tag = ' ';
  [[maybe_unused]] friend bool operator==(const Keyed& a, const Keyed& b) { return a.key == b.key; }
  [[maybe_unused]] friend bool operator<(const Keyed& a, const Keyed& b) { return a.key < b.key; }
  friend bool operator<=(const Keyed& a, const Keyed& b) { return a.key <= b.key; }
};

const auto byKey = [](const Keyed& a, const Keyed& b) { return a.key <=> b.key; };

}  // namespace

TEST(GenericExtremum, EmptyArrayRaisesTheFoldl1MPrimeForm) {
  const Vec none = ints({});
  const auto cmp = [](int a, int b) { return a <=> b; };
  const auto key = [](int x) { return x; };
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"maximum", [&] { (void)G::maximum(none); }},       {"minimum", [&] { (void)G::minimum(none); }},
      {"maximumBy", [&] { (void)G::maximumBy(cmp, none); }}, {"minimumBy", [&] { (void)G::minimumBy(cmp, none); }},
      {"maximumOn", [&] { (void)G::maximumOn(key, none); }}, {"minimumOn", [&] { (void)G::minimumOn(key, none); }},
      {"maxIndex", [&] { (void)G::maxIndex(none); }},     {"minIndex", [&] { (void)G::minIndex(none); }},
      {"maxIndexBy", [&] { (void)G::maxIndexBy(cmp, none); }}, {"minIndexBy", [&] { (void)G::minIndexBy(cmp, none); }},
  };
  for (const auto& [name, run] : ops) {
    SCOPED_TRACE(name);
    const Platform::Error e = chains::raisedBy(run);
    EXPECT_EQ(e.message(), "Data.Stream.Monadic: empty stream");
    EXPECT_EQ(chains::entriesOf(e.callStack()), chains::emptyFoldChain(995, "foldl1M'", 597, 14, 24));
  }
}

TEST(GenericExtremum, OneElementComparesNothing) {
  int calls = 0;
  const auto cmp = [&calls](int, int) {
    ++calls;
    return Ordering::EQ;
  };
  const auto key = [&calls](int x) {
    ++calls;
    return x;
  };
  const auto bad = lazyOf({"x0"});
  EXPECT_EQ(G::maxIndex(bad), 0);
  EXPECT_EQ(G::minIndex(bad), 0);
  EXPECT_EQ(G::maxIndexBy(cmp, bad), 0);
  EXPECT_EQ(G::minIndexBy(cmp, bad), 0);
  EXPECT_EQ(failureOf([&] { (void)G::maximumOn(key, bad).get(); }), "x0");  // returned as stored
  EXPECT_EQ(failureOf([&] { (void)G::maximumBy(cmp, bad); }), "x0");       // evaluated
  EXPECT_EQ(failureOf([&] { (void)G::maximum(bad); }), "x0");
  EXPECT_EQ(G::maximum(ints({9})), 9);
  EXPECT_EQ(calls, 0);
}

// Of equal extremes the selecting forms keep the first.
TEST(GenericExtremum, SelectingFormsKeepTheFirstOfEqualCandidates) {
  EXPECT_EQ(G::maxIndex(ints({3, 5, 5})), 1);
  EXPECT_EQ(G::maxIndexBy([](int a, int b) { return a <=> b; }, ints({3, 5, 5})), 1);
  EXPECT_EQ(G::minIndex(ints({5, 3, 3})), 1);
  const auto ks = recording::fromStd<Keyed>({{1, 'a'}, {3, 'b'}, {3, 'c'}, {0, 'd'}, {0, 'e'}});
  EXPECT_EQ(G::maximumBy(byKey, ks).tag, 'b');
  EXPECT_EQ(G::minimumBy(byKey, ks).tag, 'd');
  EXPECT_EQ(G::maximumOn([](const Keyed& k) { return k.key; }, ks).tag, 'b');
  EXPECT_EQ(G::minimumOn([](const Keyed& k) { return k.key; }, ks).tag, 'd');
  const auto allEqual = [](int, int) { return Ordering::EQ; };
  EXPECT_EQ(G::maxIndexBy(allEqual, ints({4, 9, 1})), 0);
  EXPECT_EQ(G::minIndexBy(allEqual, ints({4, 9, 1})), 0);
  EXPECT_EQ(G::maximumBy(allEqual, ints({4, 9, 1})), 4);
}

// maximum and minimum fold the ordering's max and min, which decide ties
// (max keeps the second of equal values, min the first) and NaNs.
TEST(GenericExtremum, MaximumAndMinimumFoldTheOrderingsMaxAndMin) {
  const auto ks = recording::fromStd<Keyed>({{2, 'a'}, {2, 'b'}, {1, 'c'}, {2, 'd'}});
  EXPECT_EQ(G::maximum(ks).tag, 'd');
  const auto low = recording::fromStd<Keyed>({{1, 'a'}, {2, 'b'}, {1, 'c'}});
  EXPECT_EQ(G::minimum(low).tag, 'a');

  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    std::vector<double> xs;
    bool maxIsNaN, minIsNaN;
    Int maxIndex, minIndex;
  };
  // max x y = y when x <= y; compare x y is GT when neither x < y nor x == y.
  const std::vector<Case> cases = {
      {{nan, 1.0}, true, false, 0, 1},
      {{1.0, nan}, false, true, 0, 1},
      {{1.0, nan, 2.0}, false, false, 2, 2},
  };
  for (const Case& c : cases) {
    const auto v = recording::fromStd<double>(c.xs);
    EXPECT_EQ(std::isnan(G::maximum(v)), c.maxIsNaN);
    EXPECT_EQ(std::isnan(G::minimum(v)), c.minIsNaN);
    EXPECT_EQ(G::maxIndex(v), c.maxIndex);
    EXPECT_EQ(G::minIndex(v), c.minIndex);
  }
}

// cmp is called as cmp best x; a comparison that is not antisymmetric shows it.
TEST(GenericExtremum, TheComparisonGetsTheBestFirst) {
  std::vector<std::pair<int, int>> calls;
  const auto secondWins = [&calls](int best, int x) {
    calls.emplace_back(best, x);
    return Ordering::LT;  // always "best < x"
  };
  EXPECT_EQ(G::maxIndexBy(secondWins, ints({5, 6, 7})), 2);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{5, 6}, {6, 7}}));
  EXPECT_EQ(G::minIndexBy(secondWins, ints({5, 6, 7})), 0);
}

TEST(GenericExtremum, WhatEachFormEvaluates) {
  const auto ignore = [](const Lazy<int>&, const Lazy<int>&) { return Ordering::LT; };
  // maximumBy evaluates element 0 first; maxIndexBy hands elements over as read.
  EXPECT_EQ(failureOf([&] { (void)G::maximumBy(ignore, lazyOf({"x0", 1})); }), "x0");
  EXPECT_EQ(G::maxIndexBy(ignore, lazyOf({"x0", "x1"})), 1);
  // ... and evaluates each chosen best at once.
  EXPECT_EQ(failureOf([&] { (void)G::maximumBy(ignore, lazyOf({0, "x1", 2})); }), "x1");
  // maximumOn leaves the elements to its key function.
  int keys = 0;
  const auto lengthKey = [&keys](const Lazy<int>&) { return ++keys; };
  const Lazy<int> best = G::maximumOn(lengthKey, lazyOf({"x0", "x1", "x2"}));
  EXPECT_EQ(keys, 3);  // once per element, the best's key kept
  EXPECT_EQ(failureOf([&] { (void)best.get(); }), "x2");
}

RC_GTEST_PROP(GenericExtremum, PositionsAndValuesAgreeWithTheModel, (const std::vector<int>& xs)) {
  RC_PRE(!xs.empty());
  const Vec v = recording::fromStd<int>(xs);
  const auto mx = std::max_element(xs.begin(), xs.end());  // first of equal greatest
  const auto mn = std::min_element(xs.begin(), xs.end());  // first of equal least
  RC_ASSERT(G::maximum(v) == *mx);
  RC_ASSERT(G::minimum(v) == *mn);
  RC_ASSERT(G::maxIndex(v) == mx - xs.begin());
  RC_ASSERT(G::minIndex(v) == mn - xs.begin());
  const auto mod = [](int x) { return ((x % 5) + 5) % 5; };
  const auto modLess = [&](int a, int b) { return mod(a) < mod(b); };
  const auto mxm = std::max_element(xs.begin(), xs.end(), modLess);
  const auto mnm = std::min_element(xs.begin(), xs.end(), modLess);
  const auto byMod = [&](int a, int b) { return mod(a) <=> mod(b); };
  RC_ASSERT(G::maxIndexBy(byMod, v) == mxm - xs.begin());
  RC_ASSERT(G::minIndexBy(byMod, v) == mnm - xs.begin());
  RC_ASSERT(G::maximumOn(mod, v) == *mxm);
  RC_ASSERT(G::minimumBy(byMod, v) == *mnm);
}

// Arrays of machine numbers long enough for the blocked path, against the
// element-by-element folds written out here: maximum folds max acc x (acc <=
// x ? x : acc), minimum min acc x (acc <= x ? acc : x), maxIndex replaces on
// LT and minIndex on GT of compare best x. Values are compared bit for bit,
// so the choice between -0 and +0 and which NaN is returned both show.
template <class T>
void expectExtremaAsTheFolds(const std::vector<T>& xs) {
  const auto bits = [](T x) {
    std::array<unsigned char, sizeof(T)> b{};
    std::memcpy(b.data(), &x, sizeof(T));
    return b;
  };
  T mx = xs[0], mn = xs[0];
  T bestMax = xs[0], bestMin = xs[0];
  Int atMax = 0, atMin = 0;
  for (std::size_t i = 1; i < xs.size(); ++i) {
    const T x = xs[i];
    mx = mx <= x ? x : mx;
    mn = mn <= x ? mn : x;
    if (bestMax < x) {
      bestMax = x;
      atMax = static_cast<Int>(i);
    }
    if (!(bestMin < x) && !(bestMin == x)) {
      bestMin = x;
      atMin = static_cast<Int>(i);
    }
  }
  const auto v = recording::fromStd<T, false>(xs);
  RC_ASSERT(bits(G::maximum(v)) == bits(mx));
  RC_ASSERT(bits(G::minimum(v)) == bits(mn));
  RC_ASSERT(G::maxIndex(v) == atMax);
  RC_ASSERT(G::minIndex(v) == atMin);
}

RC_GTEST_PROP(GenericExtremum, MachineNumbersFoldAsElementByElement, ()) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Mostly ordinary values; now and then a signed zero, an infinity or a NaN.
  const auto element = rc::gen::weightedOneOf<double>({
      {40, rc::gen::map(rc::gen::inRange(-40, 40), [](int k) { return k * 0.5; })},
      {3, rc::gen::element(0.0, -0.0)},
      {1, rc::gen::element(inf, -inf, nan)},
  });
  expectExtremaAsTheFolds(*rc::gen::nonEmpty(rc::gen::container<std::vector<double>>(element)));
  expectExtremaAsTheFolds(*rc::gen::nonEmpty(rc::gen::container<std::vector<float>>(
      rc::gen::map(element, [](double x) { return static_cast<float>(x); }))));
  expectExtremaAsTheFolds(*rc::gen::resize(200, rc::gen::nonEmpty(rc::gen::arbitrary<std::vector<std::int8_t>>())));
  expectExtremaAsTheFolds(*rc::gen::nonEmpty(rc::gen::arbitrary<std::vector<std::uint64_t>>()));
}

}  // namespace generic_extremum_test
