/*
 * Checks how monadic bundles are built and read: fromStream, fromVector, fromVectors and
 * concatVectors each give an element stream, a chunk stream, an optional source array and a size
 * hint that is read only when asked for. Most cases build a bundle from a scripted stream whose
 * step actions bump a shared counter, or from recording arrays whose copies are logged. The cases
 * then compare the yield/skip shape strings ('Y' per yield, 'S' per skip), the chunk lengths, the
 * step count or the copy log with hand-traced values. Property cases compare whole bundles with
 * the same computation done on plain std vectors.
 */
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
#include <Platform/List.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace bundle_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using LVec = recording::Vec<Lazy<int>>;

using streams::chunkLengths;
using streams::elemsOf;
using streams::shape;

namespace {

// A scripted stream that counts its step actions.
template <class C, class E = int>
auto scripted(std::vector<std::optional<E>> script, std::shared_ptr<int> steps) {
  // The counter sits behind a shared_ptr, so every copy of the stream held inside a bundle bumps
  // the one count the case reads; the step index passed to the callback is ignored.
  return streams::scripted<C, E>(std::move(script), [steps](std::size_t) { ++*steps; });
}


// A hint that raises when it is read.
struct FailingSize {
  // Raises on every call and never returns a Size, so any operation that reads the hint fails at
  // once and operations that leave it alone do not.
  SZ::Size operator()() const { Platform::raise("hint read", Platform::CallStack()); }
};

}  // namespace

// Script {1, skip, 2}: the chunk stream mirrors the element stream step for step, giving one
// length-1 chunk per yield and no source array, because the bundle came from a stream.
TEST(BundleRecord, FromStreamDerivesOneElementChunksWithTheSameSteps) {
  auto steps = std::make_shared<int>(0);
  auto b = B::fromStream<Vec>(scripted<Platform::Id>({1, std::nullopt, 2}, steps), SZ::Unknown());
  EXPECT_EQ(shape(sChunks(b)), "YSY");
  // Checked after the first walk of the chunks and before chunkLengths walks them again: three
  // scripted entries plus the closing Done make 4.
  EXPECT_EQ(*steps, 4) << "one element step per chunk step, the last answering Done";
  EXPECT_EQ(chunkLengths(sChunks(b)), (std::vector<Int>{1, 1}));
  EXPECT_FALSE(sVector(b).has_value());

  // Each chunk writes its element at index 0 of the slice it is handed.
  auto target = recording::MVec<int>{std::make_shared<std::vector<int>>(1), 0, 1};
  // The second yielded chunk carries element 2 and is handed a slice of length 1 starting at 0.
  B::fillChunk<Vec>(elemsOf(sChunks(b))[1], target);
  EXPECT_EQ((*target.store)[0], 2);
}

// The Exact(5) hint is taken as the answer even though the script holds 3 elements, so no step
// runs; with an Unknown hint length counts yields, and {1, skip, 2, 3} gives 3.
TEST(BundleRecord, LengthAnswersFromAnExactHintWithoutStepping) {
  auto steps = std::make_shared<int>(0);
  auto exact = B::fromStream<Vec>(scripted<Platform::Id>({1, 2, 3}, steps), SZ::Exact(Int{5}));
  EXPECT_EQ(B::length(exact), 5);
  EXPECT_EQ(*steps, 0);
  auto unknown = B::fromStream<Vec>(scripted<Platform::Id>({1, std::nullopt, 2, 3}, steps), SZ::Unknown());
  EXPECT_EQ(B::length(unknown), 3);
}

// An Exact(0) hint makes null answer true without stepping, even though the script has an element
// to yield.
TEST(BundleRecord, NullStopsEarlyInPureCodeButRunsEveryStepInAStateThread) {
  auto steps = std::make_shared<int>(0);
  EXPECT_TRUE(B::null(B::fromStream<Vec>(scripted<Platform::Id>({1}, steps), SZ::Exact(Int{0}))));
  EXPECT_EQ(*steps, 0);

  // With an Unknown hint in Id, null stops at the first yield: one step.
  EXPECT_FALSE(B::null(B::fromStream<Vec>(scripted<Platform::Id>({1, 2, 3}, steps), SZ::Unknown())));
  EXPECT_EQ(*steps, 1);

  *steps = 0;
  // In the Direct context the same question runs the whole script, three yields plus Done, so 4
  // steps, and the answer is still false.
  EXPECT_FALSE(B::null(B::fromStream<Vec>(scripted<Platform::Direct>({1, 2, 3}, steps), SZ::Unknown())));
  EXPECT_EQ(*steps, 4);
}

