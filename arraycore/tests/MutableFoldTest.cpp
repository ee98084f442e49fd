/*
 * Tests the folds and traversals over a mutable vector: the order they combine in, the order they
 * read in, and when deferred results run. A table pairs each fold with a step that records its
 * element and, for indexed folds, its position. So a left fold over [1, 2, 3] from "z" yields
 * "z123", and a right fold yields "123z". Further tests cover deferred folds keeping the values
 * they read, strict folds failing during the walk, and traversals seeing earlier writes. A
 * property compares two folds with std::accumulate.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "Recording.hpp"

namespace mutable_fold_test {

namespace M = Data::Vector::Generic::Mutable;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using MVec = recording::MVec<int>;

namespace {

std::string str(int x) { return std::to_string(x); }

// The value of a fold's result, deferred or not.
template <class R>
std::string valueOf(const R& r) {
  // Deferred results are forced with get; strict ones are returned unchanged.
  if constexpr (Platform::IsLazy<R>)
    return r.get();
  else
    return r;
}

// Every fold over one array, each writing down its steps in the order it
// combines them: left folds append to the accumulator, right folds prepend.
struct Fold {
  const char* name;
  std::function<std::string(const MVec&)> run;
  std::string expected;  // on [1, 2, 3], starting from "z"
};
const auto left = [](const std::string& acc, int x) { return acc + str(x); };
const auto ileft = [](const std::string& acc, Int i, int x) { return acc + str(static_cast<int>(i)) + ":" + str(x); };
const auto right = [](int x, const std::string& acc) { return str(x) + acc; };
const auto iright = [](Int i, int x, const std::string& acc) { return str(static_cast<int>(i)) + ":" + str(x) + acc; };
const std::string z = "z";
// Right folds end with the seed, which the first test uses to tell them from left folds.
const std::vector<Fold> folds = {
    {"foldl", [](const MVec& v) { return valueOf(M::foldl(left, z, v)); }, "z123"},
    {"foldlPrime", [](const MVec& v) { return valueOf(M::foldlPrime(left, z, v)); }, "z123"},
    {"foldM", [](const MVec& v) { return valueOf(M::foldM(left, z, v)); }, "z123"},
    {"foldMPrime", [](const MVec& v) { return valueOf(M::foldMPrime(left, z, v)); }, "z123"},
    {"ifoldl", [](const MVec& v) { return valueOf(M::ifoldl(ileft, z, v)); }, "z0:11:22:3"},
    {"ifoldlPrime", [](const MVec& v) { return valueOf(M::ifoldlPrime(ileft, z, v)); }, "z0:11:22:3"},
    {"ifoldM", [](const MVec& v) { return valueOf(M::ifoldM(ileft, z, v)); }, "z0:11:22:3"},
    {"ifoldMPrime", [](const MVec& v) { return valueOf(M::ifoldMPrime(ileft, z, v)); }, "z0:11:22:3"},
    {"foldr", [](const MVec& v) { return valueOf(M::foldr(right, z, v)); }, "123z"},
    {"foldrPrime", [](const MVec& v) { return valueOf(M::foldrPrime(right, z, v)); }, "123z"},
    {"foldrM", [](const MVec& v) { return valueOf(M::foldrM(right, z, v)); }, "123z"},
    {"foldrMPrime", [](const MVec& v) { return valueOf(M::foldrMPrime(right, z, v)); }, "123z"},
    {"ifoldr", [](const MVec& v) { return valueOf(M::ifoldr(iright, z, v)); }, "0:11:22:3z"},
    {"ifoldrPrime", [](const MVec& v) { return valueOf(M::ifoldrPrime(iright, z, v)); }, "0:11:22:3z"},
    {"ifoldrM", [](const MVec& v) { return valueOf(M::ifoldrM(iright, z, v)); }, "0:11:22:3z"},
    {"ifoldrMPrime", [](const MVec& v) { return valueOf(M::ifoldrMPrime(iright, z, v)); }, "0:11:22:3z"},
};

}  // namespace

TEST(MutableFold, EveryFoldCombinesInItsOrderAndReadsEachElementOnce) {
  for (const auto& f : folds) {
    SCOPED_TRACE(f.name);
    const MVec v = recording::mfromStd<int>({1, 2, 3});
    recording::clearLog();
    EXPECT_EQ(f.run(v), f.expected);
    // A result ending in the seed "z" comes from a right fold, whose reads must run from the last
    // index down.
    const bool fromRight = f.expected.back() == 'z';
    EXPECT_EQ(recording::callsOf("basicUnsafeRead"),
              fromRight ? (std::vector<recording::Call>{{"basicUnsafeRead", {2}}, {"basicUnsafeRead", {1}},
                                                        {"basicUnsafeRead", {0}}})
                        : (std::vector<recording::Call>{{"basicUnsafeRead", {0}}, {"basicUnsafeRead", {1}},
                                                        {"basicUnsafeRead", {2}}}));
    // Each fold asks for the length once, and on an empty array it returns the seed as it is.
    EXPECT_EQ(recording::callsOf("basicLength").size(), 1u);
    EXPECT_EQ(f.run(recording::mfromStd<int>({})), "z");
  }
}

TEST(MutableFold, IndexedLeftFoldSumsPositionTimesElement) {
  const MVec v = recording::mfromStd<int>({5, 6, 7});
  auto step = [](Int acc, Int i, int x) { return acc + i * x; };
  // 0 * 5 + 1 * 6 + 2 * 7 = 20. ifoldl returns a deferred value; the other two return a plain one.
  EXPECT_EQ(M::ifoldl(step, Int{0}, v).get(), 20);
  EXPECT_EQ(M::ifoldlPrime(step, Int{0}, v), 20);
  EXPECT_EQ(M::ifoldM(step, Int{0}, v), 20);
}

TEST(MutableFold, DeferredFoldsCallNothingDuringTheWalkAndKeepTheElementsRead) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  int calls = 0;
  auto count = [&calls](int acc, int x) {
    ++calls;
    return acc + x;
  };
  const Lazy<int> l = M::foldl(count, 0, v);
  const Lazy<int> r = M::foldr([&calls](int x, int acc) { return ++calls, x + acc; }, 0, v);
  EXPECT_EQ(calls, 0);
  // The write comes after both folds, yet each still gives 1 + 2 + 3 = 6, so the elements were
  // read during the walk. Forcing makes three calls per fold, six in all.
  M::write(CallStack(), v, 0, 100);
  EXPECT_EQ(l.get(), 6);
  EXPECT_EQ(r.get(), 6);
  EXPECT_EQ(calls, 6);
}

TEST(MutableFold, StrictFoldsFailDuringTheWalkDeferredOnesWhenUsed) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  auto failAt1 = [](int acc, Int i, int x) -> int {
    if (i == 1) throw std::runtime_error("step 1");
    return acc + x;
  };
  // The strict fold throws at index 1 while walking; the deferred one throws only when forced.
  EXPECT_THROW((void)M::ifoldlPrime(failAt1, 0, v), std::runtime_error);
  const Lazy<int> deferred = M::ifoldl(failAt1, 0, v);
  EXPECT_THROW((void)deferred.get(), std::runtime_error);

  // A failing z: the strict folds evaluate it even on an empty array.
  const MVec empty = recording::mfromStd<int>({});
  const auto badZ = Lazy<int>::defer([]() -> int { throw std::runtime_error("z"); });
  auto add = [](int a, int b) { return a + b; };
  EXPECT_THROW((void)M::foldlPrime(add, badZ, empty), std::runtime_error);
  // foldlPrime and foldrMPrime force the seed even with no elements, while foldl and foldM hand it
  // back deferred, throwing only on get.
  EXPECT_THROW((void)M::foldrMPrime(add, badZ, empty), std::runtime_error);
  const Lazy<int> lazyZ = M::foldl(add, badZ, empty);
  EXPECT_THROW((void)lazyZ.get(), std::runtime_error);
  const Lazy<int> asGiven = M::foldM(add, badZ, empty);
  EXPECT_THROW((void)asGiven.get(), std::runtime_error);
}

TEST(MutableFold, TraversalsVisitInOrderAndSeeEarlierWrites) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  std::vector<int> seen;
  M::mapM_(
      [&](int x) {
        // The first visit writes 9 at index 2, so the third visit sees 9.
        if (seen.empty()) M::write(CallStack(), v, 2, 9);
        seen.push_back(x);
      },
      v);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 9}));

  std::vector<Int> order;
  M::imapM_([&order](Int i, int) { order.push_back(i); }, v);
  M::iforM_(v, [&order](Int i, int) { order.push_back(i); });
  (void)M::ifoldrM(
      [&order](Int i, int, int acc) {
        order.push_back(i);
        return acc;
      },
      0, v);
  // imapM_ and iforM_ go forward, and ifoldrM goes from the last index back.
  EXPECT_EQ(order, (std::vector<Int>{0, 1, 2, 0, 1, 2, 2, 1, 0}));

  int sum = 0;
  M::forM_(v, [&sum](int x) { sum += x; });
  // The sum is 1 + 2 + 9, since index 2 still holds the 9 written above.
  EXPECT_EQ(sum, 12);
}

RC_GTEST_PROP(MutableFold, FoldsAgreeWithTheStandardAccumulations, (const std::vector<int>& xs)) {
  const MVec v = recording::mfromStd<int>(xs);
  auto sub = [](long a, int x) { return a - x; };
  // A left fold with subtraction matches accumulate from the front. The right fold with x - a
  // matches accumulate over the reversed range with the arguments swapped.
  RC_ASSERT(M::foldlPrime(sub, 0L, v) == std::accumulate(xs.begin(), xs.end(), 0L, sub));
  RC_ASSERT(M::foldr([](int x, long a) { return x - a; }, 0L, v).get() ==
            std::accumulate(xs.rbegin(), xs.rend(), 0L, [](long a, int x) { return x - a; }));
}

}  // namespace mutable_fold_test
