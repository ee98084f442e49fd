/*
 * Tests the allocating, growing, copying and moving operations of the mutable-vector layer against
 * a recording vector family that logs every class call with its arguments. Case tables check which
 * sizes reach basicUnsafeNew, which ranges reach basicInitialize, and what each result holds.
 * Other tests cover lazy and monadic generation, clone independence, set and clear, and failing
 * checks. Failures are caught with raisedBy, and their messages and call chains are compared with
 * an empty, a pushed and a frozen caller chain. Overflowing growth, negative unchecked growth and
 * slice-to-slice copies are checked against wrapped sums, kept elements and memmove.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"

namespace mutable_alloc_test {

namespace M = Data::Vector::Generic::Mutable;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using MVec = recording::MVec<int>;
using LMVec = recording::MVec<Lazy<int>>;

using chains::Entry;
using chains::entriesOf;
using chains::pushedChain;
using chains::pushedEntries;
using chains::raisedBy;

using recording::argsOf;

namespace {

using Args = std::vector<std::vector<Int>>;


// Builds an expected chain entry in the check module; mutableSite does the same for the mutable
// module.
Entry checkSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", sl, sc, el, ec);
}
Entry mutableSite(const char* fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic.Mutable", sl, sc, el, ec);
}
// Frames of a failed length check, innermost first: error, checkError, check, then the operation's
// own checkLength site.
std::vector<Entry> lengthChain(Entry own) {
  return {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27),
          checkSite("check", 132, 22, 132, 27), std::move(own)};
}
// For a condition tested directly, the operation's own check site follows checkError, with no
// check frame from the check module between them.
std::vector<Entry> conditionChain(Entry own) {
  return {checkSite("error", 100, 12, 100, 19), checkSite("checkError", 106, 17, 106, 27), std::move(own)};
}

}  // namespace

TEST(MutableAlloc, AllocationsInitialiseExactlyWhatTheyDoNotFill) {
  struct Case {
    const char* name;
    std::function<MVec()> run;
    Args news, initialised;
    std::vector<int> result;
  };
  const MVec ab = recording::mfromStd<int>({1, 2});
  // basicInitialize is logged with a start and a count. grow 2 of [1, 2] asks for 4 slots and
  // initialises 2 slots from position 2, while growFront 2 initialises positions 0 and 1 and puts
  // the old elements after them. Negative lengths for replicate and generate allocate zero slots.
  const std::vector<Case> cases = {
      {"new 0", [] { return M::new_<MVec>(CallStack(), 0); }, {{0}}, {{0, 0}}, {}},
      {"new 3", [] { return M::new_<MVec>(3); }, {{3}}, {{0, 3}}, {0, 0, 0}},
      {"unsafeNew 2", [] { return M::unsafeNew<MVec>(2); }, {{2}}, {}, {0, 0}},
      {"replicate -3", [] { return M::replicate<MVec>(-3, 7); }, {{0}}, {}, {}},
      {"replicate 2", [] { return M::replicate<MVec>(2, 7); }, {{2}}, {}, {7, 7}},
      {"generate -2", [] { return M::generate<MVec>(-2, [](Int i) { return static_cast<int>(i); }); }, {{0}},
       {{0, 0}}, {}},
      {"generate 3", [] { return M::generate<MVec>(3, [](Int i) { return static_cast<int>(10 * i); }); }, {{3}},
       {{0, 3}}, {0, 10, 20}},
      {"clone", [ab] { return M::clone(ab); }, {{2}}, {}, {1, 2}},
      {"grow 0", [ab] { return M::grow(CallStack(), ab, 0); }, {{2}}, {{2, 0}}, {1, 2}},
      {"grow 2", [ab] { return M::grow(ab, 2); }, {{4}}, {{2, 2}}, {1, 2, 0, 0}},
      {"unsafeGrow 1", [ab] { return M::unsafeGrow(ab, 1); }, {{3}}, {}, {1, 2, 0}},
      {"growFront 2", [ab] { return M::growFront(CallStack(), ab, 2); }, {{4}}, {{0, 2}}, {0, 0, 1, 2}},
      {"unsafeGrowFront 1", [ab] { return M::unsafeGrowFront(ab, 1); }, {{3}}, {}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording::clearLog();
    const MVec out = c.run();
    EXPECT_EQ(argsOf("basicUnsafeNew"), c.news);
    EXPECT_EQ(argsOf("basicInitialize"), c.initialised);
    EXPECT_EQ(recording::toStd(out), c.result);
    // Every case must return storage distinct from ab, and ab must still read [1, 2] after all
    // cases.
    EXPECT_NE(out.store, ab.store) << "every result is fresh storage";
  }
  EXPECT_EQ(recording::toStd(ab), (std::vector<int>{1, 2}));
}

TEST(MutableAlloc, GenerateStoresApplicationsUnevaluatedAndGenerateMRunsInOrder) {
  int applied = 0;
  // With Lazy elements, generate stores each application deferred. Nothing runs at creation, and
  // forcing index 2 applies the function once, giving 2 * 2 = 4.
  const LMVec lazy = M::generate<LMVec>(3, [&applied](Int i) {
    ++applied;
    return static_cast<int>(i * i);
  });
  EXPECT_EQ(applied, 0);
  EXPECT_EQ((*lazy.store)[2].get(), 4);
  EXPECT_EQ(applied, 1);

  // Each action's result is written before the next action runs.
  recording::clearLog();
  const MVec out = M::generateM<MVec>(3, [](Int i) {
    recording::log().push_back({"f", {i}});
    return static_cast<int>(i + 5);
  });
  std::vector<recording::Call> order;
  // Keeps only the action calls and the writes, so their interleaving can be compared as one
  // sequence.
  for (const auto& c : recording::log())
    if (c.op == "f" || c.op == "basicUnsafeWrite") order.push_back(c);
  EXPECT_EQ(order, (std::vector<recording::Call>{{"f", {0}},
                                                 {"basicUnsafeWrite", {0}},
                                                 {"f", {1}},
                                                 {"basicUnsafeWrite", {1}},
                                                 {"f", {2}},
                                                 {"basicUnsafeWrite", {2}}}));
  EXPECT_EQ(recording::toStd(out), (std::vector<int>{5, 6, 7}));
  int runs = 0;
  (void)M::generateM<MVec>(-1, [&runs](Int) { return ++runs; });
  EXPECT_EQ(runs, 0);
}

TEST(MutableAlloc, CloneSharesNoStorage) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  const MVec c = M::clone(v);
  // Writing into the clone must leave the source untouched, and the two must not be reported as
  // overlapping.
  M::write(CallStack(), c, 0, 9);
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(M::overlaps(v, c));
}

TEST(MutableAlloc, ClearAndSetReachTheClassOperations) {
  const MVec v = recording::mfromStd<int>({1, 2, 3, 4, 5});
  // drop(1) views positions 1 to 4 of the same storage, so set fills only those with 8. clear then
  // leaves the int elements as they were.
  M::set(M::drop(1, v), 8);
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 8, 8, 8, 8}));
  M::clear(v);
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 8, 8, 8, 8}));
}

TEST(MutableAlloc, FailedChecksCarryTheirTextsAndChainsAndChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(const CallStack&, const MVec&)> run;
    std::string message;
    std::vector<Entry> above;
  };
  // Each case must fail before any allocation, growth or write, on the array [1, 2, 3, 4].
  const std::vector<Case> cases = {
      {"new -1", [](const CallStack& cs, const MVec&) { (void)M::new_<MVec>(cs, -1); }, "negative length -1",
       lengthChain(mutableSite("checkLength", 465, 9, 465, 20))},
      {"grow -1", [](const CallStack& cs, const MVec& v) { (void)M::grow(cs, v, -1); }, "negative length -1",
       lengthChain(mutableSite("checkLength", 543, 13, 543, 24))},
      {"growFront -1", [](const CallStack& cs, const MVec& v) { (void)M::growFront(cs, v, -1); },
       "negative length -1", lengthChain(mutableSite("checkLength", 556, 18, 556, 29))},
      // Overlap is tested first, so it wins even when the lengths differ.
      {"copy, overlapping",
       [](const CallStack& cs, const MVec& v) { M::copy(cs, M::slice(cs, 0, 3, v), M::slice(cs, 1, 2, v)); },
       "overlapping vectors", conditionChain(mutableSite("check", 946, 16, 946, 21))},
      {"copy, 3 from 4",
       [](const CallStack& cs, const MVec& v) { M::copy(cs, M::take(3, v), recording::mfromStd<int>({0, 0, 0, 0})); },
       "length mismatch", conditionChain(mutableSite("check", 947, 16, 947, 21))},
      {"move, 2 from 3", [](const CallStack& cs, const MVec& v) { M::move(cs, M::take(2, v), M::drop(1, v)); },
       "length mismatch", conditionChain(mutableSite("check", 962, 16, 962, 21))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MVec v = recording::mfromStd<int>({1, 2, 3, 4});
    recording::clearLog();
    const auto fromEmpty = raisedBy([&] { c.run(CallStack(), v); });
    EXPECT_EQ(fromEmpty.message(), c.message);
    EXPECT_EQ(entriesOf(fromEmpty.callStack()), c.above);
    EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
    EXPECT_TRUE(recording::callsOf("basicUnsafeGrow").empty());
    EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());

    // With a pushed caller, the pushed entries follow the library's frames.
    const auto fromPushed = raisedBy([&] { c.run(pushedChain(), v); });
    std::vector<Entry> joined = c.above;
    joined.insert(joined.end(), pushedEntries.begin(), pushedEntries.end());
    EXPECT_EQ(entriesOf(fromPushed.callStack()), joined);

    // Freezing stops the library from adding frames, so the chain holds only the pushed entries
    // while the message stays the same.
    const auto fromFrozen = raisedBy([&] { c.run(pushedChain().freeze(), v); });
    EXPECT_EQ(fromFrozen.message(), c.message);
    EXPECT_EQ(entriesOf(fromFrozen.callStack()), pushedEntries);
    EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 2, 3, 4}));
  }
}

// The two lengths are read target first, whether they agree or not.
TEST(MutableAlloc, CopyAndMoveReadTheTargetLengthFirst) {
  const std::vector<std::pair<const char*, std::function<void(const MVec&, const MVec&)>>> ops = {
      {"copy", [](const MVec& t, const MVec& s) { M::copy(CallStack(), t, s); }},
      {"move", [](const MVec& t, const MVec& s) { M::move(CallStack(), t, s); }},
      {"copy here", [](const MVec& t, const MVec& s) { M::copy(t, s); }},
      {"move here", [](const MVec& t, const MVec& s) { M::move(t, s); }},
  };
  for (const auto& [name, run] : ops) {
    // {3, 4} disagree and {2, 2} agree. In both, the first two length queries must be m and then
    // n.
    for (const auto& [m, n] : std::vector<std::pair<int, int>>{{3, 4}, {2, 2}}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(m) + " from " + std::to_string(n));
      const MVec target = recording::mfromStd<int>(std::vector<int>(static_cast<std::size_t>(m), 0));
      const MVec source = recording::mfromStd<int>(std::vector<int>(static_cast<std::size_t>(n), 1));
      recording::clearLog();
      // The mismatched pair raises a Platform::Error, which is swallowed because only the logged
      // order is checked.
      try {
        run(target, source);
      } catch (const Platform::Error&) {
      }
      const Args lengths = argsOf("basicLength");
      ASSERT_GE(lengths.size(), 2u);
      EXPECT_EQ(Args(lengths.begin(), lengths.begin() + 2), (Args{{m}, {n}}));
    }
  }
}

TEST(MutableAlloc, TheCallerLocationFormsNameTheOperation) {
  const MVec v = recording::mfromStd<int>({1, 2});
  // The call below sits on the next line, so the caller's own entry must start there.
  const int line = __LINE__ + 1;
  const auto e = raisedBy([&] { M::move(v, M::take(1, v)); });
  EXPECT_EQ(e.message(), "length mismatch");
  const auto entries = e.callStack().entries();
  // The three frames of a failed condition check, followed by the caller's site named move.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[3].function, "move");
  EXPECT_EQ(entries[3].loc.startLine, line);
}

TEST(MutableAlloc, CopiesBetweenEmptyArraysDoNothing) {
  recording::clearLog();
  // Zero-length copy and move pass their checks and write nothing.
  M::copy(CallStack(), recording::mfromStd<int>({}), recording::mfromStd<int>({}));
  M::move(CallStack(), recording::mfromStd<int>({}), recording::mfromStd<int>({}));
  EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());
}

TEST(MutableAlloc, GrowthPastTheLargestLengthFailsBeforeAskingForStorage) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  struct Growth {
    std::function<void()> run;
    std::string message;  // names the wrapped sum of 3 and the amount
  };
  // The amount is added to the length 3 and wraps. 3 + INT64_MAX gives -9223372036854775806, and 3
  // + (INT64_MAX - 2) is one past the maximum and gives -9223372036854775808. Each failure must
  // come before basicUnsafeNew or basicUnsafeGrow is called.
  const std::vector<Growth> growths = {
      {[&] { (void)M::grow(CallStack(), v, INT64_MAX); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775806"},
      {[&] { (void)M::unsafeGrow(v, INT64_MAX - 2); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808"},
      {[&] { (void)M::growFront(CallStack(), v, INT64_MAX); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775806"},
      {[&] { (void)M::unsafeGrowFront(v, INT64_MAX - 1); },
       "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775807"},
  };
  for (const auto& g : growths) {
    recording::clearLog();
    const auto e = raisedBy(g.run);
    EXPECT_EQ(e.message(), g.message);
    EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
    EXPECT_TRUE(recording::callsOf("basicUnsafeGrow").empty());
  }
  // The largest length that still fits is handed to the family as it is.
  recording::clearLog();
  // 3 + (INT64_MAX - 3) is exactly INT64_MAX, so the check passes and the family receives the
  // amount, though the call still throws afterwards.
  EXPECT_ANY_THROW((void)M::unsafeGrow(v, INT64_MAX - 3));
  EXPECT_EQ(argsOf("basicUnsafeGrow"), (Args{{INT64_MAX - 3}}));
}

// The unchecked growths by a negative amount, which only they let through,
// give the shorter array holding the elements that fit, at the end they keep
// (the first ones at the back, the last ones at the front), and write
// nothing outside it.
TEST(MutableAlloc, UncheckedGrowthByANegativeAmountKeepsTheElementsThatFit) {
  const MVec v = recording::mfromStd<int>({1, 2, 3});
  struct Case {
    const char* name;
    std::function<MVec()> run;
    std::vector<int> kept;
  };
  // From [1, 2, 3], unsafeGrow -1 keeps [1, 2] and unsafeGrowFront -1 keeps [2, 3]. On the window
  // drop(1), which is [2, 3], unsafeGrowFront -1 keeps [3].
  const std::vector<Case> cases = {
      {"unsafeGrow -1", [&] { return M::unsafeGrow(v, -1); }, {1, 2}},
      {"unsafeGrow -3", [&] { return M::unsafeGrow(v, -3); }, {}},
      {"unsafeGrowFront -1", [&] { return M::unsafeGrowFront(v, -1); }, {2, 3}},
      {"unsafeGrowFront -1, of a window", [&] { return M::unsafeGrowFront(M::drop(1, v), -1); }, {3}},
      {"unsafeGrowFront -3", [&] { return M::unsafeGrowFront(v, -3); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording::clearLog();
    const MVec out = c.run();
    EXPECT_EQ(recording::toStd(out), c.kept);
    // The result's storage holds exactly the kept elements, and no initialisation is asked for.
    EXPECT_EQ(out.store->size(), c.kept.size());
    EXPECT_TRUE(recording::callsOf("basicInitialize").empty());
  }
  EXPECT_EQ(recording::toStd(v), (std::vector<int>{1, 2, 3}));
}

// Copies and moves between slices of one storage give what a memmove of the
// same positions gives; copy refuses every overlapping pair.
RC_GTEST_PROP(MutableAlloc, MovesBetweenSlicesOfOneStorageActAsMemmove, (const std::vector<int>& xs)) {
  const Int n = static_cast<Int>(xs.size());
  RC_PRE(n > 0);
  // Draws a length from 0 to n, then start positions that keep both slices inside the array;
  // inRange excludes its upper bound.
  const Int len = *rc::gen::inRange<Int>(0, n + 1);
  const Int from = *rc::gen::inRange<Int>(0, n - len + 1);
  const Int to = *rc::gen::inRange<Int>(0, n - len + 1);
  const MVec v = recording::mfromStd<int>(xs);
  std::vector<int> model = xs;
  std::memmove(model.data() + to, model.data() + from, static_cast<std::size_t>(len) * sizeof(int));

  // Two non-empty ranges overlap when each starts before the other ends. For n 4, len 2, from 0
  // and to 1, both 0 < 3 and 1 < 2 hold. Empty slices never overlap.
  const bool overlapping = len > 0 && from < to + len && to < from + len;
  const MVec target = M::slice(CallStack(), to, len, v);
  const MVec source = M::slice(CallStack(), from, len, v);
  RC_ASSERT(M::overlaps(target, source) == overlapping);
  if (overlapping) {
    // The refused copy must leave the array unchanged, after which move performs the same
    // transfer.
    RC_ASSERT(raisedBy([&] { M::copy(CallStack(), target, source); }).message() == "overlapping vectors");
    RC_ASSERT(recording::toStd(v) == xs);
    M::move(CallStack(), target, source);
  } else {
    M::copy(CallStack(), target, source);
  }
  RC_ASSERT(recording::toStd(v) == model);
}

}  // namespace mutable_alloc_test
