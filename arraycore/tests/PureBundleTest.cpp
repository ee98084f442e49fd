// The pure bundle module: the error values of the operations that meet the
// end of a stream too early, the operations that lift a pure bundle into a
// caller's context, the in-place stream transformation, and the shapes and
// hints of the producers and transformers under their pure names.
#include <Data/Vector/Fusion/Bundle.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace pure_bundle_test {

namespace FB = Data::Vector::Fusion::Bundle;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using chains::Entry;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Platform::Id;
using Platform::Int;
using Platform::Lazy;
using Platform::Maybe;
using Platform::Unit;
using streams::logged;
using streams::run;
using Vec = recording::Vec<int>;
using Script = std::vector<std::optional<int>>;

namespace {

// Builds a pure bundle of xs carrying the hint exactly as given. The default is Unknown, so a
// query that needs a length cannot take it from the hint.
auto of(std::vector<int> xs, SZ::Size hint = SZ::Unknown()) { return streams::bundleOf<Vec>(xs, std::move(hint)); }

// The elements of a stream of the Maybe context, or nothing when a step fails.
template <class St>
std::optional<std::vector<typename St::Elem>> runMaybe(const St& st) {
  // Collects the yielded elements of a stream whose steps return a Maybe. An empty step result
  // drops the partial list and gives nothing, so a caller sees either every element or a failure,
  // never a prefix.
  std::vector<typename St::Elem> out;
  auto s = st.start;
  for (;;) {
    // Each call takes one step from the current state. The state returned with a Skip or Yield is
    // the only way forward.
    auto m = st.step(s);
    if (!m) return std::nullopt;
    // Done returns what was gathered so far, which is an empty vector when the first step ends the
    // stream.
    if (m->isDone()) return out;
    if (m->isYield()) out.push_back(m->elem());
    // The step is an rvalue here, so its state is moved out rather than copied before the next
    // round.
    s = std::move(*m).state();
  }
}

// An expected call-stack entry for the error site, built by chains::streamSite. The four numbers
// are handed on as they stand and compared as data against the raised error's chain.
Entry errorSite(int sl, int sc, int el, int ec) { return chains::streamSite("error", sl, sc, el, ec); }
using chains::bundleSite;
// The message that every early-end case below must carry, whatever operation met the end.
const std::string emptyStream = "Data.Stream.Monadic: empty stream";

}  // namespace

// ---------------------------------------------------------------------------
// Error values

