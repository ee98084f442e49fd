// The New recipe over the recording family: building and wrapping a recipe
// performs nothing, every run performs the whole action afresh, the
// combinators run in order, and unstream follows the chunk growth.
#include <Data/Vector/Generic/New.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Recording.hpp"
#include "Streams.hpp"

namespace new_test {

namespace N = Data::Vector::Generic::New;
namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Platform::Int;
using recording::Call;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;

namespace {

Vec ints(std::vector<int> xs) { return recording::fromStd<int>(std::move(xs)); }

// One block-copy chunk per array, under the given hint.
auto chunksOf(std::vector<Vec> arrays, SZ::Size hint) {
  return B::sized(B::fromVectors<Platform::Id, Vec>(std::move(arrays)), std::move(hint));
}

std::vector<Int> growSteps() {
  std::vector<Int> out;
  for (const Call& c : recording::callsOf("basicUnsafeGrow")) out.push_back(c.args.at(0));
  return out;
}

}  // namespace

TEST(NewRecipe, BuildingAndWrappingPerformNothing) {
  int performed = 0;
  recording::clearLog();
  const auto base = N::unstream(streams::bundleOf<Vec>({1, 2, 3}, SZ::Unknown()));
  const auto wrapped = N::apply([&](MVec a) { ++performed; return a; },
                                N::modify([&](const MVec&) { ++performed; }, base));
  const auto made = N::create<Vec>([&] { ++performed; return recording::mfromStd<int>({1}); });
  const auto handedOut = N::run(made);
  EXPECT_TRUE(recording::log().empty());
  EXPECT_EQ(performed, 0);

  EXPECT_EQ(recording::toStd(N::runPrim(wrapped)), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(recording::callsOf("basicUnsafeNew").empty());
  EXPECT_EQ(performed, 2);
  // run hands out the action itself: calling it is calling p.
  EXPECT_EQ(recording::toStd(handedOut()), (std::vector<int>{1}));
  EXPECT_EQ(performed, 3);
  // Constructor and create are the same thing.
  EXPECT_EQ(recording::toStd(N::runPrim(N::New<Vec, decltype(handedOut)>(handedOut))), (std::vector<int>{1}));
  EXPECT_EQ(performed, 4);
}

TEST(NewRecipe, EveryRunPerformsTheWholeActionAfresh) {
  int made = 0;
  const auto r = N::modify([&](const MVec&) { ++made; }, N::unstream(streams::bundleOf<Vec>({1, 2}, SZ::Exact(2))));
  recording::clearLog();
  const MVec a = N::runPrim(r);
  const MVec b = N::runPrim(r);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"),
            (std::vector<Call>{{"basicUnsafeNew", {2}}, {"basicUnsafeNew", {2}}}));
  EXPECT_NE(a.store, b.store);
  M::unsafeWrite(a, 0, 9);
  EXPECT_EQ(recording::toStd(a), (std::vector<int>{9, 2}));
  EXPECT_EQ(recording::toStd(b), (std::vector<int>{1, 2}));
}

// Each wrapping performs the inner recipe first; modify yields the inner
// array (not what f returns), apply yields what f returns.
TEST(NewRecipe, ApplyAndModifyComposeInOrder) {
  std::vector<std::string> trace;
  const auto base = N::create<Vec>([&] { trace.push_back("make"); return recording::mfromStd<int>({1, 2, 3, 4}); });
  const auto first = N::modify(
      [&](const MVec& a) {
        trace.push_back("modify 1");
        M::unsafeWrite(a, 0, 10);
        return recording::mfromStd<int>({0});  // ignored
      },
      base);
  const auto second = N::apply(
      [&](const MVec& a) {
        trace.push_back("apply");
        return M::unsafeSlice(1, 2, a);
      },
      first);
  const auto third = N::modify(
      [&](const MVec& a) {
        trace.push_back("modify 2");
        M::unsafeWrite(a, 0, 20);
      },
      second);

  const MVec out = N::runPrim(third);
  EXPECT_EQ(trace, (std::vector<std::string>{"make", "modify 1", "apply", "modify 2"}));
  EXPECT_EQ(recording::toStd(out), (std::vector<int>{20, 3}));
  EXPECT_EQ(out.offset, 1);  // a slice of the made array, not a copy
  EXPECT_EQ(*out.store, (std::vector<int>{10, 20, 3, 4}));

  // The inner recipes are still usable on their own.
  trace.clear();
  EXPECT_EQ(recording::toStd(N::runPrim(first)), (std::vector<int>{10, 2, 3, 4}));
  EXPECT_EQ(trace, (std::vector<std::string>{"make", "modify 1"}));
}

// An error in a wrapped function aborts the run; what ran before stays done.
TEST(NewRecipe, AFailingStepAbortsTheRun) {
  std::vector<std::string> trace;
  const auto r = N::apply([&](const MVec& a) -> MVec { trace.push_back("apply"); return a; },
                          N::modify([&](const MVec&) { throw std::runtime_error("stop"); },
                                    N::create<Vec>([&] { trace.push_back("make"); return recording::mfromStd<int>({}); })));
  EXPECT_THROW((void)N::runPrim(r), std::runtime_error);
  EXPECT_EQ(trace, (std::vector<std::string>{"make"}));
}

TEST(NewRecipe, UnstreamWithAKnownHintAllocatesOnce) {
  const auto r = N::unstream(chunksOf({ints({1, 2}), ints({3})}, SZ::Exact(3)));
  recording::clearLog();
  const MVec a = N::runPrim(r);
  EXPECT_EQ(recording::toStd(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {3}}}));
  EXPECT_TRUE(growSteps().empty());
  // The chunks fill positions 0-1, then 2, each with one block copy.
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy"),
            (std::vector<Call>{{"vbasicUnsafeCopy", {0, 0, 2}}, {"vbasicUnsafeCopy", {2, 0, 1}}}));

  recording::clearLog();
  const MVec bounded = N::runPrim(N::unstream(streams::bundleOf<Vec>({1, 2, 3}, SZ::Max(8))));
  EXPECT_EQ(recording::toStd(bounded), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(bounded.store->size(), 8u);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {8}}}));
}

