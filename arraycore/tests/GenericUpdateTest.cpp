// Bulk updates, accumulations and permutations of the generic immutable
// operations, over the recording family: a private copy per result, the
// order of the changes, what is evaluated, and the fixed and caller chains.
#include <Data/Vector/Generic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"

namespace generic_update_test {

namespace G = Data::Vector::Generic;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int, false>;
using IVec = recording::Vec<Int, false>;
using LVec = recording::Vec<Lazy<int>, false>;
using PVec = recording::Vec<std::pair<Int, int>, false>;
using chains::Entry;

namespace {

// The exact call stack expected from every failed bounds check in the update family, running from
// checkIndex through upd to update, with no caller entries; test 658 compares it entry by entry.
const std::vector<Entry> updateChain = chains::indexCheckChain({
    chains::arraycoreSite("checkIndex", "Data.Vector.Generic.Mutable", 1011, 17, 1011, 27),
    chains::arraycoreSite("upd", "Data.Vector.Generic.Mutable", 1007, 28, 1007, 31),
    chains::arraycoreSite("update", "Data.Vector.Generic", 863, 34, 863, 42),
});
// The same kind of fixed chain for the accumulation family, running from checkIndex through upd to
// accum.
const std::vector<Entry> accumChain = chains::indexCheckChain({
    chains::arraycoreSite("checkIndex", "Data.Vector.Generic.Mutable", 1000, 24, 1000, 34),
    chains::arraycoreSite("upd", "Data.Vector.Generic.Mutable", 995, 29, 995, 32),
    chains::arraycoreSite("accum", "Data.Vector.Generic", 946, 36, 946, 43),
});

Vec vec(std::vector<int> xs) { return recording::fromStd<int, false>(std::move(xs)); }
IVec ivec(std::vector<Int> xs) { return recording::fromStd<Int, false>(std::move(xs)); }

// A deferred int that throws the given message only when forced; a case stays silent as long as
// that element is never evaluated.
Lazy<int> failing(const char* what) {
  return Lazy<int>::defer([what]() -> int { throw std::runtime_error(what); });
}

}  // namespace

// Pairs apply in order, so position 0 takes 10 and then 11 and ends at 11; the result has its own
// store and the source keeps 1, 2, 3.
TEST(GenericUpdate, LaterPairsWinAndTheSourceIsUntouched) {
  const Vec v = vec({1, 2, 3});
  const Vec r = G::upd(v, {{0, 10}, {2, 30}, {0, 11}});
  EXPECT_EQ(r.toStd(), (std::vector<int>{11, 2, 30}));
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_NE(r.store, v.store);

  // Even with no pairs the result is a fresh copy, not the source's store.
  const Vec copy = G::upd(v, std::vector<std::pair<Int, int>>{});
  EXPECT_EQ(copy.toStd(), v.toStd());
  EXPECT_NE(copy.store, v.store);

  // Position 1 appears twice and the later value, 8, wins in both the checked and unchecked forms.
  const PVec ps = recording::fromStd<std::pair<Int, int>, false>({{1, 7}, {1, 8}});
  EXPECT_EQ(G::update(v, ps).toStd(), (std::vector<int>{1, 8, 3}));
  EXPECT_EQ(G::unsafeUpdate(v, ps).toStd(), (std::vector<int>{1, 8, 3}));
  EXPECT_EQ(G::unsafeUpd(v, {{2, 0}}).toStd(), (std::vector<int>{1, 2, 0}));
}

TEST(GenericUpdate, TwoArrayFormsUseTheShorterLength) {
  const Vec v = vec({1, 2, 3});
  // The surplus position 99 is never paired, so never tested.
  EXPECT_EQ(G::update_(v, ivec({0, 99}), vec({5})).toStd(), (std::vector<int>{5, 2, 3}));
  // One position and two values make a single pair (2, 5); the value 6 is never used.
  EXPECT_EQ(G::update_(v, ivec({2}), vec({5, 6})).toStd(), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(G::unsafeUpdate_(v, ivec({1, 2}), vec({7, 8})).toStd(), (std::vector<int>{1, 7, 8}));
  // Positions {2,2,7} with values {2,5} pair as (2,2) and (2,5), so element 2 becomes 3*2*5 = 30
  // and position 7 is never paired.
  EXPECT_EQ(G::accumulate_([](int a, int b) { return a * b; }, v, ivec({2, 2, 7}), vec({2, 5})).toStd(),
            (std::vector<int>{1, 2, 30}));

  // When the values end first, the position after the last pair is read
  // (and only read) before the end is found.
  struct Case {
    std::vector<Int> positions;
    std::vector<int> values;
    std::vector<Int> positionReads;
  };
  // Each case gives the positions, the values, and the logged reads of the positions array; for
  // example, {0,99,98} with no values reads only position 0, and no positions read nothing.
  const std::vector<Case> cases = {
      {{0, 99}, {5}, {0, 1}}, {{0, 99, 98}, {}, {0}}, {{2}, {5, 6}, {0}}, {{}, {5}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.positions));
    const auto positions = recording::fromStd<Int>(c.positions);
    recording::clearLog();
    (void)G::update_(v, positions, vec(c.values));
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), c.positionReads);
    recording::clearLog();
    (void)G::accumulate_(std::plus<>{}, v, positions, vec(c.values));
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), c.positionReads);
  }
}

