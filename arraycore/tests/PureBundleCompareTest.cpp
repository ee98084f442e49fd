// Equality and ordering of pure bundles: agreement with the standard
// algorithms on random element lists, the hint check that answers without a
// step, and the ordering operators with max and min.
#include <Data/Vector/Fusion/Bundle.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <Platform/Error.hpp>

#include "Recording.hpp"
#include "Streams.hpp"

namespace pure_bundle_compare_test {

namespace FB = Data::Vector::Fusion::Bundle;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Platform::Id;
using Platform::Int;
using Platform::Ordering;
using Vec = recording::Vec<int>;
using Script = std::vector<std::optional<int>>;

namespace {

// A pure bundle of a script (a present entry yields, an absent one skips)
// with the given hint; every step adds one letter to *log.
auto counted(Script script, SZ::Size hint, std::shared_ptr<std::string> log) {
  return streams::logged(std::move(script), std::move(log), 's', std::move(hint));
}

// xs with a skip before each element where `skips` says so, and maybe one at
// the end.
Script withSkips(const std::vector<int>& xs, const std::vector<bool>& skips) {
  Script out;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i < skips.size() && skips[i]) out.push_back(std::nullopt);
    out.push_back(xs[i]);
  }
  if (skips.size() > xs.size() && skips[xs.size()]) out.push_back(std::nullopt);
  return out;
}

// A truthful hint for n elements: Exact n, Max of n or more, or Unknown.
SZ::Size hintFor(Int n, int kind, Int slack) {
  if (kind == 0) return SZ::Exact(n);
  if (kind == 1) return SZ::Max(n + slack);
  return SZ::Unknown();
}

// Whether two hints prove different lengths, as the check before the walk
// reads them.
bool hintsDiffer(const SZ::Size& a, const SZ::Size& b) {
  if (a.isUnknown() || b.isUnknown()) return false;
  const Int m = a.bound().get(), n = b.bound().get();
  if (a.isExact() && b.isExact()) return m != n;
  if (a.isExact() && b.isMax()) return m > n;
  if (a.isMax() && b.isExact()) return m < n;
  return false;
}

Ordering lexicographic(const std::vector<int>& xs, const std::vector<int>& ys) {
  if (std::ranges::lexicographical_compare(xs, ys)) return Ordering::LT;
  if (std::ranges::lexicographical_compare(ys, xs)) return Ordering::GT;
  return Ordering::EQ;
}

struct Side {
  std::vector<int> xs;
  Script script;
  SZ::Size hint;
};

// A random element list over a small alphabet (so that equal lists and
// common prefixes are frequent), with random skips and a random truthful hint.
rc::Gen<Side> genSide(std::vector<int> base) {
  return rc::gen::exec([base] {
    const int how = *rc::gen::inRange(0, 3);
    std::vector<int> xs = base;
    if (how == 1) xs.resize(*rc::gen::inRange<std::size_t>(0, base.size() + 1));
    if (how == 2) xs = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 3));
    const auto skips = *rc::gen::container<std::vector<bool>>(rc::gen::arbitrary<bool>());
    const int kind = *rc::gen::inRange(0, 3);
    const Int slack = *rc::gen::inRange<Int>(0, 3);
    return Side{xs, withSkips(xs, skips), hintFor(static_cast<Int>(xs.size()), kind, slack)};
  });
}

}  // namespace

RC_GTEST_PROP(PureBundleCompareLaws, AgreeWithTheStandardAlgorithms, ()) {
  const auto base = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 3));
  const Side a = *genSide(base);
  const Side b = *genSide(base);
  auto log = std::make_shared<std::string>();
  const auto x = counted(a.script, a.hint, log);
  const auto y = counted(b.script, b.hint, log);
  const bool same = std::ranges::equal(a.xs, b.xs);
  const Ordering order = lexicographic(a.xs, b.xs);

  int calls = 0;
  RC_ASSERT(FB::eqBy([&calls](int p, int q) { return ++calls, p == q; }, x, y) == same);
  if (hintsDiffer(a.hint, b.hint)) RC_ASSERT(log->empty() && calls == 0);
  RC_ASSERT(FB::eq(x, y) == same);
  RC_ASSERT((x == y) == same);
  RC_ASSERT((x != y) == !same);

  RC_ASSERT(FB::cmp(x, y) == order);
  RC_ASSERT(FB::cmpBy([](int p, int q) { return p <=> q; }, x, y) == order);
  RC_ASSERT((x < y) == (order == Ordering::LT));
  RC_ASSERT((x <= y) == (order != Ordering::GT));
  RC_ASSERT((x > y) == (order == Ordering::GT));
  RC_ASSERT((x >= y) == (order != Ordering::LT));
}

