// The monadic bundle operations: comparisons, searches and folds.
#include <Data/Vector/Fusion/Bundle/Monadic.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace bundle_fold_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Platform::Direct;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;
using Script = std::vector<std::optional<int>>;
using streams::elemsOf;
using streams::logged;

// ---------------------------------------------------------------------------
// Searches

TEST(BundleSearches, EqByDecidesFromHintsWithoutStepping) {
  // Each row pairs two hints with whether eqBy had to step. The two streams hold equal elements,
  // so a row decided from the hints alone must answer false. Rows where one side is Unknown, or
  // Max is set against Max, can only be decided by stepping.
  struct Case {
    SZ::Size a, b;
    bool stepped;
  };
  const std::vector<Case> cases = {
      {SZ::Exact(Int{3}), SZ::Exact(Int{4}), false}, {SZ::Exact(Int{5}), SZ::Max(Int{4}), false},
      {SZ::Max(Int{4}), SZ::Exact(Int{5}), false},   {SZ::Max(Int{4}), SZ::Max(Int{2}), true},
      {SZ::Unknown(), SZ::Exact(Int{2}), true},
  };
  for (const Case& c : cases) {
    // Both streams write into the same log, tagged 'a' and 'b', so any step on either side makes
    // it non-empty.
    auto log = std::make_shared<std::string>();
    const bool same = B::eqBy([](int x, int y) { return x == y; }, logged({1, 2}, log, 'a', c.a), logged({1, 2}, log, 'b', c.b));
    EXPECT_EQ(!log->empty(), c.stepped) << SZ::show(c.a) << " " << SZ::show(c.b);
    // The hints say the lengths differ while the elements agree, so false shows that the hints
    // alone decided the answer.
    if (!c.stepped) {
      EXPECT_FALSE(same);
    }
  }
}

// The size test reads A's count before B's, and only the counts of the forms
// it compares: with both counts failing, A's failure is the one raised; Max
// against Max, or a hint Unknown, reads no count and compares the elements.
TEST(BundleSearches, EqByReadsTheComparedCountsAFirst) {
  using Form = SZ::Size::Form;
  // A hint of the given form whose count raises the given text when forced, so the test can see
  // which counts eqBy reads and in what order.
  const auto failing = [](Form f, const char* what) {
    return SZ::Size(f, Lazy<Int>::defer([what]() -> Int { Platform::raise(what, Platform::CallStack()); }));
  };
  struct Case {
    Form a, b;
    std::optional<std::string> raised;
  };
  const std::vector<Case> cases = {
      {Form::Exact, Form::Exact, "A's count"}, {Form::Exact, Form::Max, "A's count"},
      {Form::Max, Form::Exact, "A's count"},   {Form::Max, Form::Max, std::nullopt},
      {Form::Exact, Form::Unknown, std::nullopt}, {Form::Unknown, Form::Exact, std::nullopt},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<std::string>();
    auto a = logged({1, 2}, log, 'a', failing(c.a, "A's count"));
    auto b = logged({1, 2}, log, 'b', failing(c.b, "B's count"));
    const auto eq = [&] { return B::eqBy([](int x, int y) { return x == y; }, a, b); };
    // When a count is read it raises before any step, so the log stays empty. In the Exact/Exact
    // row A's count is raised, which shows A is read before B.
    if (c.raised) {
      EXPECT_EQ(chains::raisedBy(eq).message(), *c.raised);
      EXPECT_EQ(*log, "");
    } else {
      // With no count read, the elements decide: a and b are stepped in turn for two yields and
      // the end, giving "ababab".
      EXPECT_TRUE(eq());
      EXPECT_EQ(*log, "ababab");
    }
  }
}

// Steps are taken as pairs, A first, and stop at the first unequal pair. For {1, 2} against {1}
// the log is a1 b1 a2 b-end, and both empty streams still step b after a ends. In the last row a
// skip is taken within A's turn, so a-skip a1 b1 a-end b-skip b-end reads "aababb".
TEST(BundleSearches, PairsAreFormedAThenB) {
  struct Case {
    Script a, b;
    bool equal;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {1}, false, "abab"},
      {{1}, {1, 2}, false, "abab"},
      {{1, 2, 3}, {1, 5, 3}, false, "abab"},
      {{}, {}, true, "ab"},
      {{std::nullopt, 1}, {1, std::nullopt}, true, "aababb"},
  };
  for (const Case& c : cases) {
    auto log = std::make_shared<std::string>();
    EXPECT_EQ(B::eqBy([](int x, int y) { return x == y; }, logged(c.a, log, 'a'), logged(c.b, log, 'b')), c.equal);
    EXPECT_EQ(*log, c.steps);
  }
}

