// Filters of the generic immutable operations over the recording family:
// results against a model, what is tested and read, how the result is
// allocated, and the context forms' actions.
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_filter_test {

namespace G = Data::Vector::Generic;
using lazies::failureOf;
using lazies::indexReads;
using lazies::ints;
using lazies::lazyOf;
using Platform::Int;
using Platform::Lazy;
using recording::Call;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;

namespace {

// Collects the first argument of each logged basicUnsafeNew call, in log order; callers clear the
// log first, so only the allocations of the call under test appear.
std::vector<Int> newCalls() {
  std::vector<Int> out;
  for (const Call& c : recording::callsOf("basicUnsafeNew")) out.push_back(c.args.at(0));
  return out;
}

// Equal when within 1 of each other (not transitive); counts its calls.
struct Near {
  int v = 0;
  // Shared by every Near comparison, including those inside the operations under test; tests reset
  // it to 0 before counting.
  static inline int calls = 0;
  // Not transitive: 0 == 1 and 1 == 2 hold but 0 == 2 does not, so a result shows which earlier
  // element uniq compared against.
  friend bool operator==(const Near& a, const Near& b) {
    ++calls;
    return std::abs(a.v - b.v) <= 1;
  }
};

// Equal on the key alone; the tag tells equal elements apart.
struct Keyed {
  int key = 0;
  char tag = ' ';
  friend bool operator==(const Keyed& a, const Keyed& b) { return a.key == b.key; }
};

// For example 4 gives 2, -4 gives -2, and 3 or -3 gives nullopt, because their remainder is
// nonzero.
std::optional<int> halfOfEven(int x) { return x % 2 == 0 ? std::optional<int>(x / 2) : std::nullopt; }

}  // namespace

TEST(GenericFilter, EmptySourceAllocatesZeroAndTestsNothing) {
  int calls = 0;
  const auto p = [&calls](int) {
    ++calls;
    return true;
  };
  const auto f = [&calls](int x) {
    ++calls;
    return std::optional<int>(x);
  };
  // Each entry returns its result's length, so one loop can check every form.
  const std::vector<std::pair<const char*, std::function<Int()>>> ops = {
      {"filter", [&] { return G::filter(p, ints({})).length; }},
      {"ifilter", [&] { return G::ifilter([&](Int, int x) { return p(x); }, ints({})).length; }},
      {"uniq", [&] { return G::uniq(ints({})).length; }},
      {"mapMaybe", [&] { return G::mapMaybe(f, ints({})).length; }},
      {"imapMaybe", [&] { return G::imapMaybe([&](Int, int x) { return f(x); }, ints({})).length; }},
      {"takeWhile", [&] { return G::takeWhile(p, ints({})).length; }},
      {"filterM", [&] { return G::filterM<Platform::Id>(p, ints({})).length; }},
      {"mapMaybeM", [&] { return G::mapMaybeM<Platform::Id>(f, ints({})).length; }},
      {"imapMaybeM", [&] { return G::imapMaybeM<Platform::Id>([&](Int, int x) { return f(x); }, ints({})).length; }},
  };
  for (const auto& [name, run] : ops) {
    SCOPED_TRACE(name);
    // Cleared for each op, so exactly one zero-length allocation is expected per form.
    recording::clearLog();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(newCalls(), std::vector<Int>{0});
  }
  // p and f share the counter, so zero means no predicate or function ran in any of the nine
  // forms.
  EXPECT_EQ(calls, 0);
}

// One allocation of the source length; the written prefix is frozen in place.
TEST(GenericFilter, BoundedBuildKeepsTheSpareTail) {
  const Vec v = ints({1, 2, 3, 4, 5, 6});
  // Cleared after building v, so the source's own allocation is not counted.
  recording::clearLog();
  const Vec evens = G::filter([](int x) { return x % 2 == 0; }, v);
  EXPECT_EQ(evens.toStd(), (std::vector<int>{2, 4, 6}));
  // The allocation is the full source length 6, although only three elements are kept.
  EXPECT_EQ(newCalls(), std::vector<Int>{6});
  // Exactly one freeze, recorded with arguments 0 and 3, three being the count written.
  EXPECT_EQ(recording::callsOf("basicUnsafeFreeze"), (std::vector<Call>{{"basicUnsafeFreeze", {0, 3}}}));
  // The store keeps all six slots while the result's length is 3.
  EXPECT_EQ(evens.store->size(), 6u);

  const Vec none = G::filter([](int) { return false; }, v);
  EXPECT_EQ(none.length, 0);
  // Keeping nothing still allocates the full six slots.
  EXPECT_EQ(none.store->size(), 6u);
  const Vec all = G::filter([](int) { return true; }, v);
  EXPECT_EQ(all.toStd(), v.toStd());
  // Keeping everything copies into a new store instead of sharing v's.
  EXPECT_NE(all.store, v.store);
}

TEST(GenericFilter, IndexedFormsPassTheSourcePosition) {
  EXPECT_EQ(G::ifilter([](Int i, int) { return i % 2 == 0; }, ints({10, 11, 12, 13, 14})).toStd(),
            (std::vector<int>{10, 12, 14}));
  // The position, not the count kept so far: keeps elements equal to their position.
  EXPECT_EQ(G::ifilter([](Int i, int x) { return i == x; }, ints({5, 1, 2, 9, 4})).toStd(), (std::vector<int>{1, 2, 4}));
  // The kept positions are 1, 2 and 4, so the payloads are 10, 20 and 40.
  EXPECT_EQ(G::imapMaybe([](Int i, int x) { return i == x ? std::optional<Int>(i * 10) : std::nullopt; },
                         ints({5, 1, 2, 9, 4}))
                .toStd(),
            (std::vector<Int>{10, 20, 40}));
}

TEST(GenericFilter, TakeWhileCopiesThePrefixAndStopsReading) {
  // The last element fails if it is ever evaluated.
  const LVec v = lazyOf({1, 2, 3, "never tested"});
  recording::clearLog();
  const LVec prefix = G::takeWhile([](int x) { return x < 3; }, v);
  // Element 2 (value 3) is read and fails the test; element 3 is never read.
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1, 2}));
  // The allocation is the source length 4, though the prefix has 2 elements.
  EXPECT_EQ(newCalls(), std::vector<Int>{4});
  EXPECT_EQ(G::length(prefix), 2);
  EXPECT_EQ(G::at(prefix, 1).get(), 2);

  const Vec w = ints({1, 2});
  const Vec all = G::takeWhile([](int) { return true; }, w);
  EXPECT_EQ(all.toStd(), w.toStd());
  // Even a whole-array prefix is a copy, not the source store.
  EXPECT_NE(all.store, w.store);
}

