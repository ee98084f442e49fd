// The monadic bundle operations: construction, unfolds, substreams, filters
// and nesting, scans, element access, searches and folds.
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

namespace {

// A bundle of a script whose every step action writes `label` to the log.
template <class C = Id>
auto logged(Script script, std::shared_ptr<std::string> log, char label = 's', SZ::Size hint = SZ::Unknown()) {
  auto st = streams::scripted<C, int>(std::move(script), [log, label](std::size_t) { *log += label; });
  return B::fromStream<Vec>(st, std::move(hint));
}

// The elements, and the shape of the steps: Y per Yield, S per Skip.
template <class St>
std::pair<std::vector<typename St::Elem>, std::string> run(const St& st) {
  std::pair<std::vector<typename St::Elem>, std::string> out;
  auto s = st.start;
  for (;;) {
    auto r = st.step(s);
    if (r.isDone()) return out;
    out.second += r.isYield() ? 'Y' : 'S';
    if (r.isYield()) out.first.push_back(r.elem());
    s = std::move(r).state();
  }
}
template <class St>
auto elemsOf(const St& st) {
  return run(st).first;
}
template <class St>
std::vector<Int> chunkLengths(const St& st) {
  std::vector<Int> out;
  for (const auto& c : elemsOf(st)) out.push_back(B::chunkLength(c));
  return out;
}

Entry streamSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return {fn, "arraystream-0.1.0.0", "Data.Stream.Monadic", "src/Data/Stream/Monadic", sl, sc, el, ec};
}
Entry bundleSite(const std::string& fn, int sl, int sc, int el, int ec) {
  return chains::arraycoreSite(fn, "Data.Vector.Fusion.Bundle.Monadic", sl, sc, el, ec);
}
const std::string emptyStream = "Data.Stream.Monadic: empty stream";

}  // namespace

// ---------------------------------------------------------------------------
// Failures of the operations that meet the end too early, as data.

TEST(BundleFailures, TextsChainsAndStepsAsData) {
  struct Case {
    std::string what;
    Script script;
    std::function<void(const decltype(logged({}, nullptr))&)> act;
    std::string message;
    std::vector<Entry> chain;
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
      {"tail of an empty bundle", {}, [](const auto& b) { (void)elemsOf(B::tail(b).sChunks); }, emptyStream,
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto log = std::make_shared<std::string>();
    auto b = logged(c.script, log);
    const Platform::Error e = chains::raisedBy([&] { c.act(b); });
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(chains::entriesOf(e.callStack()), c.chain);
    EXPECT_EQ(*log, c.steps);
  }
}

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
    EXPECT_EQ(c.act(logged(c.script, log)), c.answer);
    EXPECT_EQ(*log, c.steps);
  }
}

TEST(BundleAccess, ElementsAreHandedOnUnexamined) {
  auto boom = Lazy<int>::defer([]() -> int { Platform::raise("element", Platform::CallStack()); });
  auto b = B::fromVector<Id>(recording::fromStd<Lazy<int>>({boom, boom, Lazy<int>::value(3)}));
  EXPECT_FALSE(B::head(b).ready());
  EXPECT_EQ(B::at(b, 2).get(), 3);
  EXPECT_EQ(B::last(b).get(), 3);
}

TEST(BundleAccess, FailuresInAContextWithEffects) {
  // The Maybe context: a step action that fails ends the consumer with it.
  auto failing = Data::Stream::Monadic::makeStream<Platform::Maybe>(
      [](int i) {
        using Out = Data::Stream::Monadic::Step<int, int>;
        return i < 2 ? std::optional<Out>(Out::yield(i, i + 1)) : std::optional<Out>();
      },
      0);
  auto b = B::fromStream<Vec>(failing, SZ::Unknown());
  EXPECT_EQ(B::head(b), std::optional<int>(0));
  EXPECT_EQ(B::at(b, 1), std::optional<int>(1));
  EXPECT_EQ(B::last(b), std::nullopt);
  EXPECT_EQ(B::atMaybe(b, 5), std::nullopt);
}

// ---------------------------------------------------------------------------
// Construction

