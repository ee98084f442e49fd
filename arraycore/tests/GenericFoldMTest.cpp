// Folds with actions of the generic immutable operations over the recording
// family: the order of the actions, where a stopping context stops, what the
// unprimed and primed forms evaluate, and the empty-array errors.
#include <Data/Vector/Generic.hpp>
#include <Data/Vector/Unboxed.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Lazies.hpp"
#include "Recording.hpp"

namespace generic_fold_m_test {

namespace G = Data::Vector::Generic;
using lazies::failing;
using lazies::failureOf;
using lazies::indexReads;
using lazies::ints;
using lazies::lazyOf;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using Platform::Maybe;
using Platform::Unit;
using Vec = recording::Vec<int>;
using Units = Data::Vector::Unboxed::Vector<Unit>;

TEST(GenericFoldM, ActionsRunInIndexOrderOnTheLastResult) {
  std::vector<std::pair<int, int>> calls;
  const auto step = [&calls](int acc, int x) {
    calls.emplace_back(acc, x);
    // Appends a digit, so the result traces the order: 0, 1, 12, 123.
    return std::optional(acc * 10 + x);
  };
  EXPECT_EQ(G::foldM<Maybe>(step, 0, ints({1, 2, 3})), 123);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {12, 3}}));

  std::vector<Int> positions;
  const auto indexed = [&positions](int acc, Int i, int x) {
    positions.push_back(i);
    return acc + x;
  };
  EXPECT_EQ(G::ifoldM<Id>(indexed, 0, ints({5, 6, 7})), 18);
  EXPECT_EQ(G::ifoldMPrime<Id>(indexed, 0, ints({5, 6, 7})), 18);
  // 0, 1, 2 appears twice, once from ifoldM and once from ifoldMPrime.
  EXPECT_EQ(positions, (std::vector<Int>{0, 1, 2, 0, 1, 2}));

  calls.clear();
  EXPECT_EQ(G::fold1M<Maybe>(step, ints({4})), 4);
  // A one-element fold1M returns the element with no step call.
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(G::fold1MPrime<Maybe>(step, ints({1, 2})), 12);
  // Starting from 1, the single step (1, 2) gives 12.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 2}}));
  // foldM_ runs the actions but returns only Unit.
  EXPECT_EQ(G::foldM_<Maybe>(step, 0, ints({1, 2})), Unit{});
}

TEST(GenericFoldM, AStoppingContextStopsBeforeTheNextElement) {
  const auto step = [](int acc, int x) { return x < 0 ? std::nullopt : std::optional(acc + x); };
  const Vec v = ints({1, -1, 2});
  recording::clearLog();
  EXPECT_FALSE(G::foldM<Maybe>(step, 0, v));
  // The fold fails at index 1, so element 2 is never read.
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1}));
  EXPECT_FALSE(G::foldMPrime_<Maybe>(step, 0, v));
  EXPECT_FALSE(G::fold1M_<Maybe>(step, v));

  using E = Platform::EitherC<std::string>;
  using R = Platform::Either<std::string, int>;
  const auto r = G::ifoldMPrime_<E>(
      [](int acc, Int i, int x) { return x < 0 ? R::left("at " + std::to_string(i)) : R::right(acc + x); }, 0, v);
  ASSERT_TRUE(r.isLeft());
  // The Left carries the index of the first negative element.
  EXPECT_EQ(r.fromLeft(), "at 1");
}

TEST(GenericFoldM, UnprimedFormsLeaveAccumulatorsUnevaluated) {
  // An action yielding a failing value: the unprimed fold completes, the
  // primed one fails right after that action, before element 2 is read.
  const auto yieldsFailure = [](const Lazy<int>& acc, int x) { return x == 1 ? failing("acc") : acc; };
  const Vec v = ints({0, 1, 2});
  const Lazy<int> last = G::foldM<Id>(yieldsFailure, Lazy<int>::value(7), v);
  // The unprimed fold completes; the failure appears only when the result is forced.
  EXPECT_EQ(failureOf([&] { (void)last.get(); }), "acc");
  EXPECT_EQ(G::foldM_<Id>(yieldsFailure, Lazy<int>::value(7), v), Unit{});
  recording::clearLog();
  EXPECT_EQ(failureOf([&] { (void)G::foldMPrime<Id>(yieldsFailure, Lazy<int>::value(7), v); }), "acc");
  // Reads stop at 1, so the primed fold failed before reading element 2.
  EXPECT_EQ(indexReads(), (std::vector<Int>{0, 1}));

  // A failing z: the primed forms evaluate it even over no elements.
  const auto plus = [](int a, int x) { return a + x; };
  const Lazy<int> z = G::foldM<Id>(plus, failing("z"), ints({}));
  // Over no elements the unprimed fold returns z without evaluating it.
  EXPECT_FALSE(z.ready());
  EXPECT_EQ(failureOf([&] { (void)z.get(); }), "z");
  EXPECT_EQ(failureOf([&] { (void)G::foldMPrime<Id>(plus, failing("z"), ints({})); }), "z");
  EXPECT_EQ(failureOf([&] { (void)G::foldMPrime_<Id>(plus, failing("z"), ints({})); }), "z");
  // A z that succeeds is returned as its value.
  EXPECT_EQ(G::foldMPrime<Id>(plus, Lazy<int>::value(3), ints({})), 3);

  // fold1M starts from element 0 as stored; fold1M' evaluates it.
  const auto second = [](const Lazy<int>&, const Lazy<int>& x) { return x; };
  // fold1M starts from element 0 without forcing it, and second discards it.
  EXPECT_EQ(G::fold1M<Id>(second, lazyOf({"x0", 5})).get(), 5);
  // The primed form forces element 0 first, so its failure is raised.
  EXPECT_EQ(failureOf([&] { (void)G::fold1MPrime<Id>(second, lazyOf({"x0", 5})); }), "x0");
}

