// The monadic bundle operations: failures, element access, construction and
// unfolds.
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

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace bundle_ops_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using chains::Entry;
using Platform::Direct;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;
using Script = std::vector<std::optional<int>>;
using Ran = std::pair<std::vector<int>, std::string>;
using chains::bundleSite;
using chains::streamSite;
using streams::chunkLengths;
using streams::elemsOf;
using streams::logged;
using streams::run;

namespace {
// The text the stream layer raises when a consumer needs an element and meets the end.
const std::string emptyStream = "Data.Stream.Monadic: empty stream";
}  // namespace

// ---------------------------------------------------------------------------
// Failures of the operations that meet the end too early, as data.

TEST(BundleFailures, TextsChainsAndStepsAsData) {
  // Each row sets a script of yields and skips, the consumer to run, and the failure it must
  // raise. steps is compared with the log after the failure.
  struct Case {
    std::string what;
    Script script;
    // act takes the very type that logged returns, so every row can run against one stream.
    std::function<void(const decltype(logged({}, nullptr))&)> act;
    std::string message;
    std::vector<Entry> chain;
    // at with a negative index raises before stepping, which is why those rows expect an empty
    // string.
    std::string steps;  // the step actions that ran before the failure
  };
  auto plus = [](int a, int x) { return a + x; };
  const std::vector<Case> cases = {
      {"head of an empty bundle", {}, [](const auto& b) { (void)B::head(b); }, emptyStream,
       {streamSite("error", 274, 27, 274, 32), bundleSite("head", 244, 8, 244, 14)}, "s"},
      {"last of a bundle that only skips", {std::nullopt, std::nullopt}, [](const auto& b) { (void)B::last(b); },
       emptyStream, {streamSite("error", 289, 27, 289, 32), bundleSite("last", 249, 8, 249, 14)}, "sss"},
      {"at 0 of an empty bundle", {}, [](const auto& b) { (void)B::at(b, 0); }, emptyStream,
       {streamSite("error", 314, 39, 314, 44), bundleSite("!!", 255, 19, 255, 23)}, "s"},
      {"at its length", {1, 2, 3}, [](const auto& b) { (void)B::at(b, 3); }, emptyStream,
       {streamSite("error", 314, 39, 314, 44), bundleSite("!!", 255, 19, 255, 23)}, "ssss"},
      {"at -1, before any step", {1, 2}, [](const auto& b) { (void)B::at(b, -1); }, "negative index (-1)",
       {streamSite("error", 303, 34, 303, 39), bundleSite("!!", 255, 19, 255, 23)}, ""},
      {"at the smallest Int", {}, [](const auto& b) { (void)B::at(b, Platform::minInt); },
       "negative index (-9223372036854775808)",
       {streamSite("error", 303, 34, 303, 39), bundleSite("!!", 255, 19, 255, 23)}, ""},
      {"init of an empty bundle", {std::nullopt}, [](const auto& b) { (void)elemsOf(B::init(b).sElems); }, emptyStream,
       {streamSite("error", 353, 44, 353, 49), bundleSite("init", 277, 51, 277, 57)}, "ss"},
      {"tail of an empty bundle", {}, [](const auto& b) { (void)elemsOf(sChunks(B::tail(b))); }, emptyStream,
       {streamSite("error", 373, 41, 373, 46), bundleSite("tail", 282, 51, 282, 57)}, "s"},
      {"foldl1M", {}, [plus](const auto& b) { (void)B::foldl1M(plus, b); }, emptyStream,
       {streamSite("error", 947, 27, 947, 32), bundleSite("foldl1M", 566, 13, 566, 22)}, "s"},
      {"fold1M", {}, [plus](const auto& b) { (void)B::fold1M(plus, b); }, emptyStream,
       {streamSite("error", 947, 27, 947, 32), bundleSite("foldl1M", 566, 13, 566, 22)}, "s"},
      {"foldl1", {std::nullopt}, [plus](const auto& b) { (void)B::foldl1(plus, b); }, emptyStream,
       {streamSite("error", 947, 27, 947, 32), bundleSite("foldl1M", 566, 13, 566, 22)}, "ss"},
      {"foldl1M'", {}, [plus](const auto& b) { (void)B::foldl1MPrime(plus, b); }, emptyStream,
       {streamSite("error", 995, 27, 995, 32), bundleSite("foldl1M'", 597, 14, 597, 24)}, "s"},
      {"fold1M'", {}, [plus](const auto& b) { (void)B::fold1MPrime(plus, b); }, emptyStream,
       {streamSite("error", 995, 27, 995, 32), bundleSite("foldl1M'", 597, 14, 597, 24)}, "s"},
      {"foldl1'", {}, [plus](const auto& b) { (void)B::foldl1Prime(plus, b); }, emptyStream,
       {streamSite("error", 995, 27, 995, 32), bundleSite("foldl1M'", 597, 14, 597, 24)}, "s"},
      {"foldr1M", {}, [plus](const auto& b) { (void)B::foldr1M(plus, b); }, emptyStream,
       {streamSite("error", 1036, 27, 1036, 32), bundleSite("foldr1M", 622, 13, 622, 22)}, "s"},
      {"foldr1", {std::nullopt}, [plus](const auto& b) { (void)B::foldr1(plus, b); }, emptyStream,
       {streamSite("error", 1036, 27, 1036, 32), bundleSite("foldr1M", 622, 13, 622, 22)}, "ss"},
      {"foldr1 with a deferred rest", {}, [](const auto& b) { (void)B::foldr1([](int x, Lazy<int>) { return x; }, b); },
       emptyStream, {streamSite("error", 1036, 27, 1036, 32), bundleSite("foldr1M", 622, 13, 622, 22)}, "s"},
  };
  // Each case runs on a fresh log and a fresh stream, so its steps are counted from zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto log = std::make_shared<std::string>();
    auto b = logged(c.script, log);
    // raisedBy captures the error that act raises.
    const Platform::Error e = chains::raisedBy([&] { c.act(b); });
    EXPECT_EQ(e.message(), c.message);
    // The chain holds the stream layer's error site, then the bundle function's site. The fold1
    // and foldl1 variants share the foldl1M and foldl1M' sites.
    EXPECT_EQ(chains::entriesOf(e.callStack()), c.chain);
    EXPECT_EQ(*log, c.steps);
  }
}