TEST(GenericUpdate, BadPositionsRaiseTheFixedChains) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
    const std::vector<Entry>* chain;
  };
  const Vec v = vec({1, 2, 3});
  const auto plus = [](int a, int b) { return a + b; };
  // Each case is a run that must raise, its expected message of the form (position, length 3), and
  // the fixed chain it must carry.
  const std::vector<Case> cases = {
      {"upd past the end", [&] { (void)G::upd(v, {{3, 0}}); }, "index out of bounds (3,3)", &updateChain},
      {"upd negative", [&] { (void)G::upd(v, {{0, 9}, {-1, 0}}); }, "index out of bounds (-1,3)", &updateChain},
      {"update", [&] { (void)G::update(v, recording::fromStd<std::pair<Int, int>, false>({{5, 0}})); },
       "index out of bounds (5,3)", &updateChain},
      {"update_", [&] { (void)G::update_(v, ivec({4}), vec({0})); }, "index out of bounds (4,3)", &updateChain},
      {"accum", [&] { (void)G::accum(plus, v, std::vector<std::pair<Int, int>>{{3, 1}}); },
       "index out of bounds (3,3)", &accumChain},
      {"accumulate", [&] { (void)G::accumulate(plus, v, recording::fromStd<std::pair<Int, int>, false>({{-2, 1}})); },
       "index out of bounds (-2,3)", &accumChain},
      {"accumulate_", [&] { (void)G::accumulate_(plus, v, ivec({7}), vec({1})); }, "index out of bounds (7,3)",
       &accumChain},
      // Of several wrong pairs the first raises; a pair's position is tested
      // before its value or operand is evaluated, even where the slots hold
      // evaluated values.
      {"upd, the first of two bad positions", [&] { (void)G::upd(v, {{1, 0}, {5, 0}, {-1, 0}}); },
       "index out of bounds (5,3)", &updateChain},
      {"upd, the position before the value",
       [&] { (void)G::upd(v, std::vector<std::pair<Int, Lazy<int>>>{{3, failing("value")}}); },
       "index out of bounds (3,3)", &updateChain},
      {"update_, the first bad position", [&] { (void)G::update_(v, ivec({0, -9, 4}), vec({1, 2, 3})); },
       "index out of bounds (-9,3)", &updateChain},
      {"accum, the position before the operand",
       [&] { (void)G::accum(plus, v, std::vector<std::pair<Int, Lazy<int>>>{{-1, failing("operand")}}); },
       "index out of bounds (-1,3)", &accumChain},
      {"accumulate_, the first bad position", [&] { (void)G::accumulate_(plus, v, ivec({2, 3, -4}), vec({1, 1, 1})); },
       "index out of bounds (3,3)", &accumChain},
      {"upd, the largest position", [&] { (void)G::upd(v, {{std::numeric_limits<Int>::max(), 0}}); },
       "index out of bounds (9223372036854775807,3)", &updateChain},
      {"accum, the smallest position",
       [&] { (void)G::accum(plus, v, std::vector<std::pair<Int, int>>{{std::numeric_limits<Int>::min(), 1}}); },
       "index out of bounds (-9223372036854775808,3)", &accumChain},
  };
  // Each failure is caught as a Platform::Error, and both its message and its full chain are
  // compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(chains::entriesOf(e.callStack()), *c.chain);
  }
  // None of the failed runs changed the source.
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3}));
}

