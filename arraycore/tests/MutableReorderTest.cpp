#include <Data/Vector/Generic/Mutable.hpp>
#include <Data/Vector/Unboxed/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Recording.hpp"

namespace mutable_reorder_test {

namespace M = Data::Vector::Generic::Mutable;
using Platform::Int;
using MVec = recording::MVec<int>;

using recording::argsOf;

namespace {

using Args = std::vector<std::vector<Int>>;


// An element whose less-than logs its operands as "lt".
struct Ranked {
  int v;
  friend bool operator<(const Ranked& a, const Ranked& b) {
    recording::log().push_back({"lt", {a.v, b.v}});
    return a.v < b.v;
  }
};
using RVec = recording::MVec<Ranked>;

std::vector<int> valuesOf(const RVec& v) {
  std::vector<int> out;
  for (const Ranked& r : recording::toStd(v)) out.push_back(r.v);
  return out;
}
RVec ranked(const std::vector<int>& xs) {
  std::vector<Ranked> rs;
  for (int x : xs) rs.push_back({x});
  return recording::mfromStd<Ranked>(rs);
}

}  // namespace

TEST(MutableReorder, ReverseSwapsFromTheOutsideInAndLeavesTheMiddleAlone) {
  struct Case {
    std::vector<int> before, after;
    Args reads, writes;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, {{0}, {4}, {1}, {3}}, {{0}, {4}, {1}, {3}}},
      {{1, 2, 3, 4}, {4, 3, 2, 1}, {{0}, {3}, {1}, {2}}, {{0}, {3}, {1}, {2}}},
      {{7}, {7}, {}, {}},
      {{}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    const MVec v = recording::mfromStd<int>(c.before);
    recording::clearLog();
    M::reverse(v);
    EXPECT_EQ(recording::toStd(v), c.after);
    EXPECT_EQ(argsOf("basicUnsafeRead"), c.reads);
    EXPECT_EQ(argsOf("basicUnsafeWrite"), c.writes);
  }
}

TEST(MutableReorder, UnstablePartitionSwapsOnlyMisplacedElements) {
  struct Case {
    std::vector<int> before;
    Int passing;
    std::vector<int> after;
    std::vector<int> asked;  // the elements the predicate saw, in order
    Args writes;
  };
  const std::vector<Case> cases = {
      // The 1 and the 6 are exchanged, then the 3 and the 4.
      {{1, 2, 3, 4, 5, 6}, 3, {6, 2, 4, 3, 5, 1}, {1, 6, 2, 3, 5, 4}, {{0}, {5}, {2}, {3}}},
      {{}, 0, {}, {}, {}},
      {{2, 4, 6}, 3, {2, 4, 6}, {2, 4, 6}, {}},
      {{1, 3, 5}, 0, {1, 3, 5}, {1, 5, 3}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.before));
    const MVec v = recording::mfromStd<int>(c.before);
    std::vector<int> asked;
    recording::clearLog();
    const Int p = M::unstablePartition(
        [&asked](int x) {
          asked.push_back(x);
          return x % 2 == 0;
        },
        v);
    EXPECT_EQ(p, c.passing);
    EXPECT_EQ(recording::toStd(v), c.after);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(argsOf("basicUnsafeWrite"), c.writes);
  }
}

// A unit array grown past the largest length wraps to a negative one. Such
// an array has no elements to test: the partition asks nothing and gives 0,
// whichever way the predicate would answer, instead of scanning without end.
TEST(MutableReorder, UnstablePartitionOfANegativeLengthTestsNothing) {
  namespace UM = Data::Vector::Unboxed::Mutable;
  using Platform::Unit;
  constexpr Int maxInt = std::numeric_limits<Int>::max();
  const UM::MVector<Unit> one = UM::replicate(1, Unit{});
  const UM::MVector<Unit> longest = UM::replicate(maxInt, Unit{});
  const UM::MVector<Unit> arrays[] = {UM::grow(one, maxInt), UM::grow(longest, maxInt)};
  for (const UM::MVector<Unit>& v : arrays) {
    for (const bool answer : {true, false}) {
      SCOPED_TRACE(std::to_string(UM::length(v)) + (answer ? ", all pass" : ", none passes"));
      ASSERT_LT(UM::length(v), 0);
      Int calls = 0;
      // Stops a runaway scan after a few steps instead of letting it spin.
      const auto f = [&calls, answer](Unit) {
        if (++calls > 3) throw std::logic_error("the scan went on past the array");
        return answer;
      };
      EXPECT_EQ(M::unstablePartition(f, v), 0);
      EXPECT_EQ(calls, 0);
    }
  }
}

TEST(MutableReorder, NextPermutationStepsThroughTheDistinctArrangements) {
  struct Case {
    std::vector<int> start;
    std::vector<std::vector<int>> steps;  // every arrangement after start, in order
  };
  const std::vector<Case> cases = {
      {{1, 2, 3}, {{1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}}},
      {{1, 2, 2}, {{2, 1, 2}, {2, 2, 1}}},
      {{1, 1}, {}},
      {{4}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.start));
    const MVec v = recording::mfromStd<int>(c.start);
    for (const auto& next : c.steps) {
      EXPECT_TRUE(M::nextPermutation(v));
      EXPECT_EQ(recording::toStd(v), next);
    }
    // No wrap-around: the last arrangement stays as it is, and nothing is written.
    const std::vector<int> last = recording::toStd(v);
    recording::clearLog();
    EXPECT_FALSE(M::nextPermutation(v));
    EXPECT_EQ(recording::toStd(v), last);
    EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());
  }
}