TEST(GenericFilter, UniqComparesTheNewElementWithTheLastKept) {
  // Only adjacent runs collapse, so the trailing 1 stays.
  EXPECT_EQ(G::uniq(ints({1, 1, 2, 2, 1})).toStd(), (std::vector<int>{1, 2, 1}));

  // 1 == 0 and 2 == 1 hold, 2 == 0 does not: 1 is dropped, then 2 is
  // compared with 0 and kept.
  Near::calls = 0;
  // Trace: 1 equals 0 and is dropped; 2 against 0 is kept; 2 against 2 is dropped; 3 against 2 is
  // dropped, giving 0 and 2.
  const auto near = G::uniq(recording::fromStd<Near>({{0}, {1}, {2}, {2}, {3}}));
  std::vector<int> kept;
  for (const Near& x : near.toStd()) kept.push_back(x.v);
  EXPECT_EQ(kept, (std::vector<int>{0, 2}));
  // Five elements give four comparisons.
  EXPECT_EQ(Near::calls, 4);  // once per element after the first

  Near::calls = 0;
  EXPECT_EQ(G::uniq(recording::fromStd<Near>({{7}})).length, 1);
  // A single element is kept without any comparison.
  EXPECT_EQ(Near::calls, 0);

  // The first of each run is the one kept.
  const auto runs = G::uniq(recording::fromStd<Keyed>({{1, 'x'}, {1, 'y'}, {2, 'z'}, {2, 'w'}}));
  std::string tags;
  for (const Keyed& k : runs.toStd()) tags += k.tag;
  EXPECT_EQ(tags, "xz");
}

TEST(GenericFilter, MapMaybeStoresPayloadsAsGiven) {
  // A present payload that fails when used does not fail the call.
  const LVec out = G::mapMaybe<LVec>(
      [](int x) { return x == 2 ? std::optional<Lazy<int>>(lazies::failing("payload")) : std::optional(Lazy<int>::value(x)); },
      ints({1, 2, 3}));
  // Length 3: the failing payload is stored without being evaluated.
  EXPECT_EQ(G::length(out), 3);
  EXPECT_EQ(G::at(out, 2).get(), 3);
  // The failure only surfaces when slot 1 is forced.
  EXPECT_EQ(failureOf([&] { (void)G::at(out, 1).get(); }), "payload");

  // The test evaluates the element: a failing one fails the call.
  EXPECT_EQ(failureOf([] { (void)G::mapMaybe(halfOfEven, lazyOf({2, "bad"})); }), "bad");
  // A function that takes its element deferred need not.
  EXPECT_EQ(G::length(G::mapMaybe([](const Lazy<int>&) { return std::optional<int>(); }, lazyOf({"bad"}))), 0);
}

