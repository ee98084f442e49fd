// Construction with actions, appending from non-empty lists, comparisons by
// the element type's order, and the second forms of cmpBy and imapM, over the
// recording family.
#include <Data/Vector.hpp>
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <Data/List/NonEmpty.hpp>
#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Ordering.hpp>

#include "Chains.hpp"
#include "Recording.hpp"

namespace generic_construct_m_test {

namespace G = Data::Vector::Generic;
using Platform::Int;
using Platform::Ordering;
using Rec = recording::Vec<int>;
using Quiet = recording::Vec<int, false>;

namespace {
Quiet quiet(std::vector<int> xs) { return recording::fromStd<int, false>(std::move(xs)); }
}  // namespace

// Actions run in order, each once; a count that is not positive runs none.
TEST(GenericConstructM, ActionsRunInOrderAndCountsClampAtZero) {
  std::vector<std::string> log;
  // Appended, not "f" + s: GCC 12 warns falsely on that at -O3.
  const auto gen = [&log](Int i) { return log.push_back(std::string("f").append(std::to_string(i))), static_cast<int>(10 * i); };
  EXPECT_EQ((G::generateM<Quiet, Platform::Id>(3, gen).toStd()), (std::vector<int>{0, 10, 20}));
  const auto twice = [&log](int x) { return log.push_back(std::string("g").append(std::to_string(x))), 2 * x; };
  EXPECT_EQ((G::iterateNM<Quiet, Platform::Id>(1, twice, 5).toStd()), std::vector<int>{5});
  EXPECT_EQ((G::iterateNM<Quiet, Platform::Id>(3, twice, 5).toStd()), (std::vector<int>{5, 10, 20}));
  int runs = 0;
  EXPECT_EQ((G::replicateM<Quiet, Platform::Id>(3, [&runs] { return ++runs; }).toStd()), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(log, (std::vector<std::string>{"f0", "f1", "f2", "g5", "g10"}));

  log.clear();
  const auto never = [&log](int s) { return log.push_back("u"), std::optional(std::pair(s, s)); };
  EXPECT_TRUE(G::null(G::generateM<Quiet, Platform::Id>(0, gen)));
  EXPECT_TRUE(G::null(G::replicateM<Quiet, Platform::Id>(-1, [&runs] { return ++runs; })));
  EXPECT_TRUE(G::null(G::iterateNM<Quiet, Platform::Id>(0, twice, 1)));
  EXPECT_TRUE(G::null(G::unfoldrExactNM<Quiet, Platform::Id>(0, [](int s) { return std::pair(s, s); }, 1)));
  EXPECT_TRUE(G::null(G::unfoldrNM<Quiet, Platform::Id>(-3, never, 1)));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(runs, 3);
}

TEST(GenericConstructM, UnfoldsStopAtTheBoundOrTheFirstEmptyStep) {
  int calls = 0;
  const auto always = [&calls](int s) { return ++calls, std::optional(std::pair(s, s + 1)); };
  EXPECT_EQ((G::unfoldrNM<Quiet, Platform::Id>(2, always, 7).toStd()), (std::vector<int>{7, 8}));
  EXPECT_EQ(calls, 2);
  calls = 0;
  const auto once = [&calls](int s) { return ++calls == 1 ? std::optional(std::pair(s, s)) : std::nullopt; };
  EXPECT_EQ((G::unfoldrNM<Quiet, Platform::Id>(2, once, 4).toStd()), std::vector<int>{4});
  EXPECT_EQ(calls, 2);
  // Five pairs and then none: storage grown to 8 (by 1, 1, 2, 4).
  recording::clearLog();
  const Rec five = G::unfoldrM<Rec, Platform::Id>(
      [](int s) { return s < 5 ? std::optional(std::pair(s, s + 1)) : std::nullopt; }, 0);
  EXPECT_EQ(five.toStd(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeGrow"), (std::vector<Int>{1, 1, 2, 4}));
  EXPECT_EQ(five.store->size(), 8u);
  // A context that stops ends the gathering there.
  calls = 0;
  const auto stop = [&calls](int s) -> std::optional<std::optional<std::pair<int, int>>> {
    if (++calls == 2) return std::nullopt;
    return std::optional(std::pair(s, s));
  };
  EXPECT_FALSE((G::unfoldrM<Quiet, Platform::Maybe>(stop, 0)));
  EXPECT_EQ(calls, 2);
}

// A context that stops ends the gathering with its stop, and nothing is
// allocated for the array: not even with a count far beyond what memory
// holds, which only the actions that ran could ever have filled.
TEST(GenericConstructM, AStopBeforeTheCountAllocatesNothing) {
  struct Case {
    std::string name;
    std::function<std::optional<Rec>()> run;
    int actions;  // run before the stop
  };
  int calls = 0;
  const auto stopAtSecond = [&calls]() -> std::optional<int> {
    return ++calls == 2 ? std::nullopt : std::optional(7);
  };
  const std::vector<Case> cases = {
      {"generateM", [&] { return G::generateM<Rec, Platform::Maybe>(Platform::maxInt, [&](Int) { return stopAtSecond(); }); }, 2},
      {"replicateM", [&] { return G::replicateM<Rec, Platform::Maybe>(Platform::maxInt, stopAtSecond); }, 2},
      {"iterateNM", [&] { return G::iterateNM<Rec, Platform::Maybe>(Platform::maxInt, [&](int) { return stopAtSecond(); }, 1); }, 2},
      {"unfoldrExactNM",
       [&] {
         return G::unfoldrExactNM<Rec, Platform::Maybe>(
             Platform::maxInt, [&](int s) -> std::optional<std::pair<int, int>> {
               if (!stopAtSecond()) return std::nullopt;
               return std::pair(s, s + 1);
             }, 0);
       },
       2},
  };
  for (const Case& c : cases) {
    calls = 0;
    recording::clearLog();
    std::optional<Rec> got;
    EXPECT_NO_THROW(got = c.run()) << c.name;
    EXPECT_FALSE(got.has_value()) << c.name;
    EXPECT_EQ(calls, c.actions) << c.name;
    EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty()) << c.name;
  }
}

TEST(GenericAppend, ConcatNEIsConcatOfTheWholeList) {
  using NE = Data::List::NonEmpty::NonEmpty<Quiet>;
  const Quiet a = quiet({1, 2}), b = quiet({3});
  const Quiet single = G::concatNE(NE(a, Platform::List<Quiet>()));
  EXPECT_EQ(single.toStd(), a.toStd());
  EXPECT_NE(single.store, a.store);
  EXPECT_EQ(G::concatNE(NE(a, Platform::fromRange(std::vector<Quiet>{quiet({}), b}))).toStd(),
            (std::vector<int>{1, 2, 3}));
}

// A concat total that wraps back to a non-negative number raises the size
// overflow before anything is allocated (it would otherwise allocate too
// little and copy past it).
TEST(GenericAppend, ConcatTotalsThatWrapBackRaise) {
  const Quiet huge{std::make_shared<std::vector<int>>(), 0, Platform::maxInt};
  const Platform::Error e = chains::raisedBy([&] { (void)G::concat({huge, huge, quiet({1, 2, 3})}); });
  EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: 1");
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            std::vector<chains::Entry>{chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)});
}

// The element type's own order: lengths are not compared first, a proper
// prefix is less, and an unordered pair (NaN) answers greater.
TEST(GenericCompare, EqAndCmpByTheElementOrder) {
  struct Row {
    std::vector<double> a, b;
    bool equal;
    Ordering order;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {{}, {}, true, Ordering::EQ},
      {{1, 2}, {1, 2, 0}, false, Ordering::LT},
      {{1, 2, 0}, {1, 2}, false, Ordering::GT},
      {{1, 5}, {2, 0}, false, Ordering::LT},
      {{nan}, {nan}, false, Ordering::GT},
      {{-0.0}, {0.0}, true, Ordering::EQ},
  };
  for (const Row& r : rows) {
    const auto a = recording::fromStd<double, false>(r.a), b = recording::fromStd<double, false>(r.b);
    EXPECT_EQ(G::eq(a, b), r.equal);
    EXPECT_EQ(G::cmp(a, b), r.order);
  }
}

// The second form of cmpBy takes each array's length and indexing.
TEST(GenericCompare, CmpByWithTheOperationsGiven) {
  using VI = Data::Vector::Generic::Base::VectorImpl<Rec>;
  const Rec a = recording::fromStd<int>({1, 5, 9}), b = recording::fromStd<int>({1, 7});
  recording::clearLog();
  EXPECT_EQ(G::cmpBy(&VI::basicLength, &VI::basicUnsafeIndexM, &VI::basicLength, &VI::basicUnsafeIndexM,
                     [](int x, int y) { return x <=> y; }, a, b),
            Ordering::LT);
  // Positions 0 and 1 of each array, nothing beyond the deciding pair.
  EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), (std::vector<Int>{0, 0, 1, 1}));
}