TEST(MutableReorder, NextPermutationComparesInOnePassThenSwapsAndReversesTheTail) {
  const RVec v = ranked({1, 3, 2});
  recording::clearLog();
  EXPECT_TRUE(M::nextPermutation(v));
  EXPECT_EQ(valuesOf(v), (std::vector<int>{2, 1, 3}));
  std::vector<recording::Call> moves;
  for (const auto& c : recording::log())
    if (c.op == "lt" || c.op == "basicUnsafeRead" || c.op == "basicUnsafeWrite" || c.op == "basicUnsafeSlice")
      moves.push_back(c);
  // Every element read once in order, two comparisons per position with the
  // earlier element on the left; then the 1 and the 2 exchanged ([2,3,1]) and
  // the last two positions reversed.
  EXPECT_EQ(moves, (std::vector<recording::Call>{{"basicUnsafeRead", {0}},
                                                 {"basicUnsafeRead", {1}},
                                                 {"lt", {1, 3}},
                                                 {"lt", {1, 3}},
                                                 {"basicUnsafeRead", {2}},
                                                 {"lt", {3, 2}},
                                                 {"lt", {1, 2}},
                                                 {"basicUnsafeRead", {0}},
                                                 {"basicUnsafeRead", {2}},
                                                 {"basicUnsafeWrite", {0}},
                                                 {"basicUnsafeWrite", {2}},
                                                 {"basicUnsafeRead", {1}},
                                                 {"basicUnsafeRead", {2}},
                                                 {"basicUnsafeWrite", {1}},
                                                 {"basicUnsafeWrite", {2}}}));
}

// Both scans (the forward pass of a general element, the scan from the back
// of an arithmetic one) step exactly as the standard one does, with the same
// writes, and neither wraps around.
RC_GTEST_PROP(MutableReorder, NextPermutationAgreesWithTheStandardOne, ()) {
  const auto xs = *rc::gen::container<std::vector<int>>(*rc::gen::inRange<std::size_t>(0, 7), rc::gen::inRange(0, 4));
  std::vector<int> model = xs;
  const bool stepped = std::next_permutation(model.begin(), model.end());
  const std::vector<int>& expected = stepped ? model : xs;

  const MVec plain = recording::mfromStd<int>(xs);
  recording::clearLog();
  RC_ASSERT(M::nextPermutation(plain) == stepped);
  const Args plainWrites = argsOf("basicUnsafeWrite");
  RC_ASSERT(recording::toStd(plain) == expected);

  const RVec general = ranked(xs);
  recording::clearLog();
  RC_ASSERT(M::nextPermutation(general) == stepped);
  RC_ASSERT(argsOf("basicUnsafeWrite") == plainWrites);
  RC_ASSERT(valuesOf(general) == expected);
}

RC_GTEST_PROP(MutableReorder, UnstablePartitionSplitsAndKeepsTheElements, (const std::vector<int>& xs)) {
  const MVec v = recording::mfromStd<int>(xs);
  auto even = [](int x) { return x % 2 == 0; };
  Int asked = 0;
  recording::clearLog();
  const Int p = M::unstablePartition(
      [&](int x) {
        ++asked;
        return even(x);
      },
      v);
  const std::vector<int> after = recording::toStd(v);
  // Each element is tested once; only swaps write, one for every failing
  // element that stood among the first p (and so at most min(p, n - p)).
  const Int n = static_cast<Int>(xs.size());
  const auto writes = static_cast<Int>(recording::callsOf("basicUnsafeWrite").size());
  const auto misplaced = static_cast<Int>(std::count_if(xs.begin(), xs.begin() + p, [&](int x) { return !even(x); }));
  RC_ASSERT(asked == n);
  RC_ASSERT(writes == 2 * misplaced);
  RC_ASSERT(misplaced <= std::min(p, n - p));
  RC_ASSERT(p == static_cast<Int>(std::count_if(xs.begin(), xs.end(), even)));
  RC_ASSERT(std::all_of(after.begin(), after.begin() + p, even));
  RC_ASSERT(std::none_of(after.begin() + p, after.end(), even));
  RC_ASSERT(std::is_permutation(after.begin(), after.end(), xs.begin(), xs.end()));
}

RC_GTEST_PROP(MutableReorder, ReverseTwiceIsTheIdentity, (const std::vector<int>& xs)) {
  const MVec v = recording::mfromStd<int>(xs);
  M::reverse(v);
  RC_ASSERT(recording::toStd(v) == std::vector<int>(xs.rbegin(), xs.rend()));
  M::reverse(v);
  RC_ASSERT(recording::toStd(v) == xs);
}

}  // namespace mutable_reorder_test