// The failing hint survives indexed and map untouched: both streams step to the end, and only
// length (which consults the hint first) and sSize raise.
TEST(BundleRecord, HintFailuresSurfaceOnlyWhenTheHintIsRead) {
  auto steps = std::make_shared<int>(0);
  auto b = B::fromStream<Vec>(scripted<Platform::Id>({1, 2}, steps), FailingSize{});
  auto mapped = B::map([](const std::pair<Int, int>& p) { return p.second + 1; }, B::indexed(b));
  EXPECT_EQ(shape(mapped.sElems), "YY");
  EXPECT_EQ(shape(sChunks(mapped)), "YY");
  EXPECT_THROW(B::length(mapped), Platform::Error);
  EXPECT_THROW(mapped.sSize(), Platform::Error);
}

// An empty array still gives one chunk, of length 0, an Exact(0) hint, no element steps at all,
// and keeps the source array.
TEST(BundleConversions, FromVectorOfAnEmptyArray) {
  auto b = B::fromVector<Platform::Id>(recording::fromStd<int>({}));
  EXPECT_EQ(b.sSize(), SZ::Exact(Int{0}));
  EXPECT_EQ(chunkLengths(sChunks(b)), (std::vector<Int>{0}));
  EXPECT_EQ(shape(b.sElems), "");
  EXPECT_TRUE(sVector(b).has_value());
}

// The single chunk fills the whole target with one block copy; the log is cleared just before, so
// the count covers only this fill.
TEST(BundleConversions, FromVectorCopiesTheWholeSourceInOneChunk) {
  auto v = recording::fromStd<int>({4, 5, 6});
  auto b = B::fromVector<Platform::Id>(v);
  EXPECT_EQ(elemsOf(b.sElems), (std::vector<int>{4, 5, 6}));
  auto target = recording::MVec<int>{std::make_shared<std::vector<int>>(3), 0, 3};
  recording::clearLog();
  B::fillChunk<Vec>(elemsOf(sChunks(b)).at(0), target);
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy").size(), 1u);
  EXPECT_EQ(*target.store, (std::vector<int>{4, 5, 6}));
}

// Each array costs an S before and after its yields, so [1,2], [], [3] give SYYS + SS + SYS; the
// hint sums the lengths to 3, and the empty array still has its 0-length chunk.
TEST(BundleConversions, FromVectorsSkipsAroundEveryArray) {
  std::vector<Vec> arrays{recording::fromStd<int>({1, 2}), recording::fromStd<int>({}), recording::fromStd<int>({3})};
  auto b = B::fromVectors<Platform::Id, Vec>(arrays);
  EXPECT_EQ(b.sSize(), SZ::Exact(Int{3}));
  EXPECT_EQ(chunkLengths(sChunks(b)), (std::vector<Int>{2, 0, 1}));
  EXPECT_EQ(shape(b.sElems), "SYYSSSSYS");
  EXPECT_EQ(elemsOf(b.sElems), (std::vector<int>{1, 2, 3}));
}