// cmpBy reads the two arrays position by position, a's element first, and
// stops at the deciding position: a pair that differs, or the end of one
// array. When a ends first, b's element there is still read (not used).
TEST(GenericCompare, CmpByReadsUpToTheDecidingPosition) {
  struct Case {
    std::vector<int> a, b;
    Ordering order;
    std::vector<Int> readsOfA, readsOfB;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {1, 2, 0}, Ordering::LT, {0, 1}, {0, 1, 2}},
      {{1, 2, 0}, {1, 2}, Ordering::GT, {0, 1, 2}, {0, 1}},
      {{}, {1}, Ordering::LT, {}, {0}},
      {{}, {}, Ordering::EQ, {}, {}},
      {{1, 5}, {2, 0}, Ordering::LT, {0}, {0}},
      {{4}, {4}, Ordering::EQ, {0}, {0}},
  };
  const auto f = [](int x, int y) { return x <=> y; };
  for (const Case& c : cases) {
    recording::clearLog();
    EXPECT_EQ(G::cmpBy(f, recording::fromStd<int>(c.a), quiet(c.b)), c.order);
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), c.readsOfA);
    recording::clearLog();
    EXPECT_EQ(G::cmpBy(f, quiet(c.a), recording::fromStd<int>(c.b)), c.order);
    EXPECT_EQ(recording::firstArgsOf("basicUnsafeIndexM"), c.readsOfB);
  }
}