// The hints claim lengths 3 and 4 whatever the rows hold, so a correct answer shows they are not
// used. A proper prefix is LT, and the first unequal element decides: 3 > 2 gives GT even though
// the other side is longer.
TEST(BundleSearches, CmpByIsLexicographicAndIgnoresHints) {
  struct Case {
    std::vector<int> a, b;
    Platform::Ordering answer;
  };
  using Platform::Ordering;
  const std::vector<Case> cases = {
      {{1, 2}, {1, 2, 0}, Ordering::LT},
      {{1, 2, 0}, {1, 2}, Ordering::GT},
      {{1, 3}, {1, 2, 9}, Ordering::GT},
      {{}, {}, Ordering::EQ},
  };
  for (const Case& c : cases)
    EXPECT_EQ(B::cmpBy([](int x, int y) { return x <=> y; }, streams::bundleOf<Vec>(c.a, SZ::Exact(Int{3})),
                       streams::bundleOf<Vec>(c.b, SZ::Exact(Int{4}))),
              c.answer);
}

TEST(BundleSearches, SearchesStopAtTheFirstHit) {
  auto log = std::make_shared<std::string>();
  // 2 is found on the second step, so the log holds only two steps.
  EXPECT_TRUE(B::elem(2, logged({1, 2, 3}, log)));
  EXPECT_EQ(*log, "ss");
  log->clear();
  EXPECT_FALSE(B::notElem(2, logged({1, 2, 3}, log)));
  EXPECT_EQ(*log, "ss");
  log->clear();
  EXPECT_FALSE(B::elem(2, logged({}, log)));
  // The index counts yields only: 5 is at 0 and 7 is at 1, with the skip between them not counted.
  EXPECT_EQ(B::findIndex([](int x) { return x == 7; }, logged({5, std::nullopt, 7}, log)), std::optional<Int>(1));
  log->clear();
  auto seen = std::make_shared<std::string>();
  // In the Direct context the predicate runs once per element up to the hit, giving "12", and the
  // third element is never stepped.
  auto hit = B::findM([seen](int x) {
    *seen += std::to_string(x);
    return x == 2;
  }, logged<Direct>({1, 2, 3}, log));
  EXPECT_EQ(hit, std::optional<int>(2));
  EXPECT_EQ(*seen, "12");
  EXPECT_EQ(*log, "ss");
  log->clear();
  // With no hit, find steps the three yields and the end.
  EXPECT_EQ(B::find([](int x) { return x > 5; }, logged({1, 2, 3}, log)), std::nullopt);
  EXPECT_EQ(*log, "ssss");
}

// ---------------------------------------------------------------------------
// Folds

TEST(BundleFolds, LeftAndRightAndTheirOrderOfEffects) {
  auto b = streams::bundleOf<Vec>({1, 2, 3}, SZ::Exact(Int{3}));
  // foldlM gives ((0 - 1) - 2) - 3 = -6; foldr gives 1 - (2 - (3 - 0)) = 2; foldr1 gives 1 - (2 -
  // 3) = 2.
  EXPECT_EQ(B::foldlM([](int a, int x) { return a - x; }, 0, b), -6);
  EXPECT_EQ(B::foldr([](int x, int r) { return x - r; }, 0, b), 2);
  EXPECT_EQ(B::foldr1([](int x, int r) { return x - r; }, b), 2);
  auto log = std::make_shared<std::string>();
  auto rec = [log](int x, int r) {
    *log += 'f' + std::to_string(x);
    return r;
  };
  (void)B::foldrM(rec, 0, logged<Direct>({1, 2, 3}, log));
  // foldrM in Direct steps the whole stream, three yields and the end, before calling f, and then
  // calls f from the last element back to the first.
  EXPECT_EQ(*log, "ssssf3f2f1");
  log->clear();
  (void)B::foldlM([log](int a, int x) {
    *log += 'f' + std::to_string(x);
    return a;
  }, 0, logged<Direct>({1, 2, 3}, log));
  // foldlM calls f after each yield, before the next step.
  EXPECT_EQ(*log, "sf1sf2sf3s");
  log->clear();
  // Pure code with an f that ignores the rest stops after the first element.
  EXPECT_EQ(B::foldr([](int x, Lazy<int>) { return x * 10; }, 0, logged({4, 5, 6}, log)), 40);
  EXPECT_EQ(*log, "s");
  log->clear();
  // mapM_ runs each action right after its step, just as foldlM does.
  EXPECT_EQ(B::mapM_([log](int x) {
    *log += 'f' + std::to_string(x);
    return Platform::Unit{};
  }, logged<Direct>({1, 2}, log)), Platform::Unit{});
  EXPECT_EQ(*log, "sf1sf2s");
}

