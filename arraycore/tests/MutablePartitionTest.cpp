#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Recording.hpp"
#include "Streams.hpp"

namespace mutable_partition_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Platform::Either;
using Platform::Int;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;
using DMVec = recording::MVec<double>;

using recording::argsOf;

namespace {

using Args = std::vector<std::vector<Int>>;
using Script = std::vector<std::optional<int>>;
using Parts = std::pair<std::vector<int>, std::vector<int>>;


auto bundleOf(Script script, SZ::Size hint) {
  return B::fromStream<Vec>(streams::scripted<Platform::Id>(std::move(script)), hint);
}

bool even(int x) { return x % 2 == 0; }
Either<int, int> evenLeft(int x) { return even(x) ? Either<int, int>::left(x) : Either<int, int>::right(x); }

template <class A, class C>
Parts partsOf(const std::pair<A, C>& p) {
  return {recording::toStd(p.first), recording::toStd(p.second)};
}

// The three partitions, answering as predicates on ints.
struct Partition {
  const char* name;
  std::function<std::pair<MVec, MVec>(const Script&, SZ::Size)> run;
};
const std::vector<Partition> partitions = {
    {"unstablePartitionBundle",
     [](const Script& s, SZ::Size h) { return M::unstablePartitionBundle<MVec>(even, bundleOf(s, h)); }},
    {"partitionBundle", [](const Script& s, SZ::Size h) { return M::partitionBundle<MVec>(even, bundleOf(s, h)); }},
    {"partitionWithBundle",
     [](const Script& s, SZ::Size h) { return M::partitionWithBundle<MVec, MVec>(evenLeft, bundleOf(s, h)); }},
};

}  // namespace

TEST(MutablePartition, KnownSizeSharesOneBufferFilledFromBothEnds) {
  struct Case {
    const char* name;
    SZ::Size hint;
    Script script;
    Args writes;  // the fill, then the reversal's writes for partitionBundle
    Parts unstable, stable;
    Int rejectedAt;  // where the rejected part starts in the buffer
  };
  const Script oneToSix = {1, 2, std::nullopt, 3, 4, 5, 6};
  const std::vector<Case> cases = {
      {"Exact 6", SZ::Exact(Int{6}), oneToSix, {{5}, {0}, {4}, {1}, {3}, {2}},
       {{2, 4, 6}, {5, 3, 1}}, {{2, 4, 6}, {1, 3, 5}}, 3},
      {"Max 8", SZ::Max(Int{8}), oneToSix, {{7}, {0}, {6}, {1}, {5}, {2}},
       {{2, 4, 6}, {5, 3, 1}}, {{2, 4, 6}, {1, 3, 5}}, 5},
      {"Exact 3, all pass", SZ::Exact(Int{3}), {2, 4, 6}, {{0}, {1}, {2}}, {{2, 4, 6}, {}}, {{2, 4, 6}, {}}, 3},
      {"Exact 3, none passes", SZ::Exact(Int{3}), {1, 3, 5}, {{2}, {1}, {0}}, {{}, {5, 3, 1}}, {{}, {1, 3, 5}}, 0},
      {"Exact 0", SZ::Exact(Int{0}), {}, {}, {{}, {}}, {{}, {}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording::clearLog();
    const auto unstable = M::unstablePartitionBundle<MVec>(even, bundleOf(c.script, c.hint));
    EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{c.hint.bound().get()}}));
    EXPECT_EQ(argsOf("basicUnsafeWrite"), c.writes);
    EXPECT_EQ(partsOf(unstable), c.unstable);
    EXPECT_EQ(unstable.first.store, unstable.second.store);
    EXPECT_EQ(unstable.second.offset, c.rejectedAt);

    recording::clearLog();
    const auto stable = M::partitionBundle<MVec>(even, bundleOf(c.script, c.hint));
    EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{c.hint.bound().get()}}));
    EXPECT_EQ(partsOf(stable), c.stable);
    // The back part is reversed in place: floor(m/2) swaps, nothing else moves.
    const auto m = static_cast<Int>(c.stable.second.size());
    EXPECT_EQ(static_cast<Int>(argsOf("basicUnsafeWrite").size()), static_cast<Int>(c.writes.size()) + 2 * (m / 2));
    EXPECT_EQ(stable.second.offset, c.rejectedAt);
  }
}