// A unit array is its length alone, so its length is not bounded by memory.
// Traversed with actions, it stops at the context's failure as a short array
// does: nothing is sized by its length before the actions have run.
TEST(GenericMapM, AStopOverAUnitArrayOfAnyLengthAllocatesNothing) {
  using Units = Data::Vector::Unboxed::Vector<Platform::Unit>;
  using U = Platform::Unit;
  using VI = Data::Vector::Generic::Base::VectorImpl<Units>;
  int calls = 0;
  const auto stopAtSecond = [&calls]() -> std::optional<int> { return ++calls == 2 ? std::nullopt : std::optional(7); };
  const auto f = [&](U) { return stopAtSecond(); };
  const auto fi = [&](Int, U) { return stopAtSecond(); };
  const auto g = [&](U, U) { return stopAtSecond(); };
  const auto gi = [&](Int, U, U) { return stopAtSecond(); };
  const std::vector<std::pair<std::string, std::function<std::optional<Rec>(const Units&)>>> ops = {
      {"mapM", [&](const Units& u) { return G::mapM<Platform::Maybe, Rec>(f, u); }},
      {"imapM", [&](const Units& u) { return G::imapM<Platform::Maybe, Rec>(fi, u); }},
      {"forM", [&](const Units& u) { return G::forM<Platform::Maybe, Rec>(u, f); }},
      {"iforM", [&](const Units& u) { return G::iforM<Platform::Maybe, Rec>(u, fi); }},
      {"imapM, operations given",
       [&](const Units& u) { return G::imapM<Platform::Maybe, Rec>(&VI::basicLength, &VI::basicUnsafeIndexM, fi, u); }},
      {"zipWithM", [&](const Units& u) { return G::zipWithM<Platform::Maybe, Rec>(g, u, u); }},
      {"izipWithM", [&](const Units& u) { return G::izipWithM<Platform::Maybe, Rec>(gi, u, u); }},
  };
  for (const Int n : {Platform::maxInt, Int{1} << 40})
    for (const auto& [name, run] : ops) {
      SCOPED_TRACE(name + " over " + std::to_string(n) + " units");
      calls = 0;
      recording::clearLog();
      std::optional<Rec> got;
      EXPECT_NO_THROW(got = run(Units(n)));
      EXPECT_FALSE(got.has_value());
      EXPECT_EQ(calls, 2);
      EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
    }
}