// A single element is returned as it is; f is never called.
TEST(BundleFolds, OneElementAndEvaluation) {
  int calls = 0;
  auto counted = [&calls](int a, int x) {
    ++calls;
    return a + x;
  };
  auto one = streams::bundleOf<Vec>({9}, SZ::Exact(Int{1}));
  EXPECT_EQ(B::foldl1Prime(counted, one), 9);
  EXPECT_EQ(B::foldr1(counted, one), 9);
  EXPECT_EQ(calls, 0);
  // foldl' raises a failing accumulator before the next step; foldl hands it on.
  auto log = std::make_shared<std::string>();
  // Elements arrive as deferred values over an Unknown hint, and each step adds 's' to the log.
  auto lazyIn = B::map([](int x) { return x; },
                       B::fromStream<LVec>(streams::scripted<Id, Lazy<int>>(
                                               {Lazy<int>::value(1), Lazy<int>::value(2), Lazy<int>::value(3)},
                                               [log](std::size_t) { *log += 's'; }),
                                           SZ::Unknown()));
  auto failsAt2 = [](int a, int x) -> int {
    if (x == 2) Platform::raise("acc", Platform::CallStack());
    return a + x;
  };
  // foldl' forces the accumulator after each step, so the failure at x = 2 is raised after two
  // steps.
  EXPECT_THROW((void)B::foldlPrime(failsAt2, 0, lazyIn), Platform::Error);
  EXPECT_EQ(*log, "ss");
  log->clear();
  // foldl does not force the accumulator, so all four steps run and the failure waits inside the
  // result.
  auto deferred = B::foldl(failsAt2, 0, lazyIn);
  EXPECT_EQ(*log, "ssss");
  EXPECT_THROW(deferred.get(), Platform::Error);
  auto failingZ = Lazy<int>::defer([]() -> int { Platform::raise("z", Platform::CallStack()); });
  log->clear();
  // foldlM' forces the starting accumulator before the first step, so the failing z raises with an
  // empty log.
  EXPECT_THROW((void)B::foldlMPrime([](Lazy<int> a, Lazy<int>) { return a; }, failingZ, lazyIn), Platform::Error);
  EXPECT_EQ(*log, "") << "z is evaluated before any step";
}

// A strict fold's accumulator is a value whatever its elements: over
// evaluated deferred elements it gives the value and makes no deferred cell.
TEST(BundleFolds, AStrictFoldCarriesAValueOverDeferredElements) {
  // 1000 elements that are already evaluated to 2, with no size hint.
  auto b = streams::bundleOf<LVec, Lazy<int>>(std::vector<Lazy<int>>(1000, Lazy<int>::value(2)), SZ::Unknown());
  const auto plus = [](int a, int x) { return a + x; };
  const std::size_t before = alloccount::allocations();
  const auto sum = B::foldlPrime(plus, 0, b);
  const auto sum1 = B::foldl1Prime(plus, b);
  // The allocation counter does not move across both folds, so neither fold creates any deferred
  // cell.
  EXPECT_EQ(alloccount::allocations() - before, 0u);
  // foldlPrime's result is a plain int, not a deferred one.
  static_assert(std::is_same_v<decltype(sum), const int>);
  EXPECT_EQ(sum, 2000);
  EXPECT_EQ(sum1.get(), 2000);
}