TEST(MutablePartition, KnownSizePartitionWithMakesTwoBuffersFirstOneFirst) {
  recording::clearLog();
  auto halve = [](int x) { return even(x) ? Either<int, double>::left(x / 2) : Either<int, double>::right(x + 0.5); };
  const auto [ys, zs] = M::partitionWithBundle<MVec, DMVec>(halve, bundleOf({1, 2, 3, 4, 5}, SZ::Exact(Int{5})));
  EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{5}, {5}}));
  EXPECT_EQ(recording::toStd(ys), (std::vector<int>{1, 2}));
  EXPECT_EQ(recording::toStd(zs), (std::vector<double>{1.5, 3.5, 5.5}));
  EXPECT_NE(static_cast<const void*>(ys.store.get()), static_cast<const void*>(zs.store.get()));
}

TEST(MutablePartition, UnknownSizeGrowsEachPartOnItsOwnInOrderOfArrival) {
  struct Case {
    const char* name;
    Script script;
    Args grows;
    Args initialised;  // (start, length): the new part of each growth, nothing else
    Parts parts;
  };
  const std::vector<Case> cases = {
      // Both parts grow to 1, 2, 4 in turn.
      {"1..6", {1, 2, std::nullopt, 3, 4, 5, 6}, {{1}, {1}, {1}, {1}, {2}, {2}},
       {{0, 1}, {0, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}}, {{2, 4, 6}, {1, 3, 5}}},
      {"five that pass", {2, 4, 6, 8, 10}, {{1}, {1}, {2}, {4}}, {{0, 1}, {1, 1}, {2, 2}, {4, 4}},
       {{2, 4, 6, 8, 10}, {}}},
      {"empty", {std::nullopt}, {}, {}, {{}, {}}},
  };
  for (const auto& p : partitions) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(p.name) + ", " + c.name);
      recording::clearLog();
      const auto out = p.run(c.script, SZ::Unknown());
      EXPECT_EQ(argsOf("basicUnsafeNew").size() - argsOf("basicUnsafeGrow").size(), 2u);
      EXPECT_EQ(argsOf("basicUnsafeGrow"), c.grows);
      EXPECT_EQ(argsOf("basicInitialize"), c.initialised);
      EXPECT_EQ(partsOf(out), c.parts);
      // Each part is the filled prefix of its own buffer.
      EXPECT_EQ(out.first.offset, 0);
      EXPECT_EQ(out.second.offset, 0);
    }
  }
}

TEST(MutablePartition, TheFunctionRunsOncePerElementInOrderOfArrival) {
  for (const SZ::Size& hint : {SZ::Exact(Int{4}), SZ::Unknown()}) {
    std::vector<int> seen;
    auto note = [&seen](int x) {
      seen.push_back(x);
      return x > 2;
    };
    (void)M::partitionBundle<MVec>(note, bundleOf({3, std::nullopt, 1, 4, 2}, hint));
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 4, 2}));
  }
}

RC_GTEST_PROP(MutablePartition, AgreesWithStdStablePartitionUnderEveryHint, (const std::vector<int>& xs)) {
  std::vector<int> yes, no;
  for (int x : xs) (even(x) ? yes : no).push_back(x);
  const Int n = static_cast<Int>(xs.size());
  for (const SZ::Size& hint : {SZ::Exact(n), SZ::Max(n + 3), SZ::Unknown()}) {
    RC_ASSERT(partsOf(M::partitionBundle<MVec>(even, streams::bundleOf<Vec>(xs, hint))) == Parts(yes, no));
    RC_ASSERT(partsOf(M::partitionWithBundle<MVec, MVec>(evenLeft, streams::bundleOf<Vec>(xs, hint))) ==
              Parts(yes, no));
    auto [a, r] = partsOf(M::unstablePartitionBundle<MVec>(even, streams::bundleOf<Vec>(xs, hint)));
    RC_ASSERT(a == yes);
    if (!hint.isUnknown()) std::reverse(r.begin(), r.end());
    RC_ASSERT(r == no);
  }
}

}  // namespace mutable_partition_test