TEST(GenericFoldM, EmptyArrayFailsTheFold1MForms) {
  const Vec none = ints({});
  int calls = 0;
  const auto step = [&calls](int a, int x) {
    ++calls;
    return std::optional(a + x);
  };
  // A unit array takes any length: one of length -1 or below has no element
  // 0 either, and fails as the empty array does.
  const auto unitStep = [&calls](Unit a, Unit) {
    ++calls;
    return std::optional(a);
  };
  // Lengths -1 and the lowest Int: neither has an element 0.
  const Units below(-1), lowest(std::numeric_limits<Int>::min());
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<chains::Entry> chain;
  };
  // The unprimed and primed forms raise with different call chains; cases pick theirs.
  const auto unprimed = chains::emptyFoldChain(947, "foldl1M", 566, 13, 22);
  const auto primed = chains::emptyFoldChain(995, "foldl1M'", 597, 14, 24);
  const std::vector<Case> cases = {
      {"fold1M", [&] { (void)G::fold1M<Maybe>(step, none); }, unprimed},
      {"fold1M'", [&] { (void)G::fold1MPrime<Maybe>(step, none); }, primed},
      {"fold1M_", [&] { (void)G::fold1M_<Maybe>(step, none); }, unprimed},
      {"fold1M'_", [&] { (void)G::fold1MPrime_<Maybe>(step, none); }, primed},
      {"fold1M of -1 units", [&] { (void)G::fold1M<Maybe>(unitStep, below); }, unprimed},
      {"fold1M' of -1 units", [&] { (void)G::fold1MPrime<Maybe>(unitStep, below); }, primed},
      {"fold1M_ of the fewest units", [&] { (void)G::fold1M_<Maybe>(unitStep, lowest); }, unprimed},
      {"fold1M'_ of the fewest units", [&] { (void)G::fold1MPrime_<Maybe>(unitStep, lowest); }, primed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Platform::Error e = chains::raisedBy(c.run);
    EXPECT_EQ(e.message(), "Data.Stream.Monadic: empty stream");
    EXPECT_EQ(chains::entriesOf(e.callStack()), c.chain);
  }
  // No case calls step or unitStep.
  EXPECT_EQ(calls, 0);
  // foldM over the empty array returns the seed 9 unchanged.
  EXPECT_EQ(G::foldM<Maybe>(step, 9, none), 9);
  EXPECT_EQ(G::foldM_<Maybe>(step, 9, none), Unit{});
}

RC_GTEST_PROP(GenericFoldM, FoldsAgreeWithTheModel, (const std::vector<int>& xs, int limit)) {
  const Vec v = recording::fromStd<int>(xs);
  // Int accumulators: no sum of ints overflows them.
  const auto minus = [](Int a, int x) { return a - x; };
  RC_ASSERT(G::foldM<Id>(minus, Int{5}, v) == std::accumulate(xs.begin(), xs.end(), Int{5}, minus));
  // In a context that stops at the first element above the limit.
  const auto capped = [limit](Int a, int x) { return x > limit ? std::nullopt : std::optional(a - x); };
  std::optional<Int> model = 5;
  for (int x : xs) {
    model = capped(*model, x);
    // The model stops at the first nullopt, just as the context does.
    if (!model) break;
  }
  RC_ASSERT(G::foldMPrime<Maybe>(capped, Int{5}, v) == model);
  // foldM_ is checked only on whether it completed.
  RC_ASSERT(G::foldM_<Maybe>(capped, Int{5}, v).has_value() == model.has_value());
}

}  // namespace generic_fold_m_test