TEST(NewRecipe, UnstreamWithAnUnknownHintFollowsTheChunkGrowth) {
  recording::clearLog();
  const MVec five = N::runPrim(N::unstream(streams::bundleOf<Vec>({1, 2, 3, 4, 5}, SZ::Unknown())));
  EXPECT_EQ(recording::toStd(five), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(growSteps(), (std::vector<Int>{1, 1, 2, 4}));  // 1, 2, 4, 8; the fourth fits
  EXPECT_EQ(five.store->size(), 8u);
  EXPECT_EQ(five.offset, 0);
  EXPECT_TRUE(recording::callsOf("basicInitialize").empty());

  // A chunk of ten at i = 4 in a buffer of 4 grows it by exactly 10.
  recording::clearLog();
  const MVec fourteen =
      N::runPrim(N::unstream(chunksOf({ints({1, 2, 3, 4}), ints(std::vector<int>(10, 7))}, SZ::Unknown())));
  EXPECT_EQ(fourteen.length, 14);
  EXPECT_EQ(growSteps(), (std::vector<Int>{4, 10}));
  EXPECT_EQ(fourteen.store->size(), 14u);

  recording::clearLog();
  const MVec none = N::runPrim(N::unstream(streams::bundleOf<Vec>({}, SZ::Unknown())));
  EXPECT_EQ(none.length, 0);
  EXPECT_TRUE(growSteps().empty());
}

// A bundle that yields more than its hint fails when the recipe runs, not
// when it is built, and nothing is written past the buffer.
TEST(NewRecipe, AnOverfullBundleFailsWhenRun) {
  const auto r = N::unstream(streams::bundleOf<Vec>({1, 2, 3}, SZ::Exact(2)));
  try {
    (void)N::runPrim(r);
    ADD_FAILURE() << "no error raised";
  } catch (const Platform::Error& e) {
    EXPECT_NE(e.message().find("more elements than its size hint of 2"), std::string::npos) << e.message();
  }
}

RC_GTEST_PROP(NewRecipe, UnstreamKeepsTheElementsUnderEveryHint, (const std::vector<int>& xs, int extra, int kind)) {
  const Int n = static_cast<Int>(xs.size());
  const SZ::Size hint = kind % 3 == 0   ? SZ::Exact(n)
                        : kind % 3 == 1 ? SZ::Max(n + (extra & 15))
                                        : SZ::Unknown();
  const auto r = N::unstream(streams::bundleOf<Vec>(xs, hint));
  RC_ASSERT(recording::toStd(N::runPrim(r)) == xs);
  RC_ASSERT(recording::toStd(N::runPrim(r)) == xs);
}

}  // namespace new_test
