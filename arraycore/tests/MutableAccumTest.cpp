/*
 * Tests the mutable-vector update and accumulate operations, which take a stream of (index, value)
 * pairs and write each into an array in stream order. The pairs helper builds the streams from
 * scripts, and a std::nullopt entry in a script adds no pair. The recording vector logs each class
 * call, so the tests can count length queries and reads. The tests check each operation's result,
 * check that a bad index raises with its call chain after earlier pairs have landed, check that
 * accum stores its result deferred, and compare update with plain assignment in a property.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace mutable_accum_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using MVec = recording::MVec<int>;
using Pair = std::pair<Int, int>;
using PVec = recording::Vec<Pair>;

using chains::Entry;
using chains::entriesOf;
using chains::pushedChain;
using chains::pushedEntries;
using chains::raisedBy;

namespace {

// Wraps a scripted stream into a monadic bundle of unknown size, so the operations under test get
// no length hint.
auto pairs(std::vector<std::optional<Pair>> script) {
  return B::fromStream<PVec>(streams::scripted<Platform::Id, Pair>(std::move(script)), SZ::Unknown());
}

// Expected frames above the caller for an index failure. update and accum raise from different
// sites, so the flag picks which pair of frames indexCheckChain wraps.
std::vector<Entry> accumChain(bool update) {
  auto mutableSite = [](const char* fn, int sl, int sc, int el, int ec) {
    return chains::arraycoreSite(fn, "Data.Vector.Generic.Mutable", sl, sc, el, ec);
  };
  return chains::indexCheckChain(update ? std::vector<Entry>{mutableSite("checkIndex", 1011, 17, 1011, 27),
                                                              mutableSite("upd", 1007, 28, 1007, 31)}
                                        : std::vector<Entry>{mutableSite("checkIndex", 1000, 24, 1000, 34),
                                                              mutableSite("upd", 995, 29, 995, 32)});
}

auto plus = [](int a, int b) { return a + b; };

}  // namespace

TEST(MutableAccum, PairsApplyInStreamOrderAndSkipsWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(const MVec&)> run;
    std::vector<int> after;
  };
  // Each case starts from [0, 1, 2]. accum with plus gives 1 + 10 + 5 = 16 at index 1, and
  // unsafeAccum adds 7 to the 2 at index 2 to give 9.
  const std::vector<Case> cases = {
      {"update, last wins", [](const MVec& v) { M::update(CallStack(), v, pairs({Pair{0, 7}, Pair{0, 8}})); },
       {8, 1, 2}},
      {"accum, pairs compose", [](const MVec& v) { M::accum(plus, v, pairs({Pair{1, 10}, Pair{1, 5}})); },
       {0, 16, 2}},
      // The old element comes first, the pair's value second: 1 - 10, then - 5.
      {"accum, old element first",
       [](const MVec& v) { M::accum([](int old, int b) { return old - b; }, v, pairs({Pair{1, 10}, Pair{1, 5}})); },
       {0, -14, 2}},
      {"unsafeUpdate", [](const MVec& v) { M::unsafeUpdate(v, pairs({Pair{2, 7}, std::nullopt})); }, {0, 1, 7}},
      {"unsafeAccum", [](const MVec& v) { M::unsafeAccum(plus, v, pairs({std::nullopt, Pair{2, 7}})); }, {0, 1, 9}},
      {"update, no pairs", [](const MVec& v) { M::update(v, pairs({std::nullopt})); }, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MVec v = recording::mfromStd<int>({0, 1, 2});
    recording::clearLog();
    c.run(v);
    EXPECT_EQ(recording::toStd(v), c.after);
    // The array's length is asked for at most once per call.
    EXPECT_LE(recording::callsOf("basicLength").size(), 1u);
  }
}

TEST(MutableAccum, AFailingIndexStopsAfterTheEarlierPairsWithItsChain) {
  struct Case {
    const char* name;
    std::function<void(const CallStack&, const MVec&)> run;
    std::string message;
    std::vector<Entry> above;
    std::vector<int> after;
  };
  // In the first case, (0,7) is written before (3,8) fails on a length-3 array. So (1,9) is never
  // applied and the array ends as [7, 1, 2].
  const std::vector<Case> cases = {
      {"update (0,7), (3,8)",
       [](const CallStack& cs, const MVec& v) { M::update(cs, v, pairs({Pair{0, 7}, Pair{3, 8}, Pair{1, 9}})); },
       "index out of bounds (3,3)", accumChain(true), {7, 1, 2}},
      {"accum (-1,5)", [](const CallStack& cs, const MVec& v) { M::accum(cs, plus, v, pairs({Pair{-1, 5}})); },
       "index out of bounds (-1,3)", accumChain(false), {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs each case with an empty caller chain and with a pushed one. A non-empty caller's
    // entries are expected after the library's own frames.
    for (const CallStack& caller : {CallStack(), pushedChain()}) {
      const MVec v = recording::mfromStd<int>({0, 1, 2});
      recording::clearLog();
      const auto e = raisedBy([&] { c.run(caller, v); });
      EXPECT_EQ(e.message(), c.message);
      std::vector<Entry> expected = c.above;
      if (!caller.empty()) expected.insert(expected.end(), pushedEntries.begin(), pushedEntries.end());
      EXPECT_EQ(entriesOf(e.callStack()), expected);
      EXPECT_EQ(recording::toStd(v), c.after);
    }
    // A frozen caller chain takes no further frames, so only the pushed entries remain.
    const auto frozen = raisedBy([&] { c.run(pushedChain().freeze(), recording::mfromStd<int>({0, 1, 2})); });
    EXPECT_EQ(entriesOf(frozen.callStack()), pushedEntries);
  }
  // Nothing is read for the failing pair.
  recording::clearLog();
  (void)raisedBy([] { M::accum(plus, recording::mfromStd<int>({0, 1, 2}), pairs({Pair{-1, 5}})); });
  // accum checks the index before reading the old element, so the failing pair leaves no
  // basicUnsafeRead in the log.
  EXPECT_TRUE(recording::callsOf("basicUnsafeRead").empty());
}

TEST(MutableAccum, AccumStoresTheApplicationUnevaluated) {
  using LMVec = recording::MVec<Lazy<int>>;
  const LMVec v = recording::mfromStd<Lazy<int>>({Lazy<int>::value(1)});
  // The combining function throws, yet accum returns normally. The exception appears only when the
  // stored element is forced.
  M::accum([](int, int) -> int { throw std::runtime_error("applied"); }, v, pairs({Pair{0, 2}}));
  EXPECT_THROW((void)(*v.store)[0].get(), std::runtime_error);
}

RC_GTEST_PROP(MutableAccum, UpdateMatchesAssigningEachPairInTurn, (const std::vector<int>& xs)) {
  // inRange(0, 0) is empty, so an empty array could yield no indices.
  RC_PRE(!xs.empty());
  const Int n = static_cast<Int>(xs.size());
  const auto ps = *rc::gen::container<std::vector<Pair>>(
      rc::gen::pair(rc::gen::inRange<Int>(0, n), rc::gen::arbitrary<int>()));
  std::vector<int> model = xs;
  // The model assigns each pair in turn, so a later pair at the same index overwrites an earlier
  // one.
  for (const auto& [i, b] : ps) model[static_cast<std::size_t>(i)] = b;
  const MVec v = recording::mfromStd<int>(xs);
  M::update(CallStack(), v, pairs(std::vector<std::optional<Pair>>(ps.begin(), ps.end())));
  RC_ASSERT(recording::toStd(v) == model);
}

}  // namespace mutable_accum_test