TEST(PureBundleCompare, HintsThatProveADifferenceAnswerWithoutAStep) {
  struct Case {
    SZ::Size a, b;
    bool walked;
  };
  const std::vector<Case> cases = {
      {SZ::Exact(Int{3}), SZ::Exact(Int{4}), false}, {SZ::Exact(Int{5}), SZ::Max(Int{4}), false},
      {SZ::Max(Int{4}), SZ::Exact(Int{5}), false},   {SZ::Max(Int{9}), SZ::Exact(Int{5}), true},
      {SZ::Max(Int{2}), SZ::Max(Int{9}), true},      {SZ::Exact(Int{2}), SZ::Unknown(), true},
      {SZ::Unknown(), SZ::Exact(Int{7}), true},
  };
  // The scripts do not match the hints: an answer from the hints alone shows.
  for (const Case& c : cases) {
    auto log = std::make_shared<std::string>();
    const auto x = counted({1, 2}, c.a, log);
    const auto y = counted({1, 2}, c.b, log);
    int calls = 0;
    const bool byE = FB::eqBy([&calls](int p, int q) { return ++calls, p == q; }, x, y);
    EXPECT_EQ(byE, c.walked) << SZ::show(c.a) << " " << SZ::show(c.b);
    EXPECT_EQ(calls, c.walked ? 2 : 0);
    EXPECT_EQ(log->size(), c.walked ? 6u : 0u) << "three steps of each bundle when walked";
    log->clear();
    EXPECT_EQ(x == y, c.walked);
    EXPECT_EQ(x != y, !c.walked);
    EXPECT_EQ(log->size(), c.walked ? 12u : 0u);
  }
}

TEST(PureBundleCompare, TheComparisonTakesTheFirstBundlesElementFirst) {
  auto lessThan = [](int p, int q) { return p < q; };
  EXPECT_TRUE(FB::eqBy(lessThan, streams::bundleOf<Vec>({1, 2}, SZ::Unknown()), streams::bundleOf<Vec>({2, 3}, SZ::Unknown())));
  EXPECT_FALSE(FB::eqBy(lessThan, streams::bundleOf<Vec>({2, 3}, SZ::Unknown()), streams::bundleOf<Vec>({1, 2}, SZ::Unknown())));
  EXPECT_TRUE(FB::liftEq(lessThan, streams::bundleOf<Vec>({1}, SZ::Unknown()), streams::bundleOf<Vec>({2}, SZ::Unknown())));
  auto backwards = [](int p, int q) { return q <=> p; };
  EXPECT_EQ(FB::liftCompare(backwards, streams::bundleOf<Vec>({1}, SZ::Unknown()), streams::bundleOf<Vec>({2}, SZ::Unknown())),
            Ordering::GT);
}

TEST(PureBundleCompare, OrderingWalksPastTheEndOfTheFirstAndNeverReadsAHint) {
  auto log = std::make_shared<std::string>();
  auto failing = [](Script s, std::shared_ptr<std::string> steps, char label) {
    auto st = streams::scripted<Id, int>(std::move(s), [steps, label](std::size_t) { *steps += label; });
    return FB::Monadic::fromStream<Vec>(st, []() -> SZ::Size { Platform::raise("hint read", Platform::CallStack()); });
  };
  // After x ends, y is stepped over its skip up to its next element.
  const auto x = failing({1}, log, 'x');
  const auto y = failing({1, std::nullopt, 2}, log, 'y');
  EXPECT_EQ(FB::cmp(x, y), Ordering::LT);
  EXPECT_EQ(*log, "xyxyy");
  EXPECT_TRUE(x < y);
  EXPECT_THROW((void)(x == y), Platform::Error) << "equality reads the hints";
}

TEST(PureBundleCompare, MaxAndMinGiveAnArgumentItself) {
  auto log = std::make_shared<std::string>();
  const auto p = counted({1, 2}, SZ::Exact(Int{2}), log);
  const auto q = counted({1, 2}, SZ::Exact(Int{2}), log);
  const auto r = counted({1, 3}, SZ::Exact(Int{2}), log);
  EXPECT_EQ(&FB::max(p, q), &q) << "of equal bundles, max is the second";
  EXPECT_EQ(&FB::min(p, q), &p) << "and min the first";
  EXPECT_EQ(&FB::max(p, r), &r);
  EXPECT_EQ(&FB::max(r, p), &r);
  EXPECT_EQ(&FB::min(r, p), &p);
}

TEST(PureBundleCompare, FloatingPointElementsCompareAsTheirOrderingSays) {
  using DVec = recording::Vec<double>;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto of = [](std::vector<double> xs) { return streams::bundleOf<DVec, double>(xs, SZ::Unknown()); };
  EXPECT_EQ(FB::cmp(of({nan}), of({1.0})), Ordering::GT);
  EXPECT_EQ(FB::cmp(of({1.0}), of({nan})), Ordering::GT) << "NaN is neither less nor equal, on either side";
  EXPECT_FALSE(of({nan}) == of({nan}));
  EXPECT_EQ(FB::cmp(of({-0.0, 1.0}), of({0.0, 2.0})), Ordering::LT) << "-0.0 and 0.0 are equal";
}

}  // namespace pure_bundle_compare_test