TEST(BundleConstruction, ShapesHintsAndChunks) {
  auto e = B::empty<Id, Vec>();
  EXPECT_EQ(run(B::cons(1, e).sElems), (Ran{{1}, "YS"}));
  EXPECT_EQ(B::cons(1, e).sSize(), SZ::Exact(Int{1}));
  EXPECT_EQ(chunkLengths(B::cons(1, e).sChunks), (std::vector<Int>{1}));
  EXPECT_EQ(run(B::snoc(e, 2).sElems), (Ran{{2}, "SY"}));
  for (Int n : {Int{0}, Int{-3}}) {
    auto r = B::replicate<Id, Vec>(n, 9);
    EXPECT_EQ(elemsOf(r.sElems), std::vector<int>{});
    EXPECT_EQ(r.sSize(), SZ::Exact(Int{0}));
    EXPECT_EQ(chunkLengths(r.sChunks), (std::vector<Int>{0})) << "one chunk even when empty";
  }
  // A source array does not survive an append, but its block-copy chunk does.
  auto v = B::fromVector<Id>(recording::fromStd<int>({1, 2}));
  auto ab = B::append(v, B::replicate<Id, Vec>(3, 0));
  EXPECT_FALSE(ab.sVector.has_value());
  EXPECT_EQ(chunkLengths(ab.sChunks), (std::vector<Int>{2, 3}));
  EXPECT_EQ(run(ab.sElems).second, "YYSYYY");
  EXPECT_EQ(ab.sSize(), SZ::Exact(Int{5}));
}