// With a hint of 0, both init and tail subtract one from the hint, giving -1, so reading the hint
// raises. With Max 5, init's hint is 5 - 1 = Max 4, and the failure comes only when the stream is
// stepped and found empty.
TEST(BundleFailures, InitAndTailOfAnEmptyHintFailOnTheHintAndOnStepping) {
  for (auto hint : {SZ::Exact(Int{0}), SZ::Max(Int{0})}) {
    auto b = streams::bundleOf<Vec>({}, hint);
    EXPECT_EQ(chains::raisedBy([&] { (void)B::init(b).sSize(); }).message(),
              "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -1");
    EXPECT_EQ(chains::raisedBy([&] { (void)B::tail(b).sSize(); }).message(),
              "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -1");
  }
  // A Max 5 bundle that yields nothing: the hint is Max 4, and stepping fails.
  auto b = streams::bundleOf<Vec>({}, SZ::Max(Int{5}));
  EXPECT_EQ(B::init(b).sSize(), SZ::Max(Int{4}));
  EXPECT_THROW((void)elemsOf(B::init(b).sElems), Platform::Error);
}

// ---------------------------------------------------------------------------
// Element access

TEST(BundleAccess, StepsOnlyAsFarAsTheAnswer) {
  // Each consumer steps only as far as its answer. last must run to the end: for {1, skip, 2,
  // skip} that is four entries and the end, five steps. at counts yields only, so index 1 of {1,
  // skip, 2, 3} is reached on the third step.
  struct Case {
    std::string what;
    Script script;
    std::function<std::optional<int>(const decltype(logged({}, nullptr))&)> act;
    std::optional<int> answer;
    std::string steps;
  };
  const std::vector<Case> cases = {
      {"head after two skips", {std::nullopt, std::nullopt, 5, 6}, [](const auto& b) { return B::head(b); }, 5, "sss"},
      {"last of one element", {7}, [](const auto& b) { return B::last(b); }, 7, "ss"},
      {"last keeps the latest", {1, std::nullopt, 2, std::nullopt}, [](const auto& b) { return B::last(b); }, 2,
       "sssss"},
      {"at counts yields, not skips", {1, std::nullopt, 2, 3}, [](const auto& b) { return B::at(b, 1); }, 2, "sss"},
      {"at 0 is head", {4, 5}, [](const auto& b) { return B::at(b, 0); }, 4, "s"},
      {"atMaybe inside", {4, 5, 6}, [](const auto& b) { return B::atMaybe(b, 1); }, 5, "ss"},
      {"atMaybe at the length", {4, 5, 6}, [](const auto& b) { return B::atMaybe(b, 3); }, std::nullopt, "ssss"},
      {"atMaybe -1 runs to the end", {4, 5, 6}, [](const auto& b) { return B::atMaybe(b, -1); }, std::nullopt,
       "ssss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto log = std::make_shared<std::string>();
    // Each row starts with its own empty log.
    EXPECT_EQ(c.act(logged(c.script, log)), c.answer);
    EXPECT_EQ(*log, c.steps);
  }
}

TEST(BundleAccess, ElementsAreHandedOnUnexamined) {
  auto boom = Lazy<int>::defer([]() -> int { Platform::raise("element", Platform::CallStack()); });
  // The first two elements raise if forced, while the last holds 3.
  auto b = B::fromVector<Id>(recording::fromStd<Lazy<int>>({boom, boom, Lazy<int>::value(3)}));
  // head hands back the element without forcing it.
  EXPECT_FALSE(B::head(b).ready());
  // at and last step past the failing elements without forcing them.
  EXPECT_EQ(B::at(b, 2).get(), 3);
  EXPECT_EQ(B::last(b).get(), 3);
}

TEST(BundleAccess, FailuresInAContextWithEffects) {
  // The Maybe context: a step action that fails ends the consumer with it.
  auto failing = Data::Stream::Monadic::makeStream<Platform::Maybe>(
      [](int i) {
        using Out = Data::Stream::Monadic::Step<int, int>;
        // Yields 0 and 1, then the step action returns an empty optional, which fails in the Maybe
        // context.
        return i < 2 ? std::optional<Out>(Out::yield(i, i + 1)) : std::optional<Out>();
      },
      0);
  auto b = B::fromStream<Vec>(failing, SZ::Unknown());
  // head and at 1 finish before reaching the failing step, so they succeed.
  EXPECT_EQ(B::head(b), std::optional<int>(0));
  EXPECT_EQ(B::at(b, 1), std::optional<int>(1));
  // last and atMaybe 5 both reach the failing step, so the whole result is nullopt.
  EXPECT_EQ(B::last(b), std::nullopt);
  EXPECT_EQ(B::atMaybe(b, 5), std::nullopt);
}

// ---------------------------------------------------------------------------
// Construction

TEST(BundleConstruction, ShapesHintsAndChunks) {
  auto e = B::empty<Id, Vec>();
  // The trace letters show that cons yields its element before stepping the empty rest, while snoc
  // steps the rest first.
  EXPECT_EQ(run(B::cons(1, e).sElems), (Ran{{1}, "YS"}));
  EXPECT_EQ(B::cons(1, e).sSize(), SZ::Exact(Int{1}));
  EXPECT_EQ(chunkLengths(sChunks(B::cons(1, e))), (std::vector<Int>{1}));
  EXPECT_EQ(run(B::snoc(e, 2).sElems), (Ran{{2}, "SY"}));
  // A non-positive count gives no elements and a hint of Exact 0, yet still one chunk, of length
  // 0.
  for (Int n : {Int{0}, Int{-3}}) {
    auto r = B::replicate<Id, Vec>(n, 9);
    EXPECT_EQ(elemsOf(r.sElems), std::vector<int>{});
    EXPECT_EQ(r.sSize(), SZ::Exact(Int{0}));
    EXPECT_EQ(chunkLengths(sChunks(r)), (std::vector<Int>{0})) << "one chunk even when empty";
  }
  // A source array does not survive an append, but its block-copy chunk does.
  auto v = B::fromVector<Id>(recording::fromStd<int>({1, 2}));
  // The two chunks keep their source lengths of 2 and 3, and the hint sums them to 5.
  auto ab = B::append(v, B::replicate<Id, Vec>(3, 0));
  EXPECT_FALSE(sVector(ab).has_value());
  EXPECT_EQ(chunkLengths(sChunks(ab)), (std::vector<Int>{2, 3}));
  EXPECT_EQ(run(ab.sElems).second, "YYSYYY");
  EXPECT_EQ(ab.sSize(), SZ::Exact(Int{5}));
  // Appends of appends keep every chunk of every kind: measured, and each
  // filling its own slice of one target.
  auto nested = B::snoc(B::cons(7, ab), 8);
  // cons, append and snoc each keep their parts as separate chunks: 1, then 2 and 3, then 1.
  EXPECT_EQ(chunkLengths(sChunks(nested)), (std::vector<Int>{1, 2, 3, 1}));
  // With the hint replaced by Unknown, length has to step, and it still counts 7.
  EXPECT_EQ(B::length(B::sized(nested, SZ::Unknown())), 7);
  // Filled with -1 so that any slot no chunk wrote would show up.
  const auto store = std::make_shared<std::vector<int>>(7, -1);
  Int at = 0;
  for (const auto& c : elemsOf(sChunks(nested))) {
    const Int n = B::chunkLength(c);
    // Each chunk writes only its own slice, from at for n elements.
    B::fillChunk<Vec>(c, recording::MVec<int>{store, at, n});
    at += n;
  }
  EXPECT_EQ(*store, (std::vector<int>{7, 1, 2, 0, 0, 0, 8}));
}

TEST(BundleConstruction, AnOverflowingSumFailsOnlyOnTheHint) {
  // The element stream is fine, but the hint is 1 + maxInt.
  auto b = B::cons(1, streams::bundleOf<Vec>({}, SZ::Max(Platform::maxInt)));
  EXPECT_EQ(elemsOf(b.sElems), std::vector<int>{1});
  // The sum wraps to minInt, -9223372036854775808, and the message shows that value when the hint
  // is read.
  EXPECT_EQ(chains::raisedBy([&] { (void)b.sSize(); }).message(),
            "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
}

TEST(BundleConstruction, ActionsRunOncePerStepAndPerTraversal) {
  std::string trace;
  // Each traversal reruns the actions: reading the elements gives "012" and reading the chunks
  // gives "012" again.
  auto g = B::generateM<Direct, Vec>(3, [&trace](Int i) {
    trace += std::to_string(i);
    return int(i);
  });
  EXPECT_EQ(elemsOf(g.sElems), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(elemsOf(sChunks(g)).size(), 3u);
  EXPECT_EQ(trace, "012012") << "each traversal runs the actions anew";
  int runs = 0;
  // A negative count runs no action.
  auto r = B::replicateM<Direct, Vec>(-1, [&runs] { return ++runs; });
  EXPECT_EQ(elemsOf(r.sElems), std::vector<int>{});
  EXPECT_EQ(runs, 0);
  // generate over deferred slots defers f: a failing f fails where it is used.
  auto lazyGen = B::generate<Id, LVec>(2, [](Int i) -> int {
    if (i == 1) Platform::raise("index 1", Platform::CallStack());
    return 5;
  });
  auto xs = elemsOf(lazyGen.sElems);
  ASSERT_EQ(xs.size(), 2u);
  EXPECT_EQ(xs[0].get(), 5);
  EXPECT_THROW(xs[1].get(), Platform::Error);
}

// ---------------------------------------------------------------------------
// Unfolds and lists

TEST(BundleUnfolds, CountsCallsAndHints) {
  int calls = 0;
  // The step returns nothing once s reaches 3, ending the unfold.
  auto counting = [&calls](int s) {
    ++calls;
    return s < 3 ? std::optional<std::pair<int, int>>({s, s + 1}) : std::nullopt;
  };
  // Three yields plus the final call that ends the run make 4 calls, and the hint is Unknown.
  auto u = B::unfoldr<Id, Vec>(counting, 0);
  EXPECT_EQ(elemsOf(u.sElems), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(calls, 4) << "once per element and once for the end";
  EXPECT_TRUE(u.sSize().isUnknown());
  calls = 0;
  // A negative limit makes no call at all, and the hint is still Unknown.
  auto un = B::unfoldrNM<Id, Vec>(-5, counting, 0);
  EXPECT_EQ(elemsOf(un.sElems), std::vector<int>{});
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(un.sSize().isUnknown());
  // A limit of 2 stops after two elements, before the stream's own end.
  EXPECT_EQ(elemsOf(B::unfoldrN<Id, Vec>(2, counting, 0).sElems), (std::vector<int>{0, 1}));
  calls = 0;
  // Exactly n calls and n values, starting from seed 1: 10, 20, 30. The hint is Max 3, not Exact.
  auto exact = B::unfoldrExactN<Id, Vec>(3, [&calls](int s) {
    ++calls;
    return std::pair<int, int>(s * 10, s + 1);
  }, 1);
  EXPECT_EQ(elemsOf(exact.sElems), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(exact.sSize(), SZ::Max(Int{3}));
  // A negative count gives Max 0.
  EXPECT_EQ((B::unfoldrExactN<Id, Vec>(-2, [](int s) { return std::pair<int, int>(s, s); }, 0).sSize()),
            SZ::Max(Int{0}));
}

TEST(BundleUnfolds, IterateAndLists) {
  int calls = 0;
  auto twice = [&calls](int x) {
    ++calls;
    return x * 2;
  };
  // iterateN with 1 yields only the seed and never calls f.
  EXPECT_EQ(elemsOf(B::iterateN<Id, Vec>(1, twice, 3).sElems), std::vector<int>{3});
  EXPECT_EQ(calls, 0);
  // 3, 3 * 2 = 6, 6 * 2 = 12.
  EXPECT_EQ(elemsOf(B::iterateN<Id, Vec>(3, twice, 3).sElems), (std::vector<int>{3, 6, 12}));
  EXPECT_EQ((B::iterateN<Id, Vec>(0, twice, 3).sSize()), SZ::Exact(Int{0}));

  // An endless range is cut to its first n elements, with a Max n hint.
  auto endless = B::fromListN<Id, Vec>(2, std::views::iota(0));
  EXPECT_EQ(elemsOf(endless.sElems), (std::vector<int>{0, 1}));
  EXPECT_EQ(endless.sSize(), SZ::Max(Int{2}));
  // The hint is Max 5 even though only 3 elements exist.
  EXPECT_EQ((B::fromListN<Id, Vec>(5, {1, 2, 3}).sSize()), SZ::Max(Int{5}));
  // The cell after the first n is never read, and n = 0 reads none.
  auto failingFirst = Platform::List<int>::lazily([]() -> Platform::List<int>::Node {
    Platform::raise("first cell", Platform::CallStack());
  });
  // With n = 0 the first cell is never forced, so its failure never fires.
  EXPECT_EQ(elemsOf(B::fromListN<Id, Vec>(0, failingFirst).sElems), std::vector<int>{});
  auto oneThenFail = Platform::List<int>::cons(1, failingFirst);
  // After one element the failing rest is not read.
  EXPECT_EQ(elemsOf(B::fromListN<Id, Vec>(1, oneThenFail).sElems), std::vector<int>{1});
  // unsafeFromList keeps the given hint whatever the list's length.
  EXPECT_EQ((B::unsafeFromList<Id, Vec>(SZ::Max(Int{7}), {1, 2}).sSize()), SZ::Max(Int{7}));
  // An empty list gives an empty trace.
  EXPECT_EQ(run(B::fromList<Id, Vec>(std::vector<int>{}).sElems).second, "");
}

}  // namespace bundle_ops_test