// accum over deferred elements is itself deferred: f runs only when the element is forced.
TEST(GenericUpdate, DeferredAccumulationsChainInPairOrder) {
  int calls = 0;
  const auto f = [&calls](int a, int b) {
    ++calls;
    return a * 10 + b;
  };
  const LVec v = recording::fromStd<Lazy<int>, false>({Lazy<int>::value(1), failing("untouched")});
  // Forcing element 0 computes f(f(1,2),3) = f(12,3) = 123, so f is called twice, in pair order.
  const LVec r = G::accum(f, v, std::vector<std::pair<Int, int>>{{0, 2}, {0, 3}});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(r.toStd()[0].get(), 123);
  EXPECT_EQ(calls, 2);
  // The element that no pair names keeps its state, error and all.
  EXPECT_THROW(r.toStd()[1].get(), std::runtime_error);

  // A failing operand raises only where its element is used.
  const LVec s = G::accum(f, v, std::vector<std::pair<Int, Lazy<int>>>{{1, failing("operand")}});
  // Element 0 is named by no pair, so it reads 1 and the failing operand is never evaluated.
  EXPECT_EQ(s.toStd()[0].get(), 1);
  EXPECT_THROW(s.toStd()[1].get(), std::runtime_error);
}

TEST(GenericUpdate, ModifyForceAndReverseWorkOnCopies) {
  const Vec v = vec({1, 2, 3, 4});
  // The callback writes through the mutable copy's store at its offset plus 1; the source keeps
  // its old values.
  const Vec m = G::modify([](const recording::MVec<int, false>& mv) { (*mv.store)[mv.offset + 1] = 20; }, v);
  EXPECT_EQ(m.toStd(), (std::vector<int>{1, 20, 3, 4}));
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3, 4}));

  // A slice of offset 1 and length 2 over the store 1, 2, 3, 4 holds 2, 3.
  const Vec slice{v.store, 1, 2};
  // force copies only the slice's elements, into storage of exactly its length.
  const Vec f = G::force(slice);
  EXPECT_EQ(f.toStd(), (std::vector<int>{2, 3}));
  EXPECT_EQ(f.store->size(), 2u);

  // reverse reads through the slice's offset, so it gives 3, 2 and not the store's tail.
  EXPECT_EQ(G::reverse(slice).toStd(), (std::vector<int>{3, 2}));
  EXPECT_TRUE(G::reverse(vec({})).toStd().empty());
}