// The second form of imapM: the context, the source's length and indexing,
// and the result type.
TEST(GenericMapM, ImapMWithTheOperationsGiven) {
  using VI = Data::Vector::Generic::Base::VectorImpl<Quiet>;
  std::vector<Int> positions;
  const auto r = G::imapM<Platform::Maybe, Quiet>(
      &VI::basicLength, &VI::basicUnsafeIndexM,
      [&positions](Int i, int x) { return positions.push_back(i), std::optional(x * 2); }, quiet({3, 4}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->toStd(), (std::vector<int>{6, 8}));
  EXPECT_EQ(positions, (std::vector<Int>{0, 1}));
}

// sequence runs the stored actions in index order.
TEST(GenericMapM, SequenceRunsTheStoredActionsInOrder) {
  using Acts = recording::Vec<std::optional<int>, false>;
  const auto acts = recording::fromStd<std::optional<int>, false>({1, 2, 3});
  const auto all = G::sequence<Platform::Maybe, Quiet>(acts);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE((G::sequence<Platform::Maybe, Quiet>(recording::fromStd<std::optional<int>, false>({1, std::nullopt, 3}))));
  (void)sizeof(Acts);
}

// In the identity context an action is its result and running it evaluates
// nothing: sequence stores the results as they are and sequence_ drops them.
// A context that inspects or runs its actions evaluates each, in index order.
TEST(GenericMapM, SequenceInTheIdentityContextEvaluatesNoAction) {
  using Boxed = Data::Vector::Vector<int>;
  const Boxed acts = G::fromList<Boxed>(std::vector<Platform::Lazy<int>>{
      Platform::Lazy<int>::value(1), Platform::Lazy<int>::defer([]() -> int { throw std::runtime_error("action 1"); }),
      Platform::Lazy<int>::value(3)});
  EXPECT_EQ(G::sequence_<Platform::Id>(acts), Platform::Unit{});
  const Boxed results = G::sequence<Platform::Id>(acts);
  ASSERT_EQ(G::length(results), 3);
  EXPECT_EQ(G::at(results, 2).get(), 3);
  EXPECT_THROW((void)G::at(results, 1).get(), std::runtime_error);

  std::vector<int> ran;
  std::vector<Platform::Lazy<int>> effects;
  for (int i = 0; i < 3; ++i) effects.push_back(Platform::Lazy<int>::defer([&ran, i] { return ran.push_back(i), i; }));
  (void)G::sequence_<Platform::Direct>(G::fromList<Boxed>(effects));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_THROW((void)G::sequence_<Platform::Direct>(acts), std::runtime_error);
}

RC_GTEST_PROP(GenericCompare, CmpAgreesWithTheModel, (std::vector<int> a, std::vector<int> b)) {
  RC_ASSERT(G::cmp(quiet(a), quiet(b)) == Platform::toOrdering(a <=> b));
  RC_ASSERT(G::eq(quiet(a), quiet(b)) == (a == b));
}

}  // namespace generic_construct_m_test