TEST(PureBundleErrors, ValuesTextsAndChainsAsData) {
  using FB::EndedEarly;
  // One early-end case: a label for the trace, the EndedEarly value that names the shared error,
  // an action that should raise it, and the call-stack entries both the raised error and the
  // stored value must show.
  struct Case {
    std::string what;
    EndedEarly value;
    std::function<void()> act;
    std::vector<Entry> chain;
  };
  // The plain step for the pure folds. justMinus below is the same step returning a Maybe, for the
  // folds lifted into that context.
  auto minus = [](int a, int x) { return a - x; };
  auto justMinus = [](int a, int x) { return std::optional<int>(a - x); };
  // The table records that fold1M and fold1M' raise the same values and chains as foldl1 and
  // foldl1'. It also records that init and tail only raise once their elements or chunks are
  // actually stepped; building them raises nothing.
  const std::vector<Case> cases = {
      {"head of empty", EndedEarly::Head, [] { (void)FB::head(FB::empty<Vec>()); },
       {errorSite(274, 27, 274, 32), bundleSite("head", 244, 8, 244, 14)}},
      {"last of a bundle without elements", EndedEarly::Last, [] { (void)FB::last(streams::bundleOf<Vec>({}, SZ::Unknown())); },
       {errorSite(289, 27, 289, 32), bundleSite("last", 249, 8, 249, 14)}},
      {"!! at the length", EndedEarly::Index, [] { (void)FB::at(of({1, 2, 3}), 3); },
       {errorSite(314, 39, 314, 44), bundleSite("!!", 255, 19, 255, 23)}},
      {"init of empty, stepped", EndedEarly::Init, [] { (void)run(FB::init(FB::empty<Vec>()).sElems); },
       {errorSite(353, 44, 353, 49), bundleSite("init", 277, 51, 277, 57)}},
      {"tail of empty, chunks stepped", EndedEarly::Tail, [] { (void)run(sChunks(FB::tail(FB::empty<Vec>()))); },
       {errorSite(373, 41, 373, 46), bundleSite("tail", 282, 51, 282, 57)}},
      {"foldl1", EndedEarly::Foldl1M, [minus] { (void)FB::foldl1(minus, FB::empty<Vec>()); },
       {errorSite(947, 27, 947, 32), bundleSite("foldl1M", 566, 13, 566, 22)}},
      {"foldl1'", EndedEarly::Foldl1MPrime, [minus] { (void)FB::foldl1Prime(minus, FB::empty<Vec>()); },
       {errorSite(995, 27, 995, 32), bundleSite("foldl1M'", 597, 14, 597, 24)}},
      {"foldr1", EndedEarly::Foldr1M, [minus] { (void)FB::foldr1(minus, FB::empty<Vec>()); },
       {errorSite(1036, 27, 1036, 32), bundleSite("foldr1M", 622, 13, 622, 22)}},
      {"fold1M", EndedEarly::Foldl1M, [justMinus] { (void)FB::fold1M<Maybe>(justMinus, of({})); },
       {errorSite(947, 27, 947, 32), bundleSite("foldl1M", 566, 13, 566, 22)}},
      {"fold1M'", EndedEarly::Foldl1MPrime,
       [justMinus] { (void)FB::fold1MPrime<Maybe>(justMinus, streams::bundleOf<Vec>({}, SZ::Unknown())); },
       {errorSite(995, 27, 995, 32), bundleSite("foldl1M'", 597, 14, 597, 24)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // raisedBy runs the action and hands back the Platform::Error it threw.
    const Platform::Error raised = chains::raisedBy(c.act);
    EXPECT_EQ(raised.message(), emptyStream);
    EXPECT_EQ(chains::entriesOf(raised.callStack()), c.chain);
    // The value itself: one shared error, raised as it is.
    const Platform::Error& value = FB::endedEarlyError(c.value);
    // Two lookups of the same value give one address, so endedEarlyError hands out a reference to
    // a single stored error per value, not a fresh one per call.
    EXPECT_EQ(&value, &FB::endedEarlyError(c.value));
    EXPECT_EQ(value.message(), emptyStream);
    EXPECT_EQ(chains::entriesOf(value.callStack()), c.chain);
    // The thrown error and the stored one read the same through what(), as well as through message
    // and chain.
    EXPECT_STREQ(raised.what(), value.what());
  }
}

// The sign of the index is tested before the bundle is touched. atMaybe has no such test, which
// the second half of this test shows.
TEST(PureBundleErrors, ANegativeIndexFailsBeforeAnyStep) {
  auto log = std::make_shared<std::string>();
  // logged adds one letter to log for each step of its empty script, so any step taken before the
  // raise would show in log.
  const Platform::Error e = chains::raisedBy([&] { (void)FB::at(logged({}, log), -1); });
  EXPECT_EQ(e.message(), "negative index (-1)");
  EXPECT_EQ(chains::entriesOf(e.callStack()),
            (std::vector<Entry>{errorSite(303, 34, 303, 39), bundleSite("!!", 255, 19, 255, 23)}));
  // Nothing was stepped: the negative index was rejected first.
  EXPECT_EQ(*log, "");
  // atMaybe has no sign test: it steps to the end and gives nothing.
  EXPECT_EQ(FB::atMaybe(logged({1, 2, 3}, log), -1), std::nullopt);
  // Four letters: three yields and the step that reports Done. An index of -1 never matches a
  // position, so the walk runs to the end before giving nothing.
  EXPECT_EQ(*log, "ssss");
}

// With a hint of Exact 0 or Max 0, the hint of init or tail is the bound minus one. For 0 that
// gives -1, which checkedSubtract refuses.
TEST(PureBundleErrors, InitAndTailOfAnEmptyHintFailOnTheHint) {
  for (const SZ::Size& h : {SZ::Exact(Int{0}), SZ::Max(Int{0})}) {
    // The raise comes from reading the hint with FB::size; no element is stepped.
    const Platform::Error e = chains::raisedBy([&] { (void)FB::size(FB::init(of({}, h))); });
    EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -1");
    // For tail only the throw is checked, not its message.
    EXPECT_THROW((void)FB::size(FB::tail(of({}, h))), Platform::Error);
  }
}

// ---------------------------------------------------------------------------
// Lifting into a caller's context

TEST(PureBundleLift, BundlesOfTheContextKeepOrBoundTheHint) {
  auto some = [](int x) { return std::optional<int>(x); };
  // even and oddTimesTen return their answer inside the Maybe context. For oddTimesTen the outer
  // optional is the context and the inner one says whether to keep the element.
  auto even = [](int x) { return std::optional<bool>(x % 2 == 0); };
  auto oddTimesTen = [](int x) { return std::optional<std::optional<int>>(x % 2 ? std::optional<int>(x * 10) : std::nullopt); };
  auto pair = [](int x, int y) { return std::optional<int>(x + y); };
  const auto exact3 = of({1, 2, 3}, SZ::Exact(Int{3}));
  // mapM gives one output per input, so Exact 3 stays Exact 3.
  EXPECT_EQ(SZ::show(FB::mapM<Maybe>(some, exact3).sSize()), "Exact 3");
  // filterM and mapMaybeM may drop elements, so an Exact bound can only be kept as a Max bound.
  EXPECT_EQ(SZ::show(FB::filterM<Maybe>(even, exact3).sSize()), "Max 3");
  EXPECT_EQ(SZ::show(FB::mapMaybeM<Maybe>(oddTimesTen, exact3).sSize()), "Max 3");
  // An Unknown input hint stays Unknown through filterM.
  EXPECT_EQ(SZ::show(FB::filterM<Maybe>(even, of({1})).sSize()), "Unknown");
  // Zipping Exact 3 with Exact 5 gives the smaller, Exact 3. Zipping with Unknown, on the next
  // line, can only keep 3 as a Max bound.
  EXPECT_EQ(SZ::show(FB::zipWithM<Maybe>(pair, exact3, of({1}, SZ::Exact(Int{5}))).sSize()), "Exact 3");
  EXPECT_EQ(SZ::show(FB::zipWithM<Maybe>(pair, exact3, of({1})).sSize()), "Max 3");

  // Of 1 to 4, even keeps 2 and 4. The odd ones are skipped, not failed.
  EXPECT_EQ(runMaybe(FB::filterM<Maybe>(even, of({1, 2, 3, 4})).sElems), (std::vector<int>{2, 4}));
  // The odd elements 1 and 3 become 10 and 30; the even ones are dropped.
  EXPECT_EQ(runMaybe(FB::mapMaybeM<Maybe>(oddTimesTen, of({1, 2, 3, 4})).sElems), (std::vector<int>{10, 30}));
  // Chunks of a mapM come one per element, so two elements give two chunks.
  EXPECT_EQ(runMaybe(sChunks(FB::mapM<Maybe>(some, of({5, 6}))))->size(), 2u);
  // A failing action fails the step that runs it.
  auto failAt2 = [](int x) { return x == 2 ? std::nullopt : std::optional<int>(x); };
  // The action fails at 2. runMaybe then gives nothing at all, not the [1] gathered before the
  // failure.
  EXPECT_EQ(runMaybe(FB::mapM<Maybe>(failAt2, of({1, 2, 3})).sElems), std::nullopt);
}

// zipWithM pairs elements in step order. The log shows that the first input is stepped before the
// second each round.
TEST(PureBundleLift, ZipWithMPullsTheFirstInputFirst) {
  auto log = std::make_shared<std::string>();
  std::vector<std::pair<int, int>> seen;
  auto f = [&seen](int x, int y) {
    seen.emplace_back(x, y);
    return std::optional<int>(x + y);
  };
  // Both inputs log each step, 'a' for the first and 'b' for the second.
  EXPECT_EQ(runMaybe(FB::zipWithM<Maybe>(f, logged({1, 2, 3}, log, 'a'), logged({10, 20}, log, 'b')).sElems),
            (std::vector<int>{11, 22}));
  // f only sees complete pairs. The third element of a is pulled, but with no partner f is never
  // applied to it.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}})) << "never called for the unpaired 3";
  // Traced: a gives 1, b gives 10, a gives 2, b gives 20, a gives 3, b reports its end. That is
  // six steps in all.
  EXPECT_EQ(*log, "ababab") << "3 is pulled before b's end is seen";
  seen.clear();
  log->clear();
  // zipWithM_ walks the same way and gives Unit in the context once both inputs are exhausted.
  EXPECT_EQ(FB::zipWithM_<Maybe>(f, logged({1, 2, 3}, log, 'a'), logged({10, 20}, log, 'b')), std::optional<Unit>(Unit{}));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(*log, "ababab");
}

TEST(PureBundleLift, EffectsAndFoldsRunInTheContext) {
  std::vector<int> recorded;
  // record stores each element it sees and fails, by returning nothing, when it sees 9.
  auto record = [&recorded](int x) {
    recorded.push_back(x);
    return x == 9 ? std::nullopt : std::optional<Unit>(Unit{});
  };
  EXPECT_EQ(FB::mapM_<Maybe>(record, of({1, 2, 3})), std::optional<Unit>(Unit{}));
  EXPECT_EQ(recorded, (std::vector<int>{1, 2, 3}));
  recorded.clear();
  // The action fails at 9, so 3 is never recorded and the overall result is nothing.
  EXPECT_EQ(FB::mapM_<Maybe>(record, of({1, 9, 3})), std::nullopt);
  EXPECT_EQ(recorded, (std::vector<int>{1, 9})) << "a failed action ends the walk";
  recorded.clear();
  // An empty bundle runs no action and still succeeds with Unit.
  EXPECT_EQ(FB::mapM_<Maybe>(record, of({})), std::optional<Unit>(Unit{}));
  EXPECT_TRUE(recorded.empty());

  int calls = 0;
  // calls counts applications of the fold step across the folds below.
  auto minus = [&calls](int a, int x) { return ++calls, std::optional<int>(a - x); };
  // Traced: ((10 - 1) - 2) - 3 = 4.
  EXPECT_EQ(FB::foldM<Maybe>(minus, 10, of({1, 2, 3})), std::optional<int>(4));
  // The first element seeds the fold: (10 - 1) - 2 = 7.
  EXPECT_EQ(FB::fold1M<Maybe>(minus, of({10, 1, 2})), std::optional<int>(7));
  EXPECT_EQ(FB::foldMPrime<Maybe>(minus, 10, of({1, 2, 3})), std::optional<int>(4));
  EXPECT_EQ(FB::fold1MPrime<Maybe>(minus, of({10, 1, 2})), std::optional<int>(7));
  calls = 0;
  // A single element is returned as the result with no application of the step, which is why calls
  // stays 0.
  EXPECT_EQ(FB::fold1M<Maybe>(minus, of({42})), std::optional<int>(42));
  EXPECT_EQ(calls, 0) << "one element: f is not called";

  // An empty bundle: foldM gives z unexamined, foldM' evaluates it.
  using LVec = recording::Vec<Lazy<int>>;
  // An empty bundle of deferred values with Exact 0, so the folds never call their step and only
  // the seed matters.
  const auto none = streams::bundleOf<LVec, Lazy<int>>({}, SZ::Exact(Int{0}));
  // bad raises only when it is forced.
  auto bad = Lazy<int>::defer([]() -> int { Platform::raise("bad z", Platform::CallStack()); });
  auto lazyMinus = [](int a, int x) { return std::optional<Lazy<int>>(Lazy<int>::value(a - x)); };
  // foldM returns z as it is, still deferred, so nothing raises.
  EXPECT_NO_THROW((void)FB::foldM<Maybe>(lazyMinus, bad, none));
  // foldM' forces z even though there is nothing to fold, which raises the deferred failure.
  EXPECT_THROW((void)FB::foldMPrime<Maybe>(lazyMinus, bad, none), Platform::Error);
}

// ---------------------------------------------------------------------------
// In-place stream transformation

TEST(PureBundleInplace, TheTransformedStreamWithTheHintItsFunctionGives) {
  // A stream transformer for inplace. It doubles each yielded element, passes Skip on with its
  // state, and ends when its input ends. The state type is kept, so the result can run from the
  // input's start.
  auto doubled = [](const auto& st) {
    using S = typename std::remove_cvref_t<decltype(st)>::State;
    return makeStream<Id>(
        [st](const S& s) {
          using Out = Step<int, S>;
          // One step of the input is taken per step of the output.
          auto r = st.step(s);
          if (r.isYield()) return Out::yield(r.elem() * 2, r.state());
          if (r.isSkip()) return Out::skip(r.state());
          return Out::done();
        },
        st.start);
  };
  // Counts how often inplace asks for the new hint, to show when that happens.
  auto hintCalls = std::make_shared<int>(0);
  auto bounded = [hintCalls](const SZ::Size& h) {
    ++*hintCalls;
    // SZ::toMax weakens the incoming hint to a Max bound; the Exact 3 of the source becomes Max 3.
    return SZ::toMax(h);
  };
  // A bundle over a three-element array. The next line checks that it still carries the array
  // itself.
  const auto source = FB::fromVector(recording::fromStd<int>({1, 2, 3}));
  ASSERT_TRUE(sVector(source).has_value());
  const auto b = FB::inplace(doubled, bounded, source);
  // Building the result calls neither function; the hint function waits until the hint is read.
  EXPECT_EQ(*hintCalls, 0) << "the hint is computed when read";
  EXPECT_EQ(run(b.sElems).first, (std::vector<int>{2, 4, 6}));
  // The source's Exact 3 has been turned into Max 3 by the function given.
  EXPECT_EQ(SZ::show(FB::size(b)), "Max 3");
  // Reading the hint called the hint function once.
  EXPECT_EQ(*hintCalls, 1);
  // Each yielded element is a chunk of one element, three in all, where the source offered its
  // whole array as one block.
  EXPECT_EQ(run(sChunks(b)).second, "YYY") << "one-element chunks, not the source's block copy";
  // The result carries no array, since its elements are no longer the source's.
  EXPECT_FALSE(sVector(b).has_value());
  // With only a Max hint, length still comes out right at 3, so it counts rather than reading the
  // bound.
  EXPECT_EQ(FB::length(b), 3);
}

TEST(PureBundleShapes, APipelineHoldsEachInputArrayOnce) {
  // The chunks of a whole array, of a zip and of a map over them are made
  // from the elements when read, so the pipeline holds each input once and
  // a fold copies nothing more.
  const Vec a = recording::fromStd<int>({1, 2, 3});
  const Vec b = recording::fromStd<int>({10, 20});
  auto plus = [](int x, int y) { return x + y; };
  const auto p = FB::map([](int x) { return x * 2; }, FB::zipWith(plus, FB::fromVector(a), FB::fromVector(b)));
  // One reference is a itself and one is held by the pipeline. The zip and the map add none.
  EXPECT_EQ(a.store.use_count(), 2);
  EXPECT_EQ(b.store.use_count(), 2);
  // Only two pairs are formed; the 3 has no partner: (1 + 10) * 2 + (2 + 20) * 2 = 22 + 44 = 66.
  EXPECT_EQ(FB::foldlPrime(plus, 0, p), 66);
  {
    // Read chunks hold their own copy while they live.
    const auto chunks = sChunks(p);
    // While the read chunks live they hold one more reference to a's storage.
    EXPECT_EQ(a.store.use_count(), 3);
    // The two Y steps are the two pairs; the S steps produce no chunk.
    EXPECT_EQ(run(chunks).second, "SYSYS");
  }
  // Once the chunks go out of scope the count is back to the pipeline's own reference.
  EXPECT_EQ(a.store.use_count(), 2);
}

// ---------------------------------------------------------------------------
// Producers and transformers under their pure names

TEST(PureBundleShapes, ElementsStepsHintsAndChunksAsData) {
  // What one producer or transformer shows: its elements, one letter per step of the element
  // stream, its hint as shown, and the length of each chunk.
  struct Seen {
    std::vector<int> elems;
    std::string steps;
    std::string hint;
    std::vector<Int> chunks;
  };
  // Runs the element stream and the chunk stream separately. The caller's functions can therefore
  // run in both passes, and the calls column counts both.
  auto seen = [](const auto& b) {
    Seen out;
    std::tie(out.elems, out.steps) = run(b.sElems);
    out.hint = SZ::show(FB::size(b));
    for (const auto& c : run(sChunks(b)).first) out.chunks.push_back(FB::Monadic::chunkLength(c));
    return out;
  };
  // calls is shared by the three functions below. Its final total is checked against the table's
  // sum after all cases have been built.
  auto calls = std::make_shared<int>(0);
  auto counting = [calls](int x) { return ++*calls, x + 1; };
  // Yields s and moves to s + 1 while s is below 3, then gives nothing. From 0 that is four calls
  // per pass: three yields and the stop.
  auto upTo = [calls](int s) { return ++*calls, s < 3 ? std::optional<std::pair<int, int>>({s, s + 1}) : std::nullopt; };
  // Always yields, so only the count given to unfoldrExactN ends it.
  auto next = [calls](int s) { return ++*calls, std::pair<int, int>(s, s + 1); };
  struct Case {
    std::string what;
    Seen got;
    Seen want;
    int calls;
  };
  // Worked rows: unfoldrN 5 from 0 costs four calls per pass, eight over the two passes. replicate
  // of -2 still has one empty chunk. Appending two replicates keeps their blocks as chunks {2, 3}
  // and adds Exact 2 and Exact 3 to Exact 5. fromVectors gives one chunk per array, including the
  // empty one.
  const std::vector<Case> cases = {
      {"replicate -2 x", seen(FB::replicate<Vec>(-2, 7)), {{}, "", "Exact 0", {0}}, 0},
      {"replicate 2 x", seen(FB::replicate<Vec>(2, 7)), {{7, 7}, "YY", "Exact 2", {2}}, 0},
      {"generate 0 f", seen(FB::generate<Vec>(0, counting)), {{}, "", "Exact 0", {}}, 0},
      {"generate 2 f", seen(FB::generate<Vec>(2, counting)), {{1, 2}, "YY", "Exact 2", {1, 1}}, 4},
      {"iterateN 1 f x", seen(FB::iterateN<Vec>(1, counting, 5)), {{5}, "Y", "Exact 1", {1}}, 0},
      {"iterateN 3 f x", seen(FB::iterateN<Vec>(3, counting, 5)), {{5, 6, 7}, "YYY", "Exact 3", {1, 1, 1}}, 4},
      {"unfoldrN 0", seen(FB::unfoldrN<Vec>(0, upTo, 0)), {{}, "", "Unknown", {}}, 0},
      {"unfoldrN 5, none at the fourth call", seen(FB::unfoldrN<Vec>(5, upTo, 0)), {{0, 1, 2}, "YYY", "Unknown", {1, 1, 1}}, 8},
      {"unfoldrExactN 3", seen(FB::unfoldrExactN<Vec>(3, next, 0)), {{0, 1, 2}, "YYY", "Max 3", {1, 1, 1}}, 6},
      {"unfoldrExactN -2", seen(FB::unfoldrExactN<Vec>(-2, next, 0)), {{}, "", "Max 0", {}}, 0},
      {"unfoldr", seen(FB::unfoldr<Vec>(upTo, 1)), {{1, 2}, "YY", "Unknown", {1, 1}}, 6},
      {"fromListN 2 of five", seen(FB::fromListN<Vec>(2, {1, 2, 3, 4, 5})), {{1, 2}, "YY", "Max 2", {1, 1}}, 0},
      {"fromList", seen(FB::fromList<Vec>({4, 5})), {{4, 5}, "YY", "Unknown", {1, 1}}, 0},
      {"unsafeFromList Exact 10", seen(FB::unsafeFromList<Vec>(SZ::Exact(Int{10}), {1, 2, 3})),
       {{1, 2, 3}, "YYY", "Exact 10", {1, 1, 1}}, 0},
      {"cons x empty", seen(FB::cons(1, FB::empty<Vec>())), {{1}, "YS", "Exact 1", {1}}, 0},
      {"snoc", seen(FB::snoc(of({1}, SZ::Max(Int{4})), 2)), {{1, 2}, "YSY", "Max 5", {1, 1}}, 0},
      {"++ Exact 2, Unknown", seen(FB::append(of({1, 2}, SZ::Exact(Int{2})), of({3}))), {{1, 2, 3}, "YYSY", "Unknown", {1, 1, 1}}, 0},
      {"++ Exact 2, Max 3", seen(FB::append(of({1, 2}, SZ::Exact(Int{2})), of({3}, SZ::Max(Int{3})))),
       {{1, 2, 3}, "YYSY", "Max 5", {1, 1, 1}}, 0},
      {"++ of two replicates", seen(FB::append(FB::replicate<Vec>(2, 1), FB::replicate<Vec>(3, 2))),
       {{1, 1, 2, 2, 2}, "YYSYYY", "Exact 5", {2, 3}}, 0},
      {"take 0", seen(FB::take(0, of({1, 2}, SZ::Exact(Int{7})))), {{}, "", "Exact 0", {}}, 0},
      {"drop 2 of Max 1", seen(FB::drop(2, of({1}, SZ::Max(Int{1})))), {{}, "S", "Exact 0", {}}, 0},
      {"drop 2 of Max 5", seen(FB::drop(2, of({1, 2, 3}, SZ::Max(Int{5})))), {{3}, "SSSY", "Max 3", {1}}, 0},
      {"slice 1 2 of five", seen(FB::slice(1, 2, of({1, 2, 3, 4, 5}, SZ::Exact(Int{5})))),
       {{2, 3}, "SSYY", "Exact 2", {1, 1}}, 0},
      {"slice 4 3 of five", seen(FB::slice(4, 3, of({1, 2, 3, 4, 5}, SZ::Exact(Int{5})))),
       {{5}, "SSSSSY", "Exact 1", {1}}, 0},
      {"init of one", seen(FB::init(of({1}, SZ::Exact(Int{1})))), {{}, "S", "Exact 0", {}}, 0},
      {"tail of singleton", seen(FB::tail(FB::singleton<Vec>(1))), {{}, "S", "Exact 0", {}}, 0},
      {"concatMap to empty", seen(FB::concatMap([](int) { return FB::empty<Vec>(); }, of({1, 2}))),
       {{}, "SSSS", "Unknown", {}}, 0},
      {"map", seen(FB::map(counting, of({1, 2}, SZ::Max(Int{3})))), {{2, 3}, "YY", "Max 3", {1, 1}}, 2},
      {"filter", seen(FB::filter([](int x) { return x > 1; }, of({1, 2}, SZ::Exact(Int{2})))), {{2}, "SY", "Max 2", {1}}, 0},
      {"takeWhile", seen(FB::takeWhile([](int x) { return x < 4; }, of({1, 2, 5, 3}))), {{1, 2}, "YY", "Unknown", {1, 1}}, 0},
      {"dropWhile", seen(FB::dropWhile([](int x) { return x < 4; }, of({1, 2, 5, 3}))),
       {{5, 3}, "SSSYSY", "Unknown", {1, 1}}, 0},
      {"scanl", seen(FB::scanl(std::plus<int>(), 0, of({1, 2, 3}, SZ::Max(Int{7})))),
       {{0, 1, 3, 6}, "YSYYY", "Max 8", {1, 1, 1, 1}}, 0},
      {"prescanl", seen(FB::prescanl(std::plus<int>(), 0, of({1, 2, 3}))), {{0, 1, 3}, "YYY", "Unknown", {1, 1, 1}}, 0},
      {"postscanl'", seen(FB::postscanlPrime(std::plus<int>(), 0, of({1, 2, 3}))), {{1, 3, 6}, "YYY", "Unknown", {1, 1, 1}}, 0},
      {"scanl1", seen(FB::scanl1(std::plus<int>(), of({}, SZ::Exact(Int{0})))), {{}, "", "Exact 0", {}}, 0},
      {"reVector of fromVector", seen(FB::reVector<Vec>(FB::fromVector(recording::fromStd<int>({1, 2})))),
       {{1, 2}, "YY", "Exact 2", {1, 1}}, 0},
      {"fromVectors 2, 0, 3",
       seen(FB::fromVectors<Vec>(std::vector<Vec>{recording::fromStd<int>({1, 2}), recording::fromStd<int>({}),
                                                  recording::fromStd<int>({3, 4, 5})})),
       {{1, 2, 3, 4, 5}, "SYYSSSSYYYS", "Exact 5", {2, 0, 3}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.elems, c.want.elems);
    EXPECT_EQ(c.got.steps, c.want.steps);
    EXPECT_EQ(c.got.hint, c.want.hint);
    EXPECT_EQ(c.got.chunks, c.want.chunks);
  }
  // The counter has run while the table was built, so this sum is compared only after every case
  // exists. A function run in neither pass, or in an extra one, would change the total.
  EXPECT_EQ(*calls, [&] {
    int n = 0;
    for (const Case& c : cases) n += c.calls;
    return n;
  }()) << "the caller's functions run as the streams step";
}

// When a's hint is Unknown, b's hint is never read. When both would raise, a's error is the one
// that comes out.
TEST(PureBundleShapes, AnAppendReadsItsLeftHintFirst) {
  // The hint of a ++ b asks a's first: an Unknown there answers without
  // asking b's, and when both fail it is a's failure that surfaces.
  using Hint = std::function<SZ::Size()>;
  // The expected messages of the two failing hints. underflowing takes one off Exact 0;
  // overflowing adds one to a replicate of maxInt elements.
  const std::string underflow = "Data.Vector.Fusion.Bundle.Size.checkedSubtract: underflow: -1";
  const std::string overflow = "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808";
  auto underflowing = [] { return FB::init(FB::empty<Vec>()); };
  auto overflowing = [] { return FB::cons(1, FB::replicate<Vec>(Platform::maxInt, 0)); };
  struct Case {
    std::string what;
    Hint hint;
    std::string shown;  // or the message it raises
  };
  // Each case either shows the hint or yields the message its read raises.
  const std::vector<Case> cases = {
      {"Unknown ++ an underflowing hint", [&] { return FB::size(FB::append(of({1}), underflowing())); }, "Unknown"},
      {"Unknown ++ an overflowing hint", [&] { return FB::size(FB::append(of({1}), overflowing())); }, "Unknown"},
      {"underflowing ++ overflowing", [&] { return FB::size(FB::append(underflowing(), overflowing())); }, underflow},
      {"overflowing ++ underflowing", [&] { return FB::size(FB::append(overflowing(), underflowing())); }, overflow},
      {"Exact 1 ++ underflowing", [&] { return FB::size(FB::append(of({1}, SZ::Exact(Int{1})), underflowing())); },
       underflow},
      {"Max 2 ++ Unknown", [&] { return FB::size(FB::append(of({1}, SZ::Max(Int{2})), of({2}))); }, "Unknown"},
      {"snoc of an Unknown", [&] { return FB::size(FB::snoc(of({1}), 2)); }, "Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string got;
    try {
      // Reading the hint is what raises, so it happens inside the try.
      got = SZ::show(c.hint());
    } catch (const Platform::Error& e) {
      got = e.message();
    }
    EXPECT_EQ(got, c.shown);
  }
}

// The middle element raises when forced. Each transformer below must count and chunk it without
// forcing it.
TEST(PureBundleShapes, TransformersHandOnDeferredElementsUnexamined) {
  // The second element fails when evaluated: no transformer, and no step of
  // either of its streams, may evaluate it.
  using L = Lazy<int>;
  using LVec = recording::Vec<L>;
  const L boom = L::defer([]() -> int { Platform::raise("element", Platform::CallStack()); });
  // A three-element source with an Exact hint, whose second element is deferred and failing.
  const auto src = streams::bundleOf<LVec, L>({L::value(1), boom, L::value(3)}, SZ::Exact(Int{3}));
  auto plus = [](int a, int x) { return a + x; };
  // Gives the number of elements and the number of chunks, each from its own run. Neither needs
  // any element's value.
  auto counted = [](const auto& b) { return std::pair(run(b.sElems).first.size(), run(sChunks(b)).first.size()); };
  struct Case {
    std::string what;
    std::function<std::pair<std::size_t, std::size_t>()> act;
    std::size_t n;
  };
  // Every predicate here answers without looking at its argument. That is why dropWhile drops all
  // three elements and filter and takeWhile keep them all.
  const std::vector<Case> cases = {
      {"init", [&] { return counted(FB::init(src)); }, 2},
      {"tail", [&] { return counted(FB::tail(src)); }, 2},
      {"take 2", [&] { return counted(FB::take(2, src)); }, 2},
      {"drop 1", [&] { return counted(FB::drop(1, src)); }, 2},
      {"slice 1 1", [&] { return counted(FB::slice(1, 1, src)); }, 1},
      {"indexed", [&] { return counted(FB::indexed(src)); }, 3},
      {"indexedR", [&] { return counted(FB::indexedR(3, src)); }, 3},
      {"cons", [&] { return counted(FB::cons(L::value(0), src)); }, 4},
      {"snoc", [&] { return counted(FB::snoc(src, L::value(0))); }, 4},
      {"++", [&] { return counted(FB::append(src, src)); }, 6},
      {"concatMap", [&] { return counted(FB::concatMap([](L x) { return FB::singleton<LVec>(x); }, src)); }, 3},
      {"filter", [&] { return counted(FB::filter([](const L&) { return true; }, src)); }, 3},
      {"takeWhile", [&] { return counted(FB::takeWhile([](const L&) { return true; }, src)); }, 3},
      {"dropWhile", [&] { return counted(FB::dropWhile([](const L&) { return true; }, src)); }, 0},
      {"prescanl", [&] { return counted(FB::prescanl(plus, 0, src)); }, 3},
      {"postscanl", [&] { return counted(FB::postscanl(plus, 0, src)); }, 3},
      {"scanl", [&] { return counted(FB::scanl(plus, 0, src)); }, 4},
      {"scanl1", [&] { return counted(FB::scanl1(plus, src)); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::pair<std::size_t, std::size_t> got;
    // Any force of the failing element would raise and fail this check.
    EXPECT_NO_THROW(got = c.act());
    EXPECT_EQ(got, std::pair(c.n, c.n));
  }
  // Indexing hands back the deferred element itself, still unforced.
  EXPECT_FALSE(FB::at(src, 1).ready());
  EXPECT_FALSE(FB::atMaybe(src, 1)->ready());
  // A predicate that is always false walks the whole source, past the failing element, and finds
  // nothing.
  EXPECT_EQ(FB::find([](const L&) { return false; }, src), std::nullopt);
  EXPECT_EQ(FB::findIndex([](const L&) { return false; }, src), std::nullopt);
  // The lazy left folds leave the failure in the result.
  L folded, folded1;
  // foldl and foldl1 build a deferred result; the failing element is reached only when that result
  // is forced.
  EXPECT_NO_THROW(folded = FB::foldl(plus, 0, src));
  EXPECT_NO_THROW(folded1 = FB::foldl1(plus, src));
  // The folds above left the element itself unforced.
  EXPECT_FALSE(boom.ready());
  // Forcing the folds reaches the failing element and raises its message.
  EXPECT_EQ(chains::raisedBy([&] { (void)folded.get(); }).message(), "element");
  EXPECT_EQ(chains::raisedBy([&] { (void)folded1.get(); }).message(), "element");
}

namespace {
// The list 1 : 2 : ... : good : (a cell that fails), read as a range: moving
// onto the failing cell raises, as evaluating it would.
struct FailingAfter {
  // How many readable cells come before the failing one.
  int good;
  struct iterator {
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    // The iterator copies good so that it can raise by itself as it moves.
    int good = 0;
    int at = 0;
    // Cells hold 1 up to good, one more than their position.
    int operator*() const { return at + 1; }
    iterator& operator++() {
      // Moving onto position good raises. With good = 2: the cell at 0 reads 1, the move to 1
      // reads 2, and the next move raises.
      if (++at >= good) Platform::raise("cell read", Platform::CallStack());
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator&) const = default;
    // The sentinel is never reached, so leaving the range is only possible through the raise.
    friend bool operator==(const iterator&, std::default_sentinel_t) { return false; }
  };
  // Starts at position 0 with the cell limit copied in.
  iterator begin() const { return {good, 0}; }
  std::default_sentinel_t end() const { return {}; }
};
}  // namespace

// A value past the last element is never computed, and a list cell past it
// never read: an addition, an application or a cell that only the next
// element would need, and that here fails, neither runs nor fails while both
// streams are stepped to their end.
TEST(PureBundleShapes, NothingIsComputedOrReadForAPositionPastTheLastElement) {
  // Counts applications of failsOn3 across both passes of a case.
  auto calls = std::make_shared<int>(0);
  // An addition that fails past 100, as a checked integer type's would.
  struct UpTo100 {
    // Raises when a sum would pass 100. With 90 and step 10 over 2 elements, computing a third
    // value, 110, would raise.
    static int plus(const int& a, const int& b) {
      if (a + b > 100) Platform::raise("sum past 100", Platform::CallStack());
      return a + b;
    }
  };
  // Raises when applied to 3, the last element of the script below.
  auto failsOn3 = [calls](int a, int x) {
    ++*calls;
    if (x == 3) Platform::raise("applied to the last element", Platform::CallStack());
    return a + x;
  };
  // An enumeration whose run from x to y is 1 : ... : y : (a failing cell).
  struct FailingRun {
    // Any run ends at y with a failing cell after it; the lower bound is not used.
    static FailingAfter enumFromTo(int, int y) { return FailingAfter{y}; }
  };
  struct Case {
    std::string what;
    std::function<std::pair<std::vector<int>, std::vector<int>>()> run;
    std::vector<int> want;
    int calls;
  };
  // The elements, and the values the chunks write.
  auto both = [](const auto& b) {
    std::vector<int> written;
    for (const auto& c : run(sChunks(b)).first) {
      // A fresh one-element target for each chunk.
      auto one = recording::mfromStd<int>({0});
      FB::Monadic::fillChunk<Vec>(c, one);
      written.push_back(recording::toStd(one)[0]);
    }
    return std::pair(run(b.sElems).first, written);
  };
  // The script 1, skip, 2, 3 with an Exact 3 hint. The skip checks that a Skip step does not
  // trigger f early.
  const auto skipping = FB::Monadic::fromStream<Vec>(streams::scripted<Id, int>({1, std::nullopt, 2, 3}), SZ::Exact(Int{3}));
  // For prescanl from 0 the values are 0, 0 + 1 = 1 and 1 + 2 = 3. f is applied to 1 and 2 in each
  // of the two passes, four calls in all, and never to 3.
  const std::vector<Case> cases = {
      {"enumFromStepN 90 10 2 up to 100", [&] { return both(FB::enumFromStepN<Vec, UpTo100>(90, 10, 2)); }, {90, 100}, 0},
      {"enumFromStepN 100 10 1", [&] { return both(FB::enumFromStepN<Vec, UpTo100>(100, 10, 1)); }, {100}, 0},
      {"fromListN 2 of 1 : 2 : a failing cell", [&] { return both(FB::fromListN<Vec>(2, FailingAfter{2})); }, {1, 2}, 0},
      {"take 2 of fromList of 1 : 2 : a failing cell", [&] { return both(FB::take(2, FB::fromList<Vec>(FailingAfter{2}))); },
       {1, 2}, 0},
      {"take 2 of enumFromTo by an enumeration", [&] { return both(FB::take(2, FB::enumFromTo<Vec, FailingRun>(1, 2))); },
       {1, 2}, 0},
      {"take 1 of unsafeFromList of 1 : a failing cell",
       [&] { return both(FB::take(1, FB::unsafeFromList<Vec>(SZ::Max(Int{5}), FailingAfter{1}))); }, {1}, 0},
      {"prescanl, f failing on the last element",
       [&] { return both(FB::prescanl(failsOn3, 0, skipping)); }, {0, 1, 3}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    *calls = 0;
    std::pair<std::vector<int>, std::vector<int>> got;
    // Any computation for the position past the last element would raise here.
    EXPECT_NO_THROW(got = c.run());
    EXPECT_EQ(got.first, c.want);
    EXPECT_EQ(got.second, c.want);
    EXPECT_EQ(*calls, c.calls) << "f once per element but the last, in each stream";
  }
}

TEST(PureBundleShapes, QueriesAndSizedKeepWhatTheySay) {
  auto log = std::make_shared<std::string>();
  // An Exact hint gives the length directly.
  EXPECT_EQ(FB::length(FB::replicate<Vec>(3, 1)), 3);
  // fromListN 10 of four elements only bounds the hint at Max 10, so length counts the chunks to
  // get 4.
  EXPECT_EQ(FB::length(FB::fromListN<Vec>(10, {1, 2, 3, 4})), 4) << "Max 10: the chunks are counted";
  // The unfoldr gives nothing at its first call, so the bundle is empty despite the count of 5.
  EXPECT_TRUE(FB::null(FB::unfoldrN<Vec>(5, [](int) { return std::optional<std::pair<int, int>>(); }, 0)));
  // sized with Unknown hides the Exact hints. null must step past the empty first replicate to
  // find the second's elements.
  EXPECT_FALSE(FB::null(FB::sized(FB::append(FB::replicate<Vec>(0, 1), FB::replicate<Vec>(2, 1)), SZ::Unknown())));
  // The length comes from the Exact hint. The empty log on the next line shows that not one step
  // was taken.
  EXPECT_EQ(FB::length(logged({1, 2}, log, 's', SZ::Exact(Int{2}))), 2);
  EXPECT_EQ(*log, "") << "an Exact hint answers without a step";

  const auto source = FB::fromVector(recording::fromStd<int>({1, 2}));
  // sized swaps only the hint: the array is still carried, and the hint now shows Max 9.
  EXPECT_TRUE(sVector(FB::sized(source, SZ::Max(Int{9}))).has_value());
  EXPECT_EQ(SZ::show(FB::size(FB::sized(source, SZ::Max(Int{9})))), "Max 9");
  // take gives up the array even when it takes less than all of it.
  EXPECT_FALSE(sVector(FB::take(1, source)).has_value());

  const auto three = of({7, 8, 9}, SZ::Exact(Int{3}));
  using P = std::pair<Int, int>;
  // indexedR counts down from the given length minus one, giving indices 2, 1 and 0.
  EXPECT_EQ(run(FB::indexedR(3, three).sElems).first, (std::vector<P>{{2, 7}, {1, 8}, {0, 9}}));
  EXPECT_EQ(run(FB::indexed(three).sElems).first, (std::vector<P>{{0, 7}, {1, 8}, {2, 9}}));
  // Indexing, checked access past the end, head and last on the same three elements.
  EXPECT_EQ(FB::at(three, 2), 9);
  EXPECT_EQ(FB::atMaybe(three, 3), std::nullopt);
  EXPECT_EQ(FB::head(three), 7);
  EXPECT_EQ(FB::last(three), 9);
}

// ---------------------------------------------------------------------------
// Searches, folds and lists

TEST(PureBundleFolds, RightFoldsAndListsStepOnlyAsFarAsUsed) {
  // An endless bundle: the fold that ignores its rest, and the list's first
  // cells, need only the first steps.
  auto log = std::make_shared<std::string>();
  // An endless bundle yielding 0, 1, 2 and so on, adding a letter to log at each step. Only the
  // operations that stop early may run on it.
  auto endless = FB::Monadic::fromStream<Vec>(
      makeStream<Id>(
          [log](int i) {
            *log += 's';
            return Step<int, int>::yield(i, i + 1);
          },
          0),
      SZ::Unknown());
  // The cons function ignores the rest, so one step and the first element, 0, are enough.
  EXPECT_EQ(FB::toListFB([](int x, const Lazy<int>&) { return x; }, 0, endless), 0);
  // Traced: 0 + (1 + (2 + 3)) = 6. At x = 3 the rest is not forced, so the walk stops there.
  EXPECT_EQ(FB::foldr([](int x, const Lazy<int>& rest) { return x < 3 ? x + rest.get() : x; }, 0, endless), 6);
  const auto xs = FB::toList(endless);
  std::vector<int> firstThree;
  // toList produces cells on demand, and only three are taken.
  for (int x : xs | std::views::take(3)) firstThree.push_back(x);
  EXPECT_EQ(firstThree, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FB::find([](int x) { return x > 4; }, endless), std::optional<int>(5));
  // Filtering the odd elements gives 1, 3, 5 and so on. The first above 4 is 5, at index 2 of the
  // filtered stream.
  EXPECT_EQ(FB::findIndex([](int x) { return x > 4; }, FB::filter([](int x) { return x % 2; }, endless)), std::optional<Int>(2));
  EXPECT_TRUE(FB::elem(3, endless));
  EXPECT_FALSE(FB::notElem(3, endless));
  // and_ stops at the first false, at 2; or_ stops at the first true, also at 2.
  EXPECT_FALSE(FB::and_(FB::map([](int x) { return x < 2; }, endless)));
  EXPECT_TRUE(FB::or_(FB::map([](int x) { return x == 2; }, endless)));

  const auto three = of({1, 2, 3});
  // Traced: ((0 * 10 + 1) * 10 + 2) * 10 + 3 = 123.
  EXPECT_EQ(FB::foldl([](int a, int x) { return a * 10 + x; }, 0, three), 123);
  EXPECT_EQ(FB::foldlPrime([](int a, int x) { return a * 10 + x; }, 0, three), 123);
  // Traced: (1 - 2) - 3 = -4.
  EXPECT_EQ(FB::foldl1([](int a, int x) { return a - x; }, three), -4);
  EXPECT_EQ(FB::foldl1Prime([](int a, int x) { return a - x; }, three), -4);
  // Traced: 1 - (2 - 3) = 2. The foldr with 0 below gives 1 - (2 - (3 - 0)) = 2 as well.
  EXPECT_EQ(FB::foldr1([](int x, int r) { return x - r; }, three), 2);
  EXPECT_EQ(FB::foldr([](int x, int r) { return x - r; }, 0, three), 2);
}

TEST(PureBundleConvert, FlattenAndConcatVectors) {
  // Each outer element n gives the inner run n, n - 1, ..., 1.
  auto mk = [](int n) { return n; };
  // The inner step yields k and moves to k - 1, ending at 0. A seed of n therefore gives n, n - 1
  // and so on down to 1.
  auto istep = [](int k) { return k > 0 ? Step<int, int>::yield(k, k - 1) : Step<int, int>::done(); };
  const auto flat = FB::flatten(mk, istep, SZ::Max(Int{99}), of({2, 0, 1}));
  // Seeds 2, 0 and 1 give 2, 1, then nothing, then 1. Every move between outer and inner streams
  // is a Skip step.
  EXPECT_EQ(run(flat.sElems), (std::pair<std::vector<int>, std::string>{{2, 1, 1}, "SYYSSSSYS"}));
  // Only three elements come out, yet the hint is Max 99 as the caller gave it.
  EXPECT_EQ(SZ::show(FB::size(flat)), "Max 99") << "the caller's hint, unchecked";

  const auto arrays = FB::fromList<Vec>(std::vector<Vec>{recording::fromStd<int>({1, 2}), recording::fromStd<int>({3})});
  // The outer bundle's hint is Unknown, so the hint of the concatenation is Unknown too.
  const auto cv = FB::concatVectors(arrays);
  EXPECT_EQ(run(cv.sElems).first, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(SZ::show(FB::size(cv)), "Unknown");
  // The length comes out as 3 all the same, counted rather than read from the hint.
  EXPECT_EQ(FB::length(cv), 3);
}

// ---------------------------------------------------------------------------
// Laws

namespace {

// A count as the transformers meet them: small, negative, or at either end
// of the Int range.
rc::Gen<Int> anyCount() {
  // Mixes small counts, including negative ones, with the values at both ends of Int. The extreme
  // values check that count arithmetic in the transformers neither wraps nor raises.
  return rc::gen::oneOf(rc::gen::inRange<Int>(-3, 12),
                        rc::gen::element(Platform::minInt, Platform::minInt + 1, Platform::maxInt - 1, Platform::maxInt));
}

// A hint that tells the truth about n elements: Exact n, Max of n or a little
// more, or Unknown.
rc::Gen<SZ::Size> truthfulHint(std::size_t n) {
  // A Max bound is at most three above the real count, so it stays truthful.
  const Int k = static_cast<Int>(n);
  return rc::gen::oneOf(rc::gen::just(SZ::Exact(k)), rc::gen::map(rc::gen::inRange<Int>(0, 4), [k](Int extra) {
                          return SZ::Max(k + extra);
                        }),
                        rc::gen::just(SZ::Unknown()));
}

// The script of xs with a Skip before each element whose flag is set.
Script withSkips(const std::vector<int>& xs, const std::vector<bool>& skips) {
  // Unlike the script of the compare tests, there is never a skip after the last element.
  Script out;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (i < skips.size() && skips[i]) out.push_back(std::nullopt);
    out.push_back(xs[i]);
  }
  return out;
}

// A list model of taking count elements from position from. The start is clamped to 0 through n,
// and a count of zero or less takes nothing.
std::vector<int> between(const std::vector<int>& xs, Int from, Int count) {
  const Int n = static_cast<Int>(xs.size());
  const Int start = std::clamp<Int>(from, 0, n);
  // Comparing count with n - start, rather than adding start + count, avoids overflow when count
  // is maxInt. With n = 5, from = 3 and count = 4: start is 3, and 4 >= 2, so stop is 5.
  const Int stop = count <= 0 ? start : (count >= n - start ? n : start + count);
  return {xs.begin() + start, xs.begin() + stop};
}

}  // namespace

// Every result yields the elements of a list model, and its hint tells the
// truth: Exact n for exactly n elements, Max n for no more than n. The
// queries agree with the elements, and the chunks cover them.
RC_GTEST_PROP(PureBundleLaws, ElementsAndHintsOfTheTransformersAndProducers, ()) {
  // Values from -9 to 9, so that x % 3 is sometimes negative and sometimes zero.
  const auto xs = *rc::gen::container<std::vector<int>>(rc::gen::inRange(-9, 10));
  const auto ys = *rc::gen::container<std::vector<int>>(rc::gen::inRange(-9, 10));
  const auto skips = *rc::gen::container<std::vector<bool>>(rc::gen::arbitrary<bool>());
  // Both bundles share one list of skip flags, and each gets its own truthful hint.
  const auto a = FB::Monadic::fromStream<Vec>(streams::scripted<Id, int>(withSkips(xs, skips)), *truthfulHint(xs.size()));
  const auto b = FB::Monadic::fromStream<Vec>(streams::scripted<Id, int>(withSkips(ys, skips)), *truthfulHint(ys.size()));
  const Int i = *anyCount();
  const Int n = *anyCount();
  // A count for the producers, kept small so the models stay short.
  const Int small = *rc::gen::inRange<Int>(-3, 12);
  const int t = *rc::gen::inRange(-9, 10);
  const Int len = static_cast<Int>(xs.size());

  // What the law checks of each result: its elements, hint, length, emptiness, and the total
  // covered by its chunks.
  struct Seen {
    std::vector<int> elems;
    SZ::Size hint;
    Int length;
    bool null;
    Int chunked;
  };
  // The chunk total is summed from chunkLength, and the elements come from a separate run of the
  // stream.
  auto seen = [](const auto& bundle) {
    Int chunked = 0;
    for (const auto& c : run(sChunks(bundle)).first) chunked += FB::Monadic::chunkLength(c);
    return Seen{run(bundle.sElems).first, FB::size(bundle), FB::length(bundle), FB::null(bundle), chunked};
  };
  auto plus = [](int acc, int x) { return acc + x; };
  auto below = [t](int x) { return x < t; };
  // Packs an (index, element) pair into one int, as index * 100 + element, so the index results
  // compare as int lists.
  auto packed = [](const std::pair<Int, int>& p) { return static_cast<int>(p.first) * 100 + p.second; };
  std::vector<int> scanned{0}, kept, whileBelow, fromFirstNot, indexed, indexedR, consed{7}, snocced = xs, appended = xs;
  // scanned is the running sum from 0, with len + 1 entries. The pre- and postscan models drop its
  // last and its first entry.
  for (int x : xs) scanned.push_back(scanned.back() + x);
  for (int x : xs)
    if (x % 2 == 0) kept.push_back(x);
  for (int x : xs) {
    if (!below(x)) break;
    whileBelow.push_back(x);
  }
  // The elements from the first one that is not below t, onward.
  fromFirstNot.assign(xs.begin() + static_cast<std::ptrdiff_t>(whileBelow.size()), xs.end());
  for (Int k = 0; k < len; ++k) indexed.push_back(static_cast<int>(k) * 100 + xs[k]);
  for (Int k = 0; k < len; ++k) indexedR.push_back(static_cast<int>(len - 1 - k) * 100 + xs[k]);
  consed.insert(consed.end(), xs.begin(), xs.end());
  snocced.push_back(7);
  appended.insert(appended.end(), ys.begin(), ys.end());
  std::vector<int> iterated, generated, counted;
  // Powers of two from 1, which is the model for iterateN starting at 1 and doubling.
  for (Int k = 0; k < small; ++k) iterated.push_back(iterated.empty() ? 1 : iterated.back() * 2);
  for (Int k = 0; k < small; ++k) generated.push_back(static_cast<int>(k) * 3);
  // 0 up to the smaller of small and 5. unfoldrN stops at s = 5, and fromListN has only five
  // elements to take from.
  for (Int k = 0; k < std::min<Int>(small, 5); ++k) counted.push_back(static_cast<int>(k));

  struct Case {
    std::string what;
    Seen got;
    std::vector<int> want;
  };
  // drop is modelled as the rest from position n: the whole remaining length taken from max(n, 0).
  // Negative counts in concatMap's replicate are modelled as empty, through max(x % 3, 0).
  std::vector<Case> cases = {
      {"take", seen(FB::take(n, a)), between(xs, 0, n)},
      {"drop", seen(FB::drop(n, a)), between(xs, std::max<Int>(n, 0), len)},
      {"slice", seen(FB::slice(i, n, a)), between(xs, std::max<Int>(i, 0), n)},
      {"cons", seen(FB::cons(7, a)), consed},
      {"snoc", seen(FB::snoc(a, 7)), snocced},
      {"++", seen(FB::append(a, b)), appended},
      {"indexed", seen(FB::map(packed, FB::indexed(a))), indexed},
      {"indexedR", seen(FB::map(packed, FB::indexedR(len, a))), indexedR},
      {"filter", seen(FB::filter([](int x) { return x % 2 == 0; }, a)), kept},
      {"takeWhile", seen(FB::takeWhile(below, a)), whileBelow},
      {"dropWhile", seen(FB::dropWhile(below, a)), fromFirstNot},
      {"concatMap", seen(FB::concatMap([](int x) { return FB::replicate<Vec>(x % 3, x); }, a)), [&] {
         std::vector<int> out;
         for (int x : xs) out.insert(out.end(), static_cast<std::size_t>(std::max(x % 3, 0)), x);
         return out;
       }()},
      {"scanl", seen(FB::scanl(plus, 0, a)), scanned},
      {"prescanl'", seen(FB::prescanlPrime(plus, 0, a)), {scanned.begin(), scanned.end() - 1}},
      {"postscanl", seen(FB::postscanl(plus, 0, a)), {scanned.begin() + 1, scanned.end()}},
      {"scanl1'", seen(FB::scanl1Prime(plus, a)), [&] {
         std::vector<int> out;
         for (int x : xs) out.push_back(out.empty() ? x : out.back() + x);
         return out;
       }()},
      {"replicate", seen(FB::replicate<Vec>(small, 4)), std::vector<int>(static_cast<std::size_t>(std::max<Int>(small, 0)), 4)},
      {"generate", seen(FB::generate<Vec>(small, [](Int k) { return static_cast<int>(k) * 3; })), generated},
      {"iterateN", seen(FB::iterateN<Vec>(small, [](int x) { return x * 2; }, 1)), iterated},
      {"unfoldrN", seen(FB::unfoldrN<Vec>(small, [](int s) {
         return s < 5 ? std::optional<std::pair<int, int>>({s, s + 1}) : std::nullopt;
       }, 0)), counted},
      {"unfoldrExactN", seen(FB::unfoldrExactN<Vec>(small, [](int s) { return std::pair<int, int>(s * 3, s + 1); }, 0)),
       generated},
      {"fromListN", seen(FB::fromListN<Vec>(small, std::vector<int>{0, 1, 2, 3, 4})), counted},
  };
  // init and tail raise on an empty bundle, so they are only checked when xs is non-empty.
  if (!xs.empty()) {
    cases.push_back({"init", seen(FB::init(a)), {xs.begin(), xs.end() - 1}});
    cases.push_back({"tail", seen(FB::tail(a)), {xs.begin() + 1, xs.end()}});
  }
  for (const Case& c : cases) {
    // Logs each case's hint so that a failing run shows which hint broke the law.
    RC_LOG() << c.what << ": " << SZ::show(c.got.hint) << std::endl;
    RC_ASSERT(c.got.elems == c.want);
    const Int count = static_cast<Int>(c.want.size());
    // An Exact hint must equal the count, and a Max hint must be at least the count. An Unknown
    // hint promises nothing and is not checked.
    if (c.got.hint.isExact()) RC_ASSERT(c.got.hint.bound().get() == count);
    if (c.got.hint.isMax()) RC_ASSERT(c.got.hint.bound().get() >= count);
    RC_ASSERT(c.got.length == count);
    RC_ASSERT(c.got.null == (count == 0));
    // The chunks must cover exactly as many elements as the element stream yields.
    RC_ASSERT(c.got.chunked == count);
  }
}

}  // namespace pure_bundle_test