TEST(GenericUpdate, BackpermuteReadsPositionsInOrderAndPushesOnTheCallersChain) {
  const Vec v = vec({10, 20, 30});
  // Positions may repeat and may come in any order.
  EXPECT_EQ(G::backpermute(v, ivec({2, 0, 2})).toStd(), (std::vector<int>{30, 10, 30}));
  EXPECT_TRUE(G::backpermute(v, ivec({})).toStd().empty());
  EXPECT_EQ(G::unsafeBackpermute(v, ivec({1, 1})).toStd(), (std::vector<int>{20, 20}));

  // With the caller's chain passed in, the error carries the library's index-check sites followed
  // by the caller's entries.
  const Platform::Error e = chains::raisedBy([&] { (void)G::backpermute(chains::pushedChain(), v, ivec({0, 3})); });
  EXPECT_EQ(e.message(), "index out of bounds (3,3)");
  std::vector<Entry> want = chains::indexCheckChain({
      chains::arraycoreSite("checkIndex", "Data.Vector.Generic", 1006, 15, 1006, 25),
      chains::arraycoreSite("index", "Data.Vector.Generic", 997, 31, 997, 36),
  });
  want.insert(want.end(), chains::pushedEntries.begin(), chains::pushedEntries.end());
  EXPECT_EQ(chains::entriesOf(e.callStack()), want);

  // A frozen caller chain gains no library sites: the error carries the pushed entries alone.
  const Platform::Error frozen =
      chains::raisedBy([&] { (void)G::backpermute(chains::pushedChain().freeze(), v, ivec({-1})); });
  EXPECT_EQ(chains::entriesOf(frozen.callStack()), chains::pushedEntries);
}

// Each position is read once, in order, and tested as read.
// Pair k of the two-array forms is both reads, position then value, before
// its position is evaluated.
TEST(GenericUpdate, TwoArrayFormsReadBothElementsBeforeThePositionIsEvaluated) {
  // The single position throws when forced, so each form fails only at the point where it
  // evaluates that position.
  const auto positions = recording::fromStd<Lazy<Int>>({Lazy<Int>::defer([]() -> Int { throw std::runtime_error("bad position"); })});
  const auto values = recording::fromStd<int>({5});
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"update_", [&] { (void)G::update_(vec({1, 2}), positions, values); }},
      {"unsafeUpdate_", [&] { (void)G::unsafeUpdate_(vec({1, 2}), positions, values); }},
      {"accumulate_", [&] { (void)G::accumulate_(std::plus<>{}, vec({1, 2}), positions, values); }},
      {"unsafeAccumulate_", [&] { (void)G::unsafeAccumulate_(std::plus<>{}, vec({1, 2}), positions, values); }},
  };
  for (const auto& [name, run] : cases) {
    SCOPED_TRACE(name);
    recording::clearLog();
    try {
      run();
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "bad position");
    }
    // Two logged reads at index 0, one of the positions array and one of the values, come before
    // the throw.
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), (std::vector<Int>{0, 0}));
  }
}

TEST(GenericUpdate, BackpermuteReadsEachPositionOnce) {
  // Position 2 appears twice, yet the log shows each slot of the positions array read once, in
  // order 0, 1, 2.
  const auto positions = recording::fromStd<Int>({2, 0, 2});
  recording::clearLog();
  EXPECT_EQ(G::backpermute(vec({10, 20, 30}), positions).toStd(), (std::vector<int>{30, 10, 30}));
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), (std::vector<Int>{0, 1, 2}));
}

RC_GTEST_PROP(GenericUpdate, UpdMatchesSequentialWrites, (std::vector<int> xs, std::vector<std::pair<unsigned, int>> raw)) {
  // At least one element is needed, since positions are reduced modulo the length.
  RC_PRE(!xs.empty());
  std::vector<std::pair<Int, int>> ps;
  std::vector<int> model = xs;
  // Reducing each raw position modulo the length keeps every pair in bounds, and the model writes
  // them in order, so later pairs win as in upd.
  for (auto [i, x] : raw) {
    const Int k = static_cast<Int>(i % xs.size());
    ps.emplace_back(k, x);
    model[static_cast<std::size_t>(k)] = x;
  }
  RC_ASSERT(G::upd(vec(xs), ps).toStd() == model);
}

RC_GTEST_PROP(GenericUpdate, ReverseTwiceIsIdentity, (std::vector<int> xs)) {
  RC_ASSERT(G::reverse(G::reverse(vec(xs))).toStd() == xs);
}

}  // namespace generic_update_test