TEST(GenericFilter, ContextFormsRunEveryActionInIndexOrder) {
  std::vector<int> seen;
  const Vec evens = G::filterM<Platform::Id>(
      [&seen](int x) {
        seen.push_back(x);
        return x % 2 == 0;
      },
      ints({4, 1, 6, 3}));
  EXPECT_EQ(evens.toStd(), (std::vector<int>{4, 6}));
  // Rejected elements are seen too, each exactly once, in index order.
  EXPECT_EQ(seen, (std::vector<int>{4, 1, 6, 3}));

  std::vector<Int> positions;
  const auto tagged = G::imapMaybeM<Platform::Id>(
      [&positions](Int i, int x) {
        positions.push_back(i);
        return x > 0 ? std::optional<Int>(i) : std::nullopt;
      },
      ints({-1, 5, -2, 7}));
  EXPECT_EQ(tagged.toStd(), (std::vector<Int>{1, 3}));
  // Every position runs its action, including those whose result is nullopt.
  EXPECT_EQ(positions, (std::vector<Int>{0, 1, 2, 3}));

  // The array is allocated with the source length after the last action.
  recording::clearLog();
  (void)G::mapMaybeM<Platform::Id>(halfOfEven, ints({2, 3, 4}));
  // One allocation of the source length 3, though only 2 and 4 pass.
  EXPECT_EQ(newCalls(), std::vector<Int>{3});
}

TEST(GenericFilter, ContextFormsStopAtTheContextsFailure) {
  // Non-positive values stop the Maybe context; otherwise the result says whether the value is
  // even.
  const auto positive = [](int x) { return x > 0 ? std::optional<bool>(x % 2 == 0) : std::nullopt; };
  const Vec v = ints({2, 3, -1, 4});
  recording::clearLog();
  EXPECT_FALSE(G::filterM<Platform::Maybe>(positive, v).has_value());
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1, 2}));
  // The context fails at index 2 before any allocation, so elements past the failure are never
  // read.
  EXPECT_TRUE(newCalls().empty());
  // With no non-positive values the filter completes with 2 and 4.
  const auto ok = G::filterM<Platform::Maybe>(positive, ints({2, 3, 4}));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->toStd(), (std::vector<int>{2, 4}));

  using E = Platform::EitherC<std::string>;
  const auto r = G::mapMaybeM<E>(
      [](int x) {
        using R = Platform::Either<std::string, std::optional<int>>;
        return x < 0 ? R::left("negative") : R::right(halfOfEven(x));
      },
      ints({4, -3, 8}));
  // -3 is the first Left, so 8 is never mapped.
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(r.fromLeft(), "negative");
}

RC_GTEST_PROP(GenericFilter, FiltersAgreeWithTheModel, (const std::vector<int>& xs)) {
  // Built once and shared by every assertion below.
  const Vec v = recording::fromStd<int, true>(xs);
  std::vector<int> evens, halves, evenAt, prefix, runs;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // The model of filter and mapMaybe together: evens keeps each even value, and halves keeps
    // each value halved.
    if (xs[i] % 2 == 0) evens.push_back(xs[i]), halves.push_back(xs[i] / 2);
    // Positions 0, 3, 6 and so on, the model for the ifilter below.
    if (i % 3 == 0) evenAt.push_back(xs[i]);
    // Keeps a value only when it differs from the last one kept, the model of uniq.
    if (runs.empty() || runs.back() != xs[i]) runs.push_back(xs[i]);
  }
  for (int x : xs) {
    // Stops at the first negative, the model of takeWhile with x >= 0.
    if (x < 0) break;
    prefix.push_back(x);
  }
  const auto even = [](int x) { return x % 2 == 0; };
  RC_ASSERT(G::filter(even, v).toStd() == evens);
  RC_ASSERT(G::filterM<Platform::Id>(even, v).toStd() == evens);
  RC_ASSERT(G::ifilter([](Int i, int) { return i % 3 == 0; }, v).toStd() == evenAt);
  RC_ASSERT(G::mapMaybe(halfOfEven, v).toStd() == halves);
  RC_ASSERT(G::takeWhile([](int x) { return x >= 0; }, v).toStd() == prefix);
  RC_ASSERT(G::uniq(v).toStd() == runs);
}

}  // namespace generic_filter_test