// The list of arrays is read array by array as a stream steps: a list made
// on demand is read no further than the elements or chunks taken, one that
// never ends can be taken from, and a cell past them that would fail is
// never reached. Only the hint walks the whole list.
TEST(BundleConversions, FromVectorsReadsTheListOnlyAsFarAsItIsStepped) {
  // furthest holds the highest list index computed so far and made counts computations, so the
  // case can see how far each read went.
  auto furthest = std::make_shared<int>(-1);
  auto made = std::make_shared<int>(0);
  // The transform runs only when an element of the view is read, which makes this a list computed
  // on demand.
  const auto onDemand = std::views::iota(0, 1000) | std::views::transform([furthest, made](int i) {
                          *furthest = std::max(*furthest, i);
                          ++*made;
                          return recording::fromStd<int>({i, i});
                        });
  const auto b = B::fromVectors<Platform::Id, Vec>(onDemand);
  EXPECT_EQ(*furthest, -1) << "building reads nothing";
  // Three elements come from arrays 0 and 1 (0, 0, 1), so index 1 is the furthest reached.
  EXPECT_EQ(elemsOf(b.sElems, 3), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(*furthest, 1);
  // Both elements of each array are read, yet each array is computed only once, giving 2.
  EXPECT_EQ(*made, 2) << "an array the list computes is made once, not at every element";
  EXPECT_EQ(elemsOf(sChunks(b), 2).size(), 2u);
  EXPECT_EQ(*furthest, 1);
  // Only the hint walks all 1000 arrays, 2 elements each, to give Exact(2000) and push furthest to
  // 999.
  EXPECT_EQ(b.sSize(), SZ::Exact(Int{2000}));
  EXPECT_EQ(*furthest, 999);

  using L = Platform::List<Vec>;
  // An endless repetition of [7, 8]; taking 5 elements ends mid-array at 7, and each of the first
  // chunks has length 2.
  const auto endless = B::fromVectors<Platform::Id, Vec>(Platform::repeat(recording::fromStd<int>({7, 8})));
  EXPECT_EQ(elemsOf(endless.sElems, 5), (std::vector<int>{7, 8, 7, 8, 7}));
  const auto firstChunks = elemsOf(sChunks(endless), 3);
  ASSERT_EQ(firstChunks.size(), 3u);
  for (const auto& c : firstChunks) EXPECT_EQ(B::chunkLength(c), 2);

  // The tail cell raises when forced, so whatever needs the second cell surfaces the "second cell"
  // error unchanged.
  const L failingSecond = L::cons(recording::fromStd<int>({1, 2}), L::lazily([]() -> typename L::Node {
                                    Platform::raise("second cell", Platform::CallStack());
                                  }));
  const auto partial = B::fromVectors<Platform::Id, Vec>(failingSecond);
  // head and the first two elements come from the first array alone; length reads the hint, which
  // walks into the failing cell.
  EXPECT_EQ(B::head(partial), 1);
  EXPECT_EQ(elemsOf(partial.sElems, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(chains::raisedBy([&] { (void)B::length(partial); }).message(), "second cell");
}

// A total length past the largest Int (arrays whose length costs nothing)
// is no count a hint or length could claim: reading the hint, or counting
// the chunks, raises the size overflow with the wrapped sum of the first
// addition that fails; the elements are not touched.
TEST(BundleConversions, TotalsPastTheLargestIntRaiseWhenRead) {
  const auto store = std::make_shared<std::vector<int>>();
  // A length of maxInt over an empty store: counting it costs nothing and its elements are never
  // read.
  const Vec huge{store, 0, Platform::maxInt};
  struct Case {
    std::vector<Vec> arrays;
    const char* message;
  };
  // The first case wraps maxInt + 1 around to the least Int; the second fails at maxInt + maxInt,
  // which wraps to -2 before the 2 is added.
  const Case cases[] = {
      {{huge, Vec{store, 0, 1}}, "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808"},
      {{huge, huge, Vec{store, 0, 2}}, "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -2"},
  };
  for (const Case& c : cases) {
    const auto b = B::fromVectors<Platform::Id, Vec>(c.arrays);
    // The same arrays behind an Unknown hint: length adds the chunks' lengths
    // and meets the same overflow, rather than answering a wrapped count.
    std::vector<std::optional<Vec>> outer(c.arrays.begin(), c.arrays.end());
    auto steps = std::make_shared<int>(0);
    // concatVectors of a stream of the same arrays has an Unknown hint, so length must add the
    // chunk lengths one by one.
    const auto walked = B::concatVectors(
        B::fromStream<recording::Vec<Vec>>(scripted<Platform::Id, Vec>(outer, steps), SZ::Unknown()));
    // Both reads, the Exact hint of fromVectors and the summing length, must raise the same
    // message from one site in the Size module.
    for (const auto& read : std::vector<std::function<void()>>{[&] { (void)b.sSize(); },
                                                               [&] { (void)B::length(walked); }}) {
      const Platform::Error e = chains::raisedBy(read);
      EXPECT_EQ(e.message(), c.message);
      EXPECT_EQ(chains::entriesOf(e.callStack()),
                std::vector<chains::Entry>{chains::arraycoreSite("error", "Data.Vector.Fusion.Bundle.Size", 59, 7, 59, 12)});
    }
  }
}

// Over any arrays, empty ones among them, given as a vector or as a list made
// on demand: the elements are the arrays' in order, each array costs one Skip
// before and one after its elements, there is one block-copy chunk per array,
// and only fromVectors knows the total. concatVectors of an outer bundle that
// skips carries the outer Skips into both of its streams.
RC_GTEST_PROP(BundleLaws, ArrayListsAgreeWithTheirConcatenation,
              (std::vector<std::vector<int>> xss, std::vector<bool> outerSkips)) {
  std::vector<Vec> arrays;
  std::vector<int> all;
  std::vector<Int> lengths;
  std::string eachArray;
  for (const auto& xs : xss) {
    arrays.push_back(recording::fromStd<int>(xs));
    all.insert(all.end(), xs.begin(), xs.end());
    lengths.push_back(static_cast<Int>(xs.size()));
    // For example, {5, 6} adds "SYYS" and an empty array adds "SS".
    eachArray += 'S' + std::string(xs.size(), 'Y') + 'S';
  }
  const Int total = static_cast<Int>(all.size());
  const auto check = [&](const auto& b) {
    RC_ASSERT(elemsOf(b.sElems) == all);
    RC_ASSERT(shape(b.sElems) == eachArray);
    RC_ASSERT(chunkLengths(sChunks(b)) == lengths);
    RC_ASSERT(b.sSize() == SZ::Exact(total));
    RC_ASSERT(B::length(b) == total);
    RC_ASSERT(B::null(b) == all.empty());
  };
  check(B::fromVectors<Platform::Id, Vec>(arrays));
  // The same arrays as a Platform list, read cell by cell, must match the vector form in every
  // respect.
  check(B::fromVectors<Platform::Id, Vec>(Platform::fromRange(arrays)));

  std::vector<std::optional<Vec>> outer;
  std::string outerShape, chunkShape;
  for (std::size_t k = 0; k < arrays.size(); ++k) {
    // A true entry puts an outer Skip before array k, which shows as an extra S in both the
    // element and chunk shapes; arrays past the end of outerSkips get none.
    if (k < outerSkips.size() && outerSkips[k]) {
      outer.push_back(std::nullopt);
      outerShape += 'S';
      chunkShape += 'S';
    }
    outer.push_back(arrays[k]);
    outerShape += 'S' + std::string(xss[k].size(), 'Y') + 'S';
    // Each outer array is one chunk: a single Y in the chunk stream, whatever its length.
    chunkShape += 'Y';
  }
  auto steps = std::make_shared<int>(0);
  const auto c = B::concatVectors(
      B::fromStream<recording::Vec<Vec>>(scripted<Platform::Id, Vec>(outer, steps), SZ::Exact(Int(arrays.size()))));
  RC_ASSERT(elemsOf(c.sElems) == all);
  RC_ASSERT(shape(c.sElems) == outerShape);
  RC_ASSERT(shape(sChunks(c)) == chunkShape);
  RC_ASSERT(chunkLengths(sChunks(c)) == lengths);
  RC_ASSERT(c.sSize().isUnknown());
  RC_ASSERT(B::length(c) == total);
  RC_ASSERT(B::null(c) == all.empty());
}

// Outer [1,2], skip, [3]: chunks YSY of lengths 2 and 1, elements SYYS + S + SYS; the Exact(2)
// hint of the outer bundle is not kept.
TEST(BundleConversions, ConcatVectorsCarriesTheOuterSkipsAndForgetsTheHint) {
  auto steps = std::make_shared<int>(0);
  std::vector<std::optional<Vec>> outer{recording::fromStd<int>({1, 2}), std::nullopt, recording::fromStd<int>({3})};
  auto ob = B::fromStream<recording::Vec<Vec>>(scripted<Platform::Id, Vec>(outer, steps), SZ::Exact(Int{2}));
  auto b = B::concatVectors(ob);
  EXPECT_TRUE(b.sSize().isUnknown());
  EXPECT_EQ(shape(sChunks(b)), "YSY");
  EXPECT_EQ(chunkLengths(sChunks(b)), (std::vector<Int>{2, 1}));
  EXPECT_EQ(shape(b.sElems), "SYYSSSYS");
  EXPECT_EQ(B::length(b), 3);
}

// reVector drops the source array and yields one-element chunks; sized swaps only the hint,
// leaving the elements as they were.
TEST(BundleConversions, ReVectorAndSized) {
  auto v = recording::fromStd<int>({1, 2, 3});
  auto b = B::reVector<Vec>(B::fromVector<Platform::Id>(v));
  EXPECT_FALSE(sVector(b).has_value());
  EXPECT_EQ(chunkLengths(sChunks(b)), (std::vector<Int>{1, 1, 1}));
  auto s = B::sized(b, SZ::Max(Int{9}));
  EXPECT_EQ(s.sSize(), SZ::Max(Int{9}));
  EXPECT_EQ(elemsOf(s.sElems), (std::vector<int>{1, 2, 3}));
}

// In Maybe each step answers an optional; the first step yields 7, and length is wrapped as
// optional 2.
TEST(BundleConversions, LiftAndTransKeepStatesAndSteps) {
  auto b = B::fromVector<Platform::Id>(recording::fromStd<int>({7, 8}));
  auto lifted = B::lift<Platform::Maybe>(b);
  auto r = lifted.sElems.step(lifted.sElems.start);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->elem(), 7);
  EXPECT_EQ(B::length(lifted), std::optional<Int>(2));

  // A transformation that fails every action: the stream fails at its first step.
  auto failing = B::trans<Platform::Maybe>(
      [](auto&& m) { return std::optional<std::remove_cvref_t<decltype(m)>>(); }, b);
  EXPECT_FALSE(failing.sElems.step(failing.sElems.start).has_value());
}

TEST(BundleMapping, EmptyInputAndSkipsCallNothing) {
  auto steps = std::make_shared<int>(0);
  int calls = 0;
  auto count = [&calls](int x) {
    ++calls;
    return x;
  };
  // The Exact(0) hint passes through map unchanged; with the skipping script f runs once, for the
  // single yield.
  auto empty = B::map(count, B::fromStream<Vec>(scripted<Platform::Id>({}, steps), SZ::Exact(Int{0})));
  EXPECT_EQ(shape(empty.sElems), "");
  EXPECT_EQ(empty.sSize(), SZ::Exact(Int{0}));
  auto skipping = B::map(count, B::fromStream<Vec>(scripted<Platform::Id>({std::nullopt, 1, std::nullopt}, steps), SZ::Unknown()));
  EXPECT_EQ(shape(skipping.sElems), "SYS");
  EXPECT_EQ(calls, 1);
}

// Skips use no index: indexed numbers yields 0, 1, 2; indexedR(n) counts down from n - 1, so 3
// gives 2, 1, 0 and 0 gives -1, -2, -3.
TEST(BundleMapping, IndexedCountsYieldedElementsOnly) {
  auto steps = std::make_shared<int>(0);
  auto src = B::fromStream<Vec>(scripted<Platform::Id>({10, std::nullopt, 11, 12}, steps), SZ::Unknown());
  using P = std::pair<Int, int>;
  EXPECT_EQ(elemsOf(B::indexed(src).sElems), (std::vector<P>{{0, 10}, {1, 11}, {2, 12}}));
  EXPECT_EQ(elemsOf(B::indexedR(3, src).sElems), (std::vector<P>{{2, 10}, {1, 11}, {0, 12}}));
  EXPECT_EQ(elemsOf(B::indexedR(0, src).sElems), (std::vector<P>{{-1, 10}, {-2, 11}, {-3, 12}}));
  // The counts wrap instead of overflowing.
  EXPECT_EQ(elemsOf(B::indexedR(Platform::minInt, src).sElems).front().first, Platform::maxInt);
}

// boom raises only when forced; map over deferred elements defers each result, so element 1 raises
// only at get, and length counts 3 without forcing any.
TEST(BundleMapping, DeferredElementsStayDeferred) {
  auto boom = Lazy<int>::defer([]() -> int { Platform::raise("element", Platform::CallStack()); });
  auto v = recording::fromStd<Lazy<int>>({Lazy<int>::value(1), boom, Lazy<int>::value(3)});
  auto src = B::fromVector<Platform::Id>(v);

  // A failing f, or a failing element under map, surfaces only where that element is used.
  auto mapped = B::map([](int x) { return x * 10; }, src);
  auto xs = elemsOf(mapped.sElems);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_EQ(xs[0].get(), 10);
  EXPECT_THROW(xs[1].get(), Platform::Error);
  EXPECT_EQ(B::length(mapped), 3);

  // replaceAll never examines the elements it replaces.
  auto replaced = B::replaceAll(Lazy<int>::value(5), src);
  for (const auto& x : elemsOf(replaced.sElems)) EXPECT_EQ(x.get(), 5);

  // A function that takes the deferred element can ignore it.
  auto ignoring = B::map([](Lazy<int>) { return 0; }, src);
  EXPECT_EQ(elemsOf(ignoring.sElems)[1].get(), 0);
}

TEST(BundleMapping, UnboxOpensTheWrapperNotTheValue) {
  using Data::Stream::Monadic::Box;
  auto boom = Lazy<int>::defer([]() -> int { Platform::raise("boxed", Platform::CallStack()); });
  auto steps = std::make_shared<int>(0);
  // unbox strips only the Box: the deferred element comes out still not ready.
  auto src = B::fromStream<LVec>(scripted<Platform::Id, Box<Lazy<int>>>({Box<Lazy<int>>{boom}}, steps), SZ::Exact(Int{1}));
  auto xs = elemsOf(B::unbox(src).sElems);
  ASSERT_EQ(xs.size(), 1u);
  EXPECT_FALSE(xs[0].ready());
}

// The trace shows f running right after each yield and before the next step; the final step is
// Done, so no f follows it.
TEST(BundleMapping, MapMRunsEachActionRightAfterItsStep) {
  std::vector<std::string> trace;
  auto src = makeStream<Platform::Direct>(
      [&trace](int i) {
        trace.push_back("step");
        using Out = Step<int, int>;
        return i < 2 ? Out::yield(i, i + 1) : Out::done();
      },
      0);
  auto b = B::mapM(
      [&trace](int x) {
        trace.push_back("f" + std::to_string(x));
        return x;
      },
      B::fromStream<Vec>(src, SZ::Exact(Int{2})));
  EXPECT_EQ(shape(b.sElems), "YY");
  EXPECT_EQ(trace, (std::vector<std::string>{"step", "f0", "step", "f1", "step"}));
}

TEST(BundleMapping, ASourceArrayDoesNotSurviveAMap) {
  // fmap, like map, loses the source array, and the chunks become one element each.
  auto b = B::BundleFunctor::fmap([](int x) { return x; }, B::fromVector<Platform::Id>(recording::fromStd<int>({1, 2})));
  EXPECT_FALSE(sVector(b).has_value());
  EXPECT_EQ(chunkLengths(sChunks(b)), (std::vector<Int>{1, 1}));
}

RC_GTEST_PROP(BundleLaws, MapComposesAndKeepsTheLength, (std::vector<int> xs)) {
  auto v = recording::fromStd<int, false>(xs);
  auto b = B::fromVector<Platform::Id>(v);
  // The long arithmetic lets arbitrary ints double without overflow; both forms give 2x - 3 for
  // each x.
  auto twice = B::map([](long y) { return y - 3; }, B::map([](int x) { return 2L * x; }, b));
  auto once = B::map([](int x) { return 2L * x - 3; }, b);
  RC_ASSERT(elemsOf(twice.sElems) == elemsOf(once.sElems));
  RC_ASSERT(B::length(twice) == static_cast<Int>(xs.size()));
}

RC_GTEST_PROP(BundleLaws, FilterThenFoldMatchesALoop, (std::vector<int> xs)) {
  auto b = B::fromVector<Platform::Id>(recording::fromStd<int, false>(xs));
  long expected = 0;
  for (int x : xs)
    if (x % 3 == 0) expected += x;
  auto kept = B::filter([](int x) { return x % 3 == 0; }, b);
  // Both sides keep the same multiples of 3, negative ones included, and the filtered hint turns
  // the source's Exact(n) into Max(n).
  RC_ASSERT(B::foldlPrime([](long acc, int x) { return acc + x; }, 0L, kept) == expected);
  RC_ASSERT(kept.sSize() == SZ::Max(static_cast<Int>(xs.size())));
}

}  // namespace bundle_test
