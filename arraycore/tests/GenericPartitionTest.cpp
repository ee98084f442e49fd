// Partitions and splits of the generic immutable operations over the
// recording family: element order in each part, how the parts lie in
// storage, where the splits stop testing, and the lazy list of runs.
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_partition_test {

namespace G = Data::Vector::Generic;
namespace B = Data::Vector::Fusion::Bundle::Monadic;
using lazies::failureOf;
using lazies::indexReads;
using lazies::ints;
using lazies::lazyOf;
using Platform::Either;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;

namespace {

// Holds for negative inputs too, since -3 % 2 is -1, which is still nonzero.
const auto odd = [](int x) { return x % 2 != 0; };
const auto even = [](int x) { return x % 2 == 0; };

// Walks the whole list and copies each run, so every lazily found run is forced; the read counts
// in the lazy-run tests depend on this.
std::vector<std::vector<int>> runs(const Platform::List<Vec>& groups) {
  std::vector<std::vector<int>> out;
  for (const Vec& g : groups) out.push_back(g.toStd());
  return out;
}

// Collects the first argument of each basicUnsafeGrow call in log order, which is the increment
// asked for, not the new capacity; call clearLog first, or earlier growths are counted too.
std::vector<Int> growths() {
  std::vector<Int> out;
  for (const recording::Call& c : recording::callsOf("basicUnsafeGrow")) out.push_back(c.args.at(0));
  return out;
}

}  // namespace

TEST(GenericPartition, StableAndUnstableOrders) {
  const auto [yes, no] = G::partition(odd, ints({1, 2, 3, 4, 5}));
  EXPECT_EQ(yes.toStd(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(no.toStd(), (std::vector<int>{2, 4}));
  // The unstable form keeps accepted elements in order but gives rejected ones in reverse order of
  // arrival: 2 then 4 come out as 4, 2.
  const auto [uyes, uno] = G::unstablePartition(odd, ints({1, 2, 3, 4, 5}));
  EXPECT_EQ(uyes.toStd(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(uno.toStd(), (std::vector<int>{4, 2}));
  const auto [evens, odds] = G::unstablePartition(even, ints({1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(evens.toStd(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(odds.toStd(), (std::vector<int>{5, 3, 1}));
}

// Both parts are slices of one fresh storage of the source length.
TEST(GenericPartition, BothPartsShareOneStorage) {
  const Vec v = ints({1, 2, 3});
  recording::clearLog();
  // A single basicUnsafeNew of length 3 holds both parts, so the accepted and rejected parts
  // together must fill exactly the source length.
  const auto [yes, no] = G::partition(odd, v);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<recording::Call>{{"basicUnsafeNew", {3}}}));
  EXPECT_EQ(yes.store, no.store);
  EXPECT_NE(yes.store, v.store);

  // When every element is accepted, the empty second part is a slice at offset 3, the end of the
  // shared storage; when none is, the empty first part sits at offset 0.
  const auto [all, none] = G::partition([](int) { return true; }, v);
  EXPECT_EQ(all.toStd(), v.toStd());
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.offset, 3);
  const auto [none2, all2] = G::partition([](int) { return false; }, v);
  EXPECT_EQ(none2.length, 0);
  EXPECT_EQ(none2.offset, 0);
  EXPECT_EQ(all2.toStd(), v.toStd());

  int calls = 0;
  // Always returns true, but counts each call, so the final check proves that an empty source
  // never reaches the predicate.
  const auto counted = [&calls](int) { return ++calls > 0; };
  recording::clearLog();
  const auto [e1, e2] = G::partition(counted, ints({}));
  EXPECT_EQ(e1.length + e2.length, 0);
  const auto [w1, w2] = G::partitionWith([&](int x) { return counted(x) ? Either<int, int>::left(x) : Either<int, int>::right(x); },
                                         ints({}));
  EXPECT_EQ(w1.length + w2.length, 0);
  EXPECT_EQ(calls, 0);
}

// The first part is frozen before the second, in every form.
TEST(GenericPartition, TheFirstPartIsFrozenFirst) {
  using Args = std::vector<std::vector<Int>>;
  const Vec v = ints({1, 2, 3, 4, 5});
  const auto known = G::stream(v);
  // Replaces the known size with Size's default, which these tests use as the unknown size, so the
  // result must grow instead of being allocated once.
  const auto unknown = B::sized(G::stream(v), Data::Vector::Fusion::Bundle::Size::Size());
  const auto choose = [](int x) { return odd(x) ? Either<int, int>::left(x) : Either<int, int>::right(x); };
  struct Case {
    const char* name;
    std::function<void()> run;
    // A second part at offset 3 lies in the first part's storage; one at offset 0 has storage of
    // its own, as with an unknown size and with partitionWith.
    Args freezes;  // (offset, length) of each part frozen
  };
  const std::vector<Case> cases = {
      {"partition", [&] { (void)G::partition(odd, v); }, {{0, 3}, {3, 2}}},
      {"unstablePartition", [&] { (void)G::unstablePartition(odd, v); }, {{0, 3}, {3, 2}}},
      {"partition_stream", [&] { (void)G::partition_stream(odd, known); }, {{0, 3}, {3, 2}}},
      {"unstablePartition_stream", [&] { (void)G::unstablePartition_stream(odd, known); }, {{0, 3}, {3, 2}}},
      {"partition_stream, unknown size", [&] { (void)G::partition_stream(odd, unknown); }, {{0, 3}, {0, 2}}},
      {"unstablePartition_stream, unknown size", [&] { (void)G::unstablePartition_stream(odd, unknown); },
       {{0, 3}, {0, 2}}},
      {"partitionWith", [&] { (void)G::partitionWith(choose, v); }, {{0, 3}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recording::clearLog();
    c.run();
    // argsOf keeps call order, so this checks which part is frozen first as well as each slice.
    EXPECT_EQ(recording::argsOf("basicUnsafeFreeze"), c.freezes);
  }
}

TEST(GenericPartition, PartitionWithGivesTwoStoragesOfTheSourceLength) {
  const auto split = [](int x) {
    using E = Either<std::string, double>;
    // Lefts and rights may have different element types; 4 and 6 become 2.0 and 3.0.
    return x < 0 ? E::left(std::to_string(x)) : E::right(x * 0.5);
  };
  const auto [neg, halves] = G::partitionWith(split, ints({-1, 4, -3, 6}));
  EXPECT_EQ(neg.toStd(), (std::vector<std::string>{"-1", "-3"}));
  EXPECT_EQ(halves.toStd(), (std::vector<double>{2.0, 3.0}));
  const auto [lefts, rights] = G::partitionWith([](int x) { return Either<int, int>::left(x); }, ints({7, 8}));
  EXPECT_EQ(lefts.toStd(), (std::vector<int>{7, 8}));
  EXPECT_EQ(rights.length, 0);
  // The rights storage is sized to the whole source (2) even though nothing was written to it.
  EXPECT_EQ(rights.store->size(), 2u);
}

// With an unknown size each part grows on its own, 0, 1, 2, 4, ..., and both
// keep the stream order.
TEST(GenericPartition, StreamsOfUnknownSizeGrowTwoParts) {
  const auto b = B::sized(G::stream(ints({1, 2, 3, 4, 5})), Data::Vector::Fusion::Bundle::Size::Size());
  for (bool stable : {true, false}) {
    recording::clearLog();
    const auto [yes, no] = stable ? G::partition_stream(odd, b) : G::unstablePartition_stream(odd, b);
    EXPECT_EQ(yes.toStd(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(no.toStd(), (std::vector<int>{2, 4}));
    EXPECT_EQ(yes.store->size(), 4u);
    EXPECT_EQ(no.store->size(), 2u);
    // Trace: 1 grows yes 0→1, 2 grows no 0→1, 3 grows yes 1→2, 4 grows no 1→2, 5 grows yes 2→4;
    // this leaves capacities 4 and 2.
    EXPECT_EQ(growths(), (std::vector<Int>{1, 1, 1, 1, 2}));  // in order of arrival
  }
}

TEST(GenericPartition, InPlacePartitionOfARecipe) {
  const Vec v = ints({1, 2, 3, 4, 5});
  // Works in place on the clone, so the order differs from partition, v stays unchanged, and both
  // parts are slices of the clone's one storage.
  const auto [yes, no] = G::unstablePartition_new(odd, G::clone(v));
  EXPECT_EQ(yes.toStd(), (std::vector<int>{1, 5, 3}));
  EXPECT_EQ(no.toStd(), (std::vector<int>{4, 2}));
  EXPECT_EQ(yes.store, no.store);
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(GenericPartition, BreakAndSpanAreSlicesOfTheSource) {
  const Vec v = ints({1, 2, 3, 1});
  // break_ with p splits where span with the negation of p does, at index 2 here, and the right
  // part stays in v's storage.
  const auto [l, r] = G::break_([](int x) { return x > 2; }, v);
  EXPECT_EQ(l.toStd(), (std::vector<int>{1, 2}));
  EXPECT_EQ(r.toStd(), (std::vector<int>{3, 1}));
  EXPECT_EQ(r.store, v.store);
  const auto [sl, sr] = G::span([](int x) { return x < 3; }, v);
  EXPECT_EQ(sl.toStd(), l.toStd());
  EXPECT_EQ(sr.toStd(), r.toStd());

  // A split at the first element: both parts slices of v.
  const auto [none, whole] = G::break_([](int) { return true; }, v);
  EXPECT_EQ(none.length, 0);
  EXPECT_EQ(none.store, v.store);
  EXPECT_EQ(whole.toStd(), v.toStd());
  // No split point: v itself and a fresh empty array.
  const auto [all, rest] = G::span([](int) { return true; }, v);
  EXPECT_EQ(all.store, v.store);
  EXPECT_EQ(all.length, 4);
  EXPECT_EQ(rest.length, 0);
  EXPECT_NE(rest.store, v.store);
  const auto [e1, e2] = G::break_([](int) { return true; }, ints({}));
  EXPECT_EQ(e1.length + e2.length, 0);

  // Nothing after the split point is tested.
  const auto lv = lazyOf({1, 5, "never tested"});
  recording::clearLog();
  const auto [front, back] = G::break_([](int x) { return x > 2; }, lv);
  EXPECT_EQ(G::length(front), 1);
  EXPECT_EQ(G::length(back), 2);
  // Index 0 (1, not > 2) and index 1 (5, the split) are read; index 2 never is.
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1}));
}

// A unit array takes any length, negative included. One of length -1 or
// below has no element to test: break_ and span give it whole beside a fresh
// empty array, and groupBy gives it as its one run.
TEST(GenericPartition, SplitsOfANegativeLengthTestNothing) {
  using Units = Data::Vector::Unboxed::Vector<Platform::Unit>;
  int tests = 0;
  // Counts calls and always returns true; the final tests == 0 check proves that no negative
  // length reaches p or eq.
  const auto p = [&tests](Platform::Unit) { return ++tests > 0; };
  const auto eq = [&tests](Platform::Unit, Platform::Unit) { return ++tests > 0; };
  // Includes the smallest Int, so no length arithmetic here may overflow.
  for (const Int n : {Int{-1}, Int{-7}, std::numeric_limits<Int>::min()}) {
    SCOPED_TRACE(n);
    const Units v(n);
    const auto [bl, br] = G::break_(p, v);
    EXPECT_EQ(G::length(bl), n);
    EXPECT_EQ(G::length(br), 0);
    const auto [sl, sr] = G::span(p, v);
    EXPECT_EQ(G::length(sl), n);
    EXPECT_EQ(G::length(sr), 0);
    const auto groups = G::groupBy(eq, v);
    EXPECT_EQ(G::length(groups.head()), n);
    EXPECT_TRUE(groups.tail().null());
  }
  EXPECT_EQ(tests, 0);
}

TEST(GenericPartition, GroupsCompareWithTheirFirstElement) {
  // Each candidate is compared with the run's first element, not its neighbour: 3 - 1 is 2, so 3
  // starts a new run even though 3 - 2 is 1.
  EXPECT_EQ(runs(G::groupBy([](int x, int y) { return y - x <= 1; }, ints({1, 2, 3, 4}))),
            (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
  // 1 is not below 1, so the fourth element opens the second run.
  EXPECT_EQ(runs(G::groupBy([](int x, int y) { return x < y; }, ints({1, 2, 3, 1, 2}))),
            (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2}}));
  EXPECT_EQ(runs(G::group(ints({1, 1, 2, 3, 3, 3}))), (std::vector<std::vector<int>>{{1, 1}, {2}, {3, 3, 3}}));
  EXPECT_TRUE(G::group(ints({})).null());

  int calls = 0;
  const auto counted = [&calls](int, int) { return ++calls > 0; };
  const Vec one = ints({9});
  // One element needs no comparison, and its single run is the source's own storage.
  const auto single = G::groupBy(counted, one);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(single.head().store, one.store);
  EXPECT_TRUE(single.tail().null());
  // All equivalent to the first: the one group is v itself.
  const Vec v = ints({4, 4, 4});
  // A run covering all of v keeps v's storage, offset and length instead of copying.
  const Vec g = G::group(v).head();
  EXPECT_EQ(g.store, v.store);
  EXPECT_EQ(g.offset, v.offset);
  EXPECT_EQ(g.length, 3);
}

// A run reads its first element only when the relation first needs it, then
// each candidate up to the first that leaves the run: a run of one element
// at the end reads nothing.
TEST(GenericPartition, RunsReadTheirFirstElementOnlyForAComparison) {
  struct Case {
    std::vector<int> xs;
    std::vector<std::vector<int>> groups;
    // For {1, 2, 2}: reads 0 and 1 (fails), then the new run reads 1 again as its first and then
    // 2, which makes 4; a trailing one-element run such as {2} in {1, 1, 2} adds no read.
    std::size_t reads;  // walking the whole list
  };
  const std::vector<Case> cases = {
      {{}, {}, 0},
      {{9}, {{9}}, 0},
      {{1, 2}, {{1}, {2}}, 2},
      {{1, 1, 2}, {{1, 1}, {2}}, 3},
      {{1, 2, 2}, {{1}, {2, 2}}, 4},
  };
  for (const Case& c : cases) {
    const Vec v = ints(c.xs);
    recording::clearLog();
    EXPECT_EQ(runs(G::group(v)), c.groups);
    EXPECT_EQ(indexReads().size(), c.reads) << ::testing::PrintToString(c.xs);
  }
}

// Each run is found when the list is walked to it: a comparison that fails in
// the second run fails only there.
TEST(GenericPartition, RunsAreFoundOnDemand) {
  const auto groups = G::groupBy(
      [](int x, int y) {
        // Throws only when a comparison uses 5 as the run's first element, which happens only
        // while the second run is being found.
        if (x == 5) throw std::runtime_error("second run");
        return x == y;
      },
      ints({1, 1, 5, 5}));
  EXPECT_EQ(groups.head().toStd(), (std::vector<int>{1, 1}));
  // The first run already came out whole, so the failure proves the second run is computed only
  // when the tail is taken.
  EXPECT_EQ(failureOf([&] { (void)groups.tail().head(); }), "second run");
}

RC_GTEST_PROP(GenericPartition, PartsAgreeWithTheModel, (const std::vector<int>& xs)) {
  const Vec v = recording::fromStd<int>(xs);
  std::vector<int> yes, no;
  // The model keeps source order in both parts; the unstable form is then checked against the
  // rejected list reversed.
  for (int x : xs) (even(x) ? yes : no).push_back(x);
  const auto [a, b] = G::partition(even, v);
  RC_ASSERT(a.toStd() == yes);
  RC_ASSERT(b.toStd() == no);
  const auto [ua, ub] = G::unstablePartition(even, v);
  RC_ASSERT(ua.toStd() == yes);
  RC_ASSERT(ub.toStd() == std::vector<int>(no.rbegin(), no.rend()));
  const auto [wa, wb] = G::partitionWith(
      [](int x) { return even(x) ? Either<int, long>::left(x) : Either<int, long>::right(x); }, v);
  RC_ASSERT(wa.toStd() == yes);
  // The rights are converted to long by the Either, so the model is widened the same way.
  RC_ASSERT(wb.toStd() == std::vector<long>(no.begin(), no.end()));
  const auto [na, nb] = G::unstablePartition_new(even, G::clone(v));
  const std::vector<int> front = na.toStd(), back = nb.toStd();
  RC_ASSERT(std::all_of(front.begin(), front.end(), even));
  RC_ASSERT(std::none_of(back.begin(), back.end(), even));
  // The in-place form fixes no order, so only membership and the part sizes are checked.
  RC_ASSERT(front.size() == yes.size() && back.size() == no.size());

  const auto firstOdd = std::find_if(xs.begin(), xs.end(), odd);
  const auto [sl, sr] = G::span(even, v);
  RC_ASSERT(sl.toStd() == std::vector<int>(xs.begin(), firstOdd));
  RC_ASSERT(sr.toStd() == std::vector<int>(firstOdd, xs.end()));
  const auto [bl, br] = G::break_(odd, v);
  // span even and break_ odd are the same split, so only their lengths are compared.
  RC_ASSERT(bl.length == sl.length && br.length == sr.length);

  std::vector<int> joined;
  // x / 4 truncates toward zero, so -3 and 3 share quotient 0 and may fall in one run.
  for (const Vec& g : G::groupBy([](int x, int y) { return x / 4 == y / 4; }, v)) {
    const std::vector<int> run = g.toStd();
    RC_ASSERT(!run.empty());
    for (int y : run) RC_ASSERT(run.front() / 4 == y / 4);
    joined.insert(joined.end(), run.begin(), run.end());
  }
  // Concatenating the runs must give back xs exactly, with no element lost, repeated or moved.
  RC_ASSERT(joined == xs);
}

}  // namespace generic_partition_test