TEST(BundleFolds, AndOrAndToList) {
  auto log = std::make_shared<std::string>();
  auto boom = Lazy<bool>::defer([]() -> bool { Platform::raise("element", Platform::CallStack()); });
  // The third element raises only if it is forced.
  auto bools = B::fromStream<recording::Vec<Lazy<bool>>>(
      streams::scripted<Id, Lazy<bool>>({Lazy<bool>::value(true), Lazy<bool>::value(false), boom},
                                        [log](std::size_t) { *log += 's'; }),
      SZ::Unknown());
  // and_ stops at the first false, on the second step, so boom is never forced.
  EXPECT_FALSE(B::and_(bools));
  EXPECT_EQ(*log, "ss");
  // Over no elements and_ gives true and or_ gives false.
  EXPECT_TRUE(B::and_(streams::bundleOf<Vec, bool>({}, SZ::Unknown())));
  EXPECT_FALSE(B::or_(streams::bundleOf<Vec, bool>({}, SZ::Unknown())));
  // Skips are dropped from the list in both the pure and the Direct context.
  EXPECT_EQ(B::toList(logged({1, std::nullopt, 2}, log)), (Platform::List<int>{1, 2}));
  EXPECT_EQ(B::toList(logged<Direct>({1, std::nullopt, 2}, log)), (Platform::List<int>{1, 2}));
  // Pure code reads the stream as the list is walked.
  log->clear();
  // In the pure context toList builds the list lazily, so reading its head takes one step.
  auto xs = B::toList(logged({1, 2, 3}, log));
  EXPECT_EQ(xs.head(), 1);
  EXPECT_EQ(*log, "s");
}

// Random skips are put before elements, and every fold must agree with a plain loop over xs. k is
// drawn from a range that covers negative, in-range and past-the-end indices.
RC_GTEST_PROP(BundleLaws, FoldsAgreeWithLoopsOverSkippingStreams, (std::vector<int> xs, std::vector<bool> skips)) {
  Script script;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // A true skips[i] puts one skip before xs[i]; indices past the end of skips put none.
    if (i < skips.size() && skips[i]) script.push_back(std::nullopt);
    script.push_back(xs[i]);
  }
  auto b = B::fromStream<Vec>(streams::scripted<Id, int>(script), SZ::Unknown());
  // Unsigned, so the mixing wraps instead of overflowing.
  using U = unsigned long;
  U left = 0, right = 0;
  // left is the left fold with a * 3 + x; for xs {1, 2} this is (0 * 3 + 1) * 3 + 2 = 5.
  for (int x : xs) left = left * 3 + U(x);
  // right walks from the back to match foldr with r * 5 - x.
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) right = right * 5 - U(*it);
  RC_ASSERT(B::foldlPrime([](U a, int x) { return a * 3 + U(x); }, U(0), b) == left);
  RC_ASSERT(B::foldr([](int x, U r) { return r * 5 - U(x); }, U(0), b) == right);
  // postscanl yields one value per element, whatever the skips.
  RC_ASSERT(elemsOf(B::postscanl([](U a, int x) { return a + U(x); }, U(0), b).sElems).size() == xs.size());
  // length counts yields, so skips do not change it.
  RC_ASSERT(B::length(b) == static_cast<Int>(xs.size()));
  const Int k = *rc::gen::inRange<Int>(-2, static_cast<Int>(xs.size()) + 3);
  // take clamps k to 0..n: a negative k takes nothing and a k past the end takes everything.
  std::vector<int> taken(xs.begin(), xs.begin() + std::clamp<Int>(k, 0, static_cast<Int>(xs.size())));
  RC_ASSERT(elemsOf(B::take(k, b).sElems) == taken);
  // drop keeps exactly the elements that take leaves out.
  RC_ASSERT(elemsOf(B::drop(k, b).sElems).size() + taken.size() == xs.size());
  // atMaybe is empty outside 0..n-1, negative k included.
  RC_ASSERT(B::atMaybe(b, k) == (k >= 0 && k < Int(xs.size()) ? std::optional<int>(xs[k]) : std::nullopt));
}

}  // namespace bundle_fold_test