TEST(BundleConstruction, AnOverflowingSumFailsOnlyOnTheHint) {
  auto b = B::cons(1, streams::bundleOf<Vec>({}, SZ::Max(Platform::maxInt)));
  EXPECT_EQ(elemsOf(b.sElems), std::vector<int>{1});
  EXPECT_EQ(chains::raisedBy([&] { (void)b.sSize(); }).message(),
            "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
}

TEST(BundleConstruction, ActionsRunOncePerStepAndPerTraversal) {
  std::string trace;
  auto g = B::generateM<Direct, Vec>(3, [&trace](Int i) {
    trace += std::to_string(i);
    return int(i);
  });
  EXPECT_EQ(elemsOf(g.sElems), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(elemsOf(g.sChunks).size(), 3u);
  EXPECT_EQ(trace, "012012") << "each traversal runs the actions anew";
  int runs = 0;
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
  auto counting = [&calls](int s) {
    ++calls;
    return s < 3 ? std::optional<std::pair<int, int>>({s, s + 1}) : std::nullopt;
  };
  auto u = B::unfoldr<Id, Vec>(counting, 0);
  EXPECT_EQ(elemsOf(u.sElems), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(calls, 4) << "once per element and once for the end";
  EXPECT_TRUE(u.sSize().isUnknown());
  calls = 0;
  auto un = B::unfoldrNM<Id, Vec>(-5, counting, 0);
  EXPECT_EQ(elemsOf(un.sElems), std::vector<int>{});
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(un.sSize().isUnknown());
  EXPECT_EQ(elemsOf(B::unfoldrN<Id, Vec>(2, counting, 0).sElems), (std::vector<int>{0, 1}));
  calls = 0;
  auto exact = B::unfoldrExactN<Id, Vec>(3, [&calls](int s) {
    ++calls;
    return std::pair<int, int>(s * 10, s + 1);
  }, 1);
  EXPECT_EQ(elemsOf(exact.sElems), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(exact.sSize(), SZ::Max(Int{3}));
  EXPECT_EQ((B::unfoldrExactN<Id, Vec>(-2, [](int s) { return std::pair<int, int>(s, s); }, 0).sSize()),
            SZ::Max(Int{0}));
}

TEST(BundleUnfolds, IterateAndLists) {
  int calls = 0;
  auto twice = [&calls](int x) {
    ++calls;
    return x * 2;
  };
  EXPECT_EQ(elemsOf(B::iterateN<Id, Vec>(1, twice, 3).sElems), std::vector<int>{3});
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(elemsOf(B::iterateN<Id, Vec>(3, twice, 3).sElems), (std::vector<int>{3, 6, 12}));
  EXPECT_EQ((B::iterateN<Id, Vec>(0, twice, 3).sSize()), SZ::Exact(Int{0}));

  auto endless = B::fromListN<Id, Vec>(2, std::views::iota(0));
  EXPECT_EQ(elemsOf(endless.sElems), (std::vector<int>{0, 1}));
  EXPECT_EQ(endless.sSize(), SZ::Max(Int{2}));
  EXPECT_EQ((B::fromListN<Id, Vec>(5, {1, 2, 3}).sSize()), SZ::Max(Int{5}));
  // The cell after the first n is never read, and n = 0 reads none.
  auto failingFirst = Platform::List<int>::lazily([]() -> Platform::List<int>::Node {
    Platform::raise("first cell", Platform::CallStack());
  });
  EXPECT_EQ(elemsOf(B::fromListN<Id, Vec>(0, failingFirst).sElems), std::vector<int>{});
  auto oneThenFail = Platform::List<int>::cons(1, failingFirst);
  EXPECT_EQ(elemsOf(B::fromListN<Id, Vec>(1, oneThenFail).sElems), std::vector<int>{1});
  EXPECT_EQ((B::unsafeFromList<Id, Vec>(SZ::Max(Int{7}), {1, 2}).sSize()), SZ::Max(Int{7}));
  EXPECT_EQ(run(B::fromList<Id, Vec>(std::vector<int>{}).sElems).second, "");
}

// ---------------------------------------------------------------------------
// Substreams

TEST(BundleSubstreams, PullsHintsAndShapesAsData) {
  struct Case {
    std::string what;
    std::function<std::pair<std::vector<int>, std::string>(const decltype(logged({}, nullptr))&)> act;
    std::function<SZ::Size(const decltype(logged({}, nullptr))&)> hint;
    std::vector<int> elems;
    std::string shape;
    std::string pulled;
    SZ::Size expectedHint;
  };
  const Script ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const std::vector<std::pair<Case, Script>> cases = {
      {{"init", [](const auto& b) { return run(B::init(b).sElems); }, [](const auto& b) { return B::init(b).sSize(); },
        {0, 1}, "SYYD", "ssss", SZ::Exact(Int{2})}, {0, 1, 2}},
      {{"tail", [](const auto& b) { return run(B::tail(b).sElems); }, [](const auto& b) { return B::tail(b).sSize(); },
        {1}, "SYD", "sss", SZ::Exact(Int{1})}, {0, 1}},
      {{"take 5 of 3", [](const auto& b) { return run(B::take(5, b).sElems); },
        [](const auto& b) { return B::take(5, b).sSize(); }, {0, 1, 2}, "YYYD", "ssss", SZ::Exact(Int{3})}, {0, 1, 2}},
      {{"take 0 never steps", [](const auto& b) { return run(B::take(0, b).sElems); },
        [](const auto& b) { return B::take(0, b).sSize(); }, {}, "D", "", SZ::Exact(Int{0})}, {0, 1, 2}},
      {{"take -2 never steps", [](const auto& b) { return run(B::take(-2, b).sElems); },
        [](const auto& b) { return B::take(-2, b).sSize(); }, {}, "D", "", SZ::Exact(Int{0})}, {0, 1, 2}},
      {{"skips do not count", [](const auto& b) { return run(B::take(1, b).sElems); },
        [](const auto& b) { return B::take(1, b).sSize(); }, {0}, "SYD", "ss", SZ::Exact(Int{1})}, {std::nullopt, 0, 1}},
      {{"drop 0 switches first", [](const auto& b) { return run(B::drop(0, b).sElems); },
        [](const auto& b) { return B::drop(0, b).sSize(); }, {0, 1}, "SYYD", "sss", SZ::Exact(Int{2})}, {0, 1}},
      {{"drop 5 of 3", [](const auto& b) { return run(B::drop(5, b).sElems); },
        [](const auto& b) { return B::drop(5, b).sSize(); }, {}, "SSSD", "ssss", SZ::Exact(Int{0})}, {0, 1, 2}},
      {{"drop -1 drops nothing", [](const auto& b) { return run(B::drop(-1, b).sElems); },
        [](const auto& b) { return B::drop(-1, b).sSize(); }, {0, 1, 2}, "SYYYD", "ssss", SZ::Exact(Int{3})}, {0, 1, 2}},
      {{"slice 2 3 of 10", [](const auto& b) { return run(B::slice(2, 3, b).sElems); },
        [](const auto& b) { return B::slice(2, 3, b).sSize(); }, {2, 3, 4}, "SSSYYYD", "sssss", SZ::Exact(Int{3})}, ten},
      {{"slice 8 5 of 10", [](const auto& b) { return run(B::slice(8, 5, b).sElems); },
        [](const auto& b) { return B::slice(8, 5, b).sSize(); }, {8, 9}, "SSSSSSSSSYYD", "sssssssssss", SZ::Exact(Int{2})},
       ten},
      {{"slice 12 5 of 10", [](const auto& b) { return run(B::slice(12, 5, b).sElems); },
        [](const auto& b) { return B::slice(12, 5, b).sSize(); }, {}, "SSSSSSSSSSD", "sssssssssss", SZ::Exact(Int{0})},
       ten},
  };
  for (const auto& [c, script] : cases) {
    SCOPED_TRACE(c.what);
    auto log = std::make_shared<std::string>();
    const SZ::Size inputHint = SZ::Exact(static_cast<Int>(std::ranges::count_if(script, [](auto x) { return x.has_value(); })));
    auto b = logged(script, log, 's', inputHint);
    auto [xs, shape] = c.act(b);
    EXPECT_EQ(xs, c.elems);
    EXPECT_EQ(shape + "D", c.shape);
    EXPECT_EQ(*log, c.pulled);
    EXPECT_EQ(c.hint(b), c.expectedHint);
  }
}

TEST(BundleSubstreams, HintsOverMaxAndUnknown) {
  auto m3 = streams::bundleOf<Vec>({1}, SZ::Max(Int{3}));
  auto m9 = streams::bundleOf<Vec>({1}, SZ::Max(Int{9}));
  auto unk = streams::bundleOf<Vec>({1}, SZ::Unknown());
  EXPECT_EQ(B::take(0, m3).sSize(), SZ::Max(Int{0}));
  EXPECT_TRUE(B::take(2, unk).sSize().isUnknown());
  EXPECT_EQ(B::drop(5, m3).sSize(), SZ::Exact(Int{0}));
  EXPECT_EQ(B::drop(5, m9).sSize(), SZ::Max(Int{4}));
  EXPECT_EQ(B::slice(1, 2, m9).sSize(), SZ::Max(Int{2}));
  EXPECT_TRUE(B::tail(unk).sSize().isUnknown());
  // An endless input: take pulls exactly n.
  auto log = std::make_shared<std::string>();
  auto endless = B::fromStream<Vec>(
      Data::Stream::Monadic::makeStream<Id>(
          [log](int i) {
            *log += 's';
            return Data::Stream::Monadic::Step<int, int>::yield(i, i + 1);
          },
          0),
      SZ::Unknown());
  EXPECT_EQ(elemsOf(B::take(2, endless).sElems), (std::vector<int>{0, 1}));
  EXPECT_EQ(*log, "ss");
}

// ---------------------------------------------------------------------------
// Filters and nesting

TEST(BundleFilters, ShapesAndPredicateCalls) {
  auto log = std::make_shared<std::string>();
  auto tracer = [log](int x) {
    *log += 'p' + std::to_string(x);
    return x < 3;
  };
  auto tw = B::takeWhile(tracer, logged({1, 2, 5, 1}, log));
  EXPECT_EQ(run(tw.sElems), (Ran{{1, 2}, "YY"}));
  EXPECT_EQ(*log, "sp1sp2sp5");
  log->clear();
  auto dw = B::dropWhile([log](int x) {
    *log += 'p' + std::to_string(x);
    return x < 2;
  }, logged({1, 2, 3, 1}, log));
  EXPECT_EQ(run(dw.sElems), (Ran{{2, 3, 1}, "SSYSYSY"}));
  EXPECT_EQ(*log, "sp1sp2sss") << "p runs only until its first false answer";
  log->clear();
  auto fm = B::filterM([log](int x) {
    *log += 'p' + std::to_string(x);
    return x == 1;
  }, logged({0, 1, 2}, log, 's', SZ::Exact(Int{3})));
  EXPECT_EQ(run(fm.sElems).second, "SYS");
  EXPECT_EQ(*log, "sp0sp1sp2s");
  EXPECT_EQ(fm.sSize(), SZ::Max(Int{3}));
  auto mm = B::mapMaybeM([](int x) { return x % 2 ? std::optional<int>(x * 10) : std::nullopt; },
                         streams::bundleOf<Vec>({1, 2, 3}, SZ::Exact(Int{3})));
  EXPECT_EQ(elemsOf(mm.sElems), (std::vector<int>{10, 30}));
  EXPECT_EQ(B::dropWhile([](int) { return true; }, streams::bundleOf<Vec>({1, 2, 3, 4}, SZ::Exact(Int{4}))).sSize(),
            SZ::Max(Int{4}));
}

TEST(BundleFilters, NestingShapesAndHints) {
  auto outer = streams::bundleOf<Vec>({0, 2}, SZ::Exact(Int{2}));
  auto cm = B::concatMap([](int x) { return B::generate<Id, Vec>(x, [x](Int i) { return int(10 * x + i); }); }, outer);
  EXPECT_EQ(run(cm.sElems), (Ran{{20, 21}, "SSSYYS"}));
  EXPECT_TRUE(cm.sSize().isUnknown());
  int calls = 0;
  auto none = B::concatMapM([&calls](int x) {
    ++calls;
    return B::replicate<Id, Vec>(x, x);
  }, streams::bundleOf<Vec>({}, SZ::Exact(Int{0})));
  EXPECT_EQ(elemsOf(none.sElems), std::vector<int>{});
  EXPECT_EQ(calls, 0);
  using Data::Stream::Monadic::Step;
  auto fl = B::flatten([](int x) { return x; },
                       [](int u) { return u > 0 ? Step<int, int>::yield(u, u - 1) : Step<int, int>::done(); },
                       SZ::Exact(Int{7}), streams::bundleOf<Vec>({2, 0}, SZ::Unknown()));
  EXPECT_EQ(run(fl.sElems), (Ran{{2, 1}, "SYYSSS"}));
  EXPECT_EQ(fl.sSize(), SZ::Exact(Int{7}));
}

// ---------------------------------------------------------------------------
// Scans

TEST(BundleScans, OneElementAndEmptyFormsAsData) {
  using Fn = std::function<std::pair<std::vector<int>, SZ::Size>(const std::vector<int>&)>;
  auto plus = [](int a, int x) { return a + x; };
  auto plusM = [](int a, int x) { return a + x; };  // Id: an action is its value
  auto in = [](const std::vector<int>& xs) { return streams::bundleOf<Vec>(xs, SZ::Exact(Int(xs.size()))); };
  auto of = [](const auto& b) { return std::pair<std::vector<int>, SZ::Size>(elemsOf(b.sElems), b.sSize()); };
  struct Case {
    std::string form;
    Fn scan;
    std::vector<int> one;    // over [4] with z = 10
    SZ::Size oneHint;
    std::vector<int> empty;  // over [] with z = 10
    SZ::Size emptyHint;
  };
  const SZ::Size e0 = SZ::Exact(Int{0}), e1 = SZ::Exact(Int{1}), e2 = SZ::Exact(Int{2});
  const std::vector<Case> cases = {
      {"prescanl", [&](const auto& xs) { return of(B::prescanl(plus, 10, in(xs))); }, {10}, e1, {}, e0},
      {"prescanlM", [&](const auto& xs) { return of(B::prescanlM(plusM, 10, in(xs))); }, {10}, e1, {}, e0},
      {"prescanl'", [&](const auto& xs) { return of(B::prescanlPrime(plus, 10, in(xs))); }, {10}, e1, {}, e0},
      {"prescanlM'", [&](const auto& xs) { return of(B::prescanlMPrime(plusM, 10, in(xs))); }, {10}, e1, {}, e0},
      {"postscanl", [&](const auto& xs) { return of(B::postscanl(plus, 10, in(xs))); }, {14}, e1, {}, e0},
      {"postscanlM", [&](const auto& xs) { return of(B::postscanlM(plusM, 10, in(xs))); }, {14}, e1, {}, e0},
      {"postscanl'", [&](const auto& xs) { return of(B::postscanlPrime(plus, 10, in(xs))); }, {14}, e1, {}, e0},
      {"postscanlM'", [&](const auto& xs) { return of(B::postscanlMPrime(plusM, 10, in(xs))); }, {14}, e1, {}, e0},
      {"scanl", [&](const auto& xs) { return of(B::scanl(plus, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanlM", [&](const auto& xs) { return of(B::scanlM(plusM, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanl'", [&](const auto& xs) { return of(B::scanlPrime(plus, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanlM'", [&](const auto& xs) { return of(B::scanlMPrime(plusM, 10, in(xs))); }, {10, 14}, e2, {10}, e1},
      {"scanl1", [&](const auto& xs) { return of(B::scanl1(plus, in(xs))); }, {4}, e1, {}, e0},
      {"scanl1M", [&](const auto& xs) { return of(B::scanl1M(plusM, in(xs))); }, {4}, e1, {}, e0},
      {"scanl1'", [&](const auto& xs) { return of(B::scanl1Prime(plus, in(xs))); }, {4}, e1, {}, e0},
      {"scanl1M'", [&](const auto& xs) { return of(B::scanl1MPrime(plusM, in(xs))); }, {4}, e1, {}, e0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.scan({4}), std::make_pair(c.one, c.oneHint));
    EXPECT_EQ(c.scan({}), std::make_pair(c.empty, c.emptyHint));
  }
  EXPECT_EQ(elemsOf(B::prescanl(plus, 0, in({1, 2, 3})).sElems), (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(elemsOf(B::postscanl(plus, 0, in({1, 2, 3})).sElems), (std::vector<int>{1, 3, 6}));
  EXPECT_EQ(elemsOf(B::scanl(plus, 0, in({1, 2, 3})).sElems), (std::vector<int>{0, 1, 3, 6}));
  EXPECT_EQ(elemsOf(B::scanl1(plus, in({1, 2, 3})).sElems), (std::vector<int>{1, 3, 6}));
}

TEST(BundleScans, OrderOfEffectsHintsAndChunks) {
  auto log = std::make_shared<std::string>();
  auto f = [log](int a, int x) {
    *log += 'f' + std::to_string(x);
    return a + x;
  };
  auto pre = B::prescanlM(f, 0, logged<Direct>({1, std::nullopt, 2}, log));
  EXPECT_EQ(run(pre.sElems), (Ran{{0, 1}, "YSY"}));
  EXPECT_EQ(*log, "sf1ssf2s") << "f runs for the last element although its result is never given";
  log->clear();
  auto sc = B::scanlM(f, 0, logged<Direct>({1}, log, 's', SZ::Max(Int{5})));
  auto r = sc.sElems.step(sc.sElems.start);
  EXPECT_TRUE(r.isYield());
  EXPECT_EQ(*log, "") << "z comes before any action";
  EXPECT_TRUE(sc.sElems.step(r.state()).isSkip());
  EXPECT_EQ(sc.sSize(), SZ::Max(Int{6}));
  EXPECT_TRUE(B::scanl(f, 0, streams::bundleOf<Vec>({}, SZ::Unknown())).sSize().isUnknown());
  EXPECT_EQ(chunkLengths(sc.sChunks), (std::vector<Int>{1, 1}));
  auto big = B::scanl(f, 0, streams::bundleOf<Vec>({}, SZ::Exact(Platform::maxInt)));
  EXPECT_EQ(chains::raisedBy([&] { (void)big.sSize(); }).message(),
            "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
}

TEST(BundleScans, PrimedFormsEvaluateWhereTheySay) {
  auto boomAt = [](int bad) {
    return [bad](int a, int x) -> int {
      if (x == bad) Platform::raise("bad accumulator", Platform::CallStack());
      return a + x;
    };
  };
  auto src = B::fromVector<Id>(recording::fromStd<Lazy<int>>({Lazy<int>::value(1), Lazy<int>::value(2)}));
  // The plain scans yield the failing accumulator deferred.
  auto post = elemsOf(B::postscanl(boomAt(2), 0, src).sElems);
  ASSERT_EQ(post.size(), 2u);
  EXPECT_THROW(post[1].get(), Platform::Error);
  // postscanl' and scanl1' raise before they give it.
  EXPECT_THROW((void)elemsOf(B::postscanlPrime(boomAt(2), 0, src).sElems), Platform::Error);
  EXPECT_THROW((void)elemsOf(B::scanl1Prime(boomAt(2), src).sElems), Platform::Error);
  // scanl' evaluates z only.
  EXPECT_EQ(elemsOf(B::scanlPrime(boomAt(2), 0, src).sElems).size(), 3u);
  // prescanl' raises at the step after, even for a last result never given.
  auto pre = B::prescanlPrime(boomAt(2), 0, src);
  auto s = pre.sElems.start;
  auto r1 = pre.sElems.step(s);
  auto r2 = pre.sElems.step(r1.state());
  EXPECT_TRUE(r2.isYield());
  EXPECT_THROW((void)pre.sElems.step(r2.state()), Platform::Error);
  // On an empty bundle: prescanl' evaluates z at its first step, postscanl' and
  // scanl' when built; the plain forms never.
  auto failingZ = Lazy<int>::defer([]() -> int { Platform::raise("z", Platform::CallStack()); });
  auto none = B::fromVector<Id>(recording::fromStd<Lazy<int>>({}));
  auto plus = [](int a, int x) { return a + x; };
  auto preZ = B::prescanlPrime(plus, failingZ, none);
  EXPECT_THROW((void)elemsOf(preZ.sElems), Platform::Error);
  EXPECT_THROW((void)B::postscanlPrime(plus, failingZ, none), Platform::Error);
  EXPECT_THROW((void)B::scanlPrime(plus, failingZ, none), Platform::Error);
  auto freshZ = Lazy<int>::defer([]() -> int { Platform::raise("z", Platform::CallStack()); });
  auto lazyScanl = elemsOf(B::scanl(plus, freshZ, none).sElems);
  ASSERT_EQ(lazyScanl.size(), 1u);
  EXPECT_FALSE(lazyScanl[0].ready());
}

// ---------------------------------------------------------------------------
// Searches

TEST(BundleSearches, EqByDecidesFromHintsWithoutStepping) {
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
    auto log = std::make_shared<std::string>();
    const bool same = B::eqBy([](int x, int y) { return x == y; }, logged({1, 2}, log, 'a', c.a), logged({1, 2}, log, 'b', c.b));
    EXPECT_EQ(!log->empty(), c.stepped) << SZ::show(c.a) << " " << SZ::show(c.b);
    if (!c.stepped) {
      EXPECT_FALSE(same);
    }
  }
}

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
  EXPECT_TRUE(B::elem(2, logged({1, 2, 3}, log)));
  EXPECT_EQ(*log, "ss");
  log->clear();
  EXPECT_FALSE(B::notElem(2, logged({1, 2, 3}, log)));
  EXPECT_EQ(*log, "ss");
  log->clear();
  EXPECT_FALSE(B::elem(2, logged({}, log)));
  EXPECT_EQ(B::findIndex([](int x) { return x == 7; }, logged({5, std::nullopt, 7}, log)), std::optional<Int>(1));
  log->clear();
  auto seen = std::make_shared<std::string>();
  auto hit = B::findM([seen](int x) {
    *seen += std::to_string(x);
    return x == 2;
  }, logged<Direct>({1, 2, 3}, log));
  EXPECT_EQ(hit, std::optional<int>(2));
  EXPECT_EQ(*seen, "12");
  EXPECT_EQ(*log, "ss");
  log->clear();
  EXPECT_EQ(B::find([](int x) { return x > 5; }, logged({1, 2, 3}, log)), std::nullopt);
  EXPECT_EQ(*log, "ssss");
}

// ---------------------------------------------------------------------------
// Folds

TEST(BundleFolds, LeftAndRightAndTheirOrderOfEffects) {
  auto b = streams::bundleOf<Vec>({1, 2, 3}, SZ::Exact(Int{3}));
  EXPECT_EQ(B::foldlM([](int a, int x) { return a - x; }, 0, b), -6);
  EXPECT_EQ(B::foldr([](int x, int r) { return x - r; }, 0, b), 2);
  EXPECT_EQ(B::foldr1([](int x, int r) { return x - r; }, b), 2);
  auto log = std::make_shared<std::string>();
  auto rec = [log](int x, int r) {
    *log += 'f' + std::to_string(x);
    return r;
  };
  (void)B::foldrM(rec, 0, logged<Direct>({1, 2, 3}, log));
  EXPECT_EQ(*log, "ssssf3f2f1");
  log->clear();
  (void)B::foldlM([log](int a, int x) {
    *log += 'f' + std::to_string(x);
    return a;
  }, 0, logged<Direct>({1, 2, 3}, log));
  EXPECT_EQ(*log, "sf1sf2sf3s");
  log->clear();
  // Pure code with an f that ignores the rest stops after the first element.
  EXPECT_EQ(B::foldr([](int x, Lazy<int>) { return x * 10; }, 0, logged({4, 5, 6}, log)), 40);
  EXPECT_EQ(*log, "s");
  log->clear();
  EXPECT_EQ(B::mapM_([log](int x) {
    *log += 'f' + std::to_string(x);
    return Platform::Unit{};
  }, logged<Direct>({1, 2}, log)), Platform::Unit{});
  EXPECT_EQ(*log, "sf1sf2s");
}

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
  auto lazyIn = B::map([](int x) { return x; },
                       B::fromStream<LVec>(streams::scripted<Id, Lazy<int>>(
                                               {Lazy<int>::value(1), Lazy<int>::value(2), Lazy<int>::value(3)},
                                               [log](std::size_t) { *log += 's'; }),
                                           SZ::Unknown()));
  auto failsAt2 = [](int a, int x) -> int {
    if (x == 2) Platform::raise("acc", Platform::CallStack());
    return a + x;
  };
  EXPECT_THROW((void)B::foldlPrime(failsAt2, 0, lazyIn), Platform::Error);
  EXPECT_EQ(*log, "ss");
  log->clear();
  auto deferred = B::foldl(failsAt2, 0, lazyIn);
  EXPECT_EQ(*log, "ssss");
  EXPECT_THROW(deferred.get(), Platform::Error);
  auto failingZ = Lazy<int>::defer([]() -> int { Platform::raise("z", Platform::CallStack()); });
  log->clear();
  EXPECT_THROW((void)B::foldlMPrime([](Lazy<int> a, Lazy<int>) { return a; }, failingZ, lazyIn), Platform::Error);
  EXPECT_EQ(*log, "") << "z is evaluated before any step";
}

TEST(BundleFolds, AndOrAndToList) {
  auto log = std::make_shared<std::string>();
  auto boom = Lazy<bool>::defer([]() -> bool { Platform::raise("element", Platform::CallStack()); });
  auto bools = B::fromStream<recording::Vec<Lazy<bool>>>(
      streams::scripted<Id, Lazy<bool>>({Lazy<bool>::value(true), Lazy<bool>::value(false), boom},
                                        [log](std::size_t) { *log += 's'; }),
      SZ::Unknown());
  EXPECT_FALSE(B::and_(bools));
  EXPECT_EQ(*log, "ss");
  EXPECT_TRUE(B::and_(streams::bundleOf<Vec, bool>({}, SZ::Unknown())));
  EXPECT_FALSE(B::or_(streams::bundleOf<Vec, bool>({}, SZ::Unknown())));
  EXPECT_EQ(B::toList(logged({1, std::nullopt, 2}, log)), (Platform::List<int>{1, 2}));
  EXPECT_EQ(B::toList(logged<Direct>({1, std::nullopt, 2}, log)), (Platform::List<int>{1, 2}));
  // Pure code reads the stream as the list is walked.
  log->clear();
  auto xs = B::toList(logged({1, 2, 3}, log));
  EXPECT_EQ(xs.head(), 1);
  EXPECT_EQ(*log, "s");
}

RC_GTEST_PROP(BundleLaws, FoldsAgreeWithLoopsOverSkippingStreams, (std::vector<int> xs, std::vector<bool> skips)) {
  Script script;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i < skips.size() && skips[i]) script.push_back(std::nullopt);
    script.push_back(xs[i]);
  }
  auto b = B::fromStream<Vec>(streams::scripted<Id, int>(script), SZ::Unknown());
  // Unsigned, so the mixing wraps instead of overflowing.
  using U = unsigned long;
  U left = 0, right = 0;
  for (int x : xs) left = left * 3 + U(x);
  for (auto it = xs.rbegin(); it != xs.rend(); ++it) right = right * 5 - U(*it);
  RC_ASSERT(B::foldlPrime([](U a, int x) { return a * 3 + U(x); }, U(0), b) == left);
  RC_ASSERT(B::foldr([](int x, U r) { return r * 5 - U(x); }, U(0), b) == right);
  RC_ASSERT(elemsOf(B::postscanl([](U a, int x) { return a + U(x); }, U(0), b).sElems).size() == xs.size());
  RC_ASSERT(B::length(b) == static_cast<Int>(xs.size()));
  const Int k = *rc::gen::inRange<Int>(-2, static_cast<Int>(xs.size()) + 3);
  std::vector<int> taken(xs.begin(), xs.begin() + std::clamp<Int>(k, 0, static_cast<Int>(xs.size())));
  RC_ASSERT(elemsOf(B::take(k, b).sElems) == taken);
  RC_ASSERT(elemsOf(B::drop(k, b).sElems).size() + taken.size() == xs.size());
  RC_ASSERT(B::atMaybe(b, k) == (k >= 0 && k < Int(xs.size()) ? std::optional<int>(xs[k]) : std::nullopt));
}
