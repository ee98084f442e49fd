/*
 * Checks how mutable arrays are filled from bundles: by munstream, unstream and vunstream element
 * by element, by vunstream chunk by chunk, and by unsafeAppend1 and replicateM. Each test clears
 * the shared recording log and runs a materialiser over a scripted stream or a chunked bundle. It
 * then compares the logged allocations, growths, initialisations, writes and fills with expected
 * argument lists, and reads the result back. Streams log a "step" for each position and chunks log
 * a "fill" for each slice, so the order of steps can be checked against the buffer calls they
 * cause. Property tests tie the read-back to the stream's elements and bound the growth for any
 * script.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "AllocCount.hpp"
#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace materialise_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using Platform::minInt;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;
using LVec = recording::Vec<Lazy<int>>;
using LMVec = recording::MVec<Lazy<int>>;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

namespace {

// A scripted stream whose steps are logged as "step" with their position.
template <class C, class E = int>
auto scripted(std::vector<std::optional<E>> script) {
  // Each step's position is logged as the step runs, so the log interleaves steps with the buffer
  // calls they lead to.
  return streams::scripted<C, E>(std::move(script),
                                 [](std::size_t i) { recording::log().push_back({"step", {static_cast<Int>(i)}}); });
}

template <class C>
auto bundleOf(std::vector<std::optional<int>> script, SZ::Size hint) {
  // C is passed through to the scripted stream; the materialisers below use Platform::Direct for
  // munstream and Platform::Id for the other two.
  return B::fromStream<Vec>(scripted<C>(std::move(script)), hint);
}

// The values a script yields, in order, with skips (nullopt) dropped; e.g. {7, nullopt, 8, 9}
// gives {7, 8, 9}.
std::vector<int> yields(const std::vector<std::optional<int>>& script) {
  std::vector<int> out;
  for (const auto& x : script)
    if (x) out.push_back(*x);
  return out;
}

// A pure bundle whose chunks have the given lengths. Chunk c holds the values
// 100*c, 100*c+1, ...; each fill logs "fill" with the slice (offset, length)
// it was handed.
auto chunked(std::vector<Int> lengths, SZ::Size hint) {
  using Ch = B::Chunk<Vec>;
  // Held through a shared pointer so both streams below, and every copy of them, read the same
  // chunk list.
  auto chunks = std::make_shared<std::vector<Ch>>();
  for (std::size_t c = 0; c < lengths.size(); ++c) {
    // Chunk c's values start at 100*c, so chunk 2 of length 3 fills 200, 201, 202.
    const int base = static_cast<int>(100 * c);
    chunks->push_back(Ch(lengths[c], [base](const MVec& t) {
      recording::log().push_back({"fill", {t.offset, t.length}});
      // Writes land at the slice's offset in the store, so a slice of (4, 10) fills store
      // positions 4 through 13.
      for (Int j = 0; j < t.length; ++j) (*t.store)[t.offset + j] = base + static_cast<int>(j);
    }));
  }
  // Chunk stream: the state is the index of the next chunk, and the stream ends once that index
  // passes the last chunk.
  auto cs = makeStream<Platform::Id>(
      [chunks](std::size_t i) {
        using Out = Step<Ch, std::size_t>;
        if (i >= chunks->size()) return Out::done();
        return Out::yield((*chunks)[i], i + 1);
      },
      std::size_t{0});
  // The same elements, made as they are stepped.
  using Pos = std::pair<std::size_t, Int>;
  // Element stream: the state is (chunk index, position within that chunk).
  auto es = makeStream<Platform::Id>(
      [chunks](const Pos& p) {
        using Out = Step<int, Pos>;
        if (p.first >= chunks->size()) return Out::done();
        // An exhausted chunk becomes a skip to the next chunk's start; a chunk of negative length
        // already fails at position 0, so it yields nothing.
        if (p.second >= (*chunks)[p.first].length()) return Out::skip(Pos{p.first + 1, 0});
        return Out::yield(static_cast<int>(100 * p.first) + static_cast<int>(p.second), Pos{p.first, p.second + 1});
      },
      Pos{0, 0});
  // Both streams and the hint go into one bundle, so the element path and the chunk path see the
  // same data.
  return B::makeBundle<Platform::Id, Vec>(es, cs, std::nullopt, B::ConstSize{hint});
}

// The arguments of each logged call to op, in log order.
std::vector<std::vector<Int>> argsOf(const std::string& op) {
  std::vector<std::vector<Int>> out;
  for (const auto& c : recording::callsOf(op)) out.push_back(c.args);
  return out;
}

using Args = std::vector<std::vector<Int>>;



// Prefix of every internal error message; the overfill test compares each full message as this
// prefix, the specific text and a newline.
const std::string banner =
    "*** Internal error in package arraycore ***\n"
    "*** Please submit a bug report at https://github.com/arraycore-suite/arraycore/issues\n";

// The three materialisers run over one script, as the same kind of result.
struct Materialiser {
  const char* name;
  // Takes a script and a size hint and returns the filled mutable array, so all three
  // materialisers share one set of expectations.
  std::function<MVec(std::vector<std::optional<int>>, SZ::Size)> run;
};
// munstream and unstream are given the mutable type, vunstream the immutable Vec, yet each returns
// an MVec.
std::vector<Materialiser> elementMaterialisers() {
  return {
      {"munstream", [](auto s, SZ::Size h) { return M::munstream<MVec>(bundleOf<Platform::Direct>(s, h)); }},
      {"unstream", [](auto s, SZ::Size h) { return M::unstream<MVec>(bundleOf<Platform::Id>(s, h)); }},
      {"vunstream", [](auto s, SZ::Size h) { return M::vunstream<Vec>(bundleOf<Platform::Id>(s, h)); }},
  };
}

}  // namespace

// Exact and Max hints allocate once at the hinted size, with no growth, no initialisation and no
// length query; for Max 10 with 3 yields the store keeps 10 slots while the result's length is 3.
TEST(Materialise, KnownSizeAllocatesOnceAndCutsTheWrittenPrefix) {
  struct Case {
    const char* name;
    SZ::Size hint;
    Int allocated;
    std::vector<std::optional<int>> script;
  };
  const std::vector<Case> cases = {
      {"Exact 0", SZ::Exact(Int{0}), 0, {}},
      {"Exact 3", SZ::Exact(Int{3}), 3, {7, std::nullopt, 8, 9}},
      {"Max 10, 3 yielded", SZ::Max(Int{10}), 10, {std::nullopt, 1, 2, std::nullopt, 3}},
  };
  for (const auto& m : elementMaterialisers()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ", " + c.name);
      recording::clearLog();
      const MVec out = m.run(c.script, c.hint);
      EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{c.allocated}}));
      EXPECT_TRUE(recording::callsOf("basicUnsafeGrow").empty());
      EXPECT_TRUE(recording::callsOf("basicInitialize").empty());
      EXPECT_TRUE(recording::callsOf("basicLength").empty());
      // The result is the buffer itself, cut to what was written.
      EXPECT_EQ(static_cast<Int>(out.store->size()), c.allocated);
      EXPECT_EQ(out.offset, 0);
      EXPECT_EQ(recording::toStd(out), yields(c.script));
    }
  }
}

// The script's 5 yields grow the empty buffer by 1, by 1 to 2, by 2 to 4, fit the fourth, then
// grow by 4 to 8; each growth initialises only its new part, given as (offset, length).
TEST(Materialise, UnknownSizeAppendGrowthDoublesAndInitialisesOnlyTheNewPart) {
  // Skips between the yields change neither the count nor the buffer.
  const std::vector<std::optional<int>> script = {1, std::nullopt, 2, 3, std::nullopt, std::nullopt, 4, 5};
  for (const auto& m : elementMaterialisers()) {
    // vunstream is left out; the chunk growth test expects it to call basicInitialize not at all.
    if (std::string(m.name) == "vunstream") continue;
    SCOPED_TRACE(m.name);
    recording::clearLog();
    const MVec out = m.run(script, SZ::Unknown());
    EXPECT_EQ(argsOf("basicUnsafeGrow"), (Args{{1}, {1}, {2}, {4}}));
    EXPECT_EQ(argsOf("basicInitialize"), (Args{{0, 1}, {1, 1}, {2, 2}, {4, 4}}));
    // The first buffer is empty, and each growth adds one new buffer sized to the new capacity.
    EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{0}, {1}, {2}, {4}, {8}}));
    EXPECT_EQ(out.store->size(), 8u);
    EXPECT_EQ(recording::toStd(out), (std::vector<int>{1, 2, 3, 4, 5}));
  }
}

TEST(Materialise, UnknownSizeWithNoElementsAllocatesAnEmptyBufferOnly) {
  for (const auto& m : elementMaterialisers()) {
    SCOPED_TRACE(m.name);
    recording::clearLog();
    // Skips alone never cause a growth or a write, so the only allocation is the first, empty
    // buffer.
    const MVec out = m.run({std::nullopt, std::nullopt}, SZ::Unknown());
    EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{0}}));
    EXPECT_TRUE(recording::callsOf("basicUnsafeGrow").empty());
    EXPECT_TRUE(recording::callsOf("basicUnsafeWrite").empty());
    EXPECT_EQ(out.length, 0);
  }
}

TEST(Materialise, UnknownSizeChunkGrowthMakesRoomForTheWholeChunk) {
  struct Case {
    std::vector<Int> lengths;
    Args grows;       // basicUnsafeGrow's `by`
    Args capacities;  // basicUnsafeNew: the first buffer, then one per growth
    Args fills;       // the slice (offset, length) each fill is handed
    std::size_t lastBuffer;
  };
  // Each growth adds the larger of the current capacity and the chunk's shortfall. For {3, 1, 10}:
  // capacity 0 grows by 3; then 4 are needed with 3 held, so it doubles by 3 to 6; then 14 are
  // needed with 6 held, and doubling to 12 would fall short, so it grows by 8 to 14.
  const std::vector<Case> cases = {
      {{3, 1, 10}, {{3}, {3}, {8}}, {{0}, {3}, {6}, {14}}, {{0, 3}, {3, 1}, {4, 10}}, 14},
      {{1, 1, 1, 1, 1}, {{1}, {1}, {2}, {4}}, {{0}, {1}, {2}, {4}, {8}},
       {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 8},
      // An empty chunk grows nothing but its fill still runs, on an empty slice.
      {{0}, {}, {{0}}, {{0, 0}}, 0},
      {{2, 0, 5}, {{2}, {5}}, {{0}, {2}, {7}}, {{0, 2}, {2, 0}, {2, 5}}, 7},
      // A chunk of negative length (a unit array's, grown past the largest
      // length) holds nothing: no growth, no fill, no internal error.
      {{1, -2, 2}, {{1}, {2}}, {{0}, {1}, {3}}, {{0, 1}, {1, 2}}, 3},
      {{minInt}, {}, {{0}}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lengths));
    recording::clearLog();
    auto b = chunked(c.lengths, SZ::Unknown());
    // With an Unknown hint vunstream must grow as chunks arrive.
    const MVec out = M::vunstream<Vec>(b);
    EXPECT_EQ(argsOf("basicUnsafeGrow"), c.grows);
    EXPECT_EQ(argsOf("basicUnsafeNew"), c.capacities);
    EXPECT_EQ(argsOf("fill"), c.fills);
    EXPECT_TRUE(recording::callsOf("basicInitialize").empty());
    EXPECT_EQ(out.store->size(), c.lastBuffer);

    std::vector<int> expected;
    for (std::size_t k = 0; k < c.lengths.size(); ++k)
      for (Int j = 0; j < c.lengths[k]; ++j) expected.push_back(static_cast<int>(100 * k + j));
    EXPECT_EQ(recording::toStd(out), expected);
  }
}

TEST(Materialise, KnownSizeChunksFillTheirSlicesOfOneBuffer) {
  recording::clearLog();
  // A Max hint of 6 allocates 6 at once; each chunk fills the slice starting where the previous
  // one ended, so the empty chunk gets (2, 0).
  const MVec out = M::vunstream<Vec>(chunked({2, 0, 3}, SZ::Max(Int{6})));
  EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{6}}));
  EXPECT_EQ(argsOf("fill"), (Args{{0, 2}, {2, 0}, {2, 3}}));
  EXPECT_TRUE(recording::callsOf("basicLength").empty());
  EXPECT_EQ(recording::toStd(out), (std::vector<int>{0, 1, 200, 201, 202}));

  // A chunk of negative length is passed over, its fill not run.
  for (const Int negative : {Int{-2}, minInt}) {
    recording::clearLog();
    // Exact 3 equals 1 + 2, the total of the nonnegative chunks, so the hint stays truthful once
    // the negative chunk is passed over.
    const MVec skipped = M::vunstream<Vec>(chunked({1, negative, 2}, SZ::Exact(Int{3})));
    EXPECT_EQ(argsOf("fill"), (Args{{0, 1}, {1, 2}})) << negative;
    EXPECT_EQ(recording::toStd(skipped), (std::vector<int>{0, 200, 201})) << negative;
  }

  // An array's chunk is one block copy, not a write per element.
  recording::clearLog();
  const MVec copied = M::vunstream<Vec>(B::fromVector<Platform::Id>(recording::fromStd<int>({4, 5, 6})));
  // One logged copy covers all three elements, and the buffer is sized from the array's length.
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy").size(), 1u);
  EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{3}}));
  EXPECT_EQ(recording::toStd(copied), (std::vector<int>{4, 5, 6}));
}

TEST(Materialise, UnsafeAppend1GrowsOnlyAtOrPastTheEnd) {
  struct Case {
    Int length, at;
    Args grows, initialised;
    Int newLength;
  };
  // A growth adds the larger of the length and the shortfall at + 1 - length: (3, 3) doubles by 3
  // to 6, and (2, 5) needs 4, which beats 2, giving 6. Only the new part is initialised, and the
  // returned length is the new capacity.
  const std::vector<Case> cases = {
      {4, 2, {}, {}, 4},
      {0, 0, {{1}}, {{0, 1}}, 1},
      {3, 3, {{3}}, {{3, 3}}, 6},
      // Past the end: enough room for the index, never a write outside.
      {2, 5, {{4}}, {{2, 4}}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "length " << c.length << " at " << c.at);
    // A c.length-element array of ones, so the prefix check below can spot any overwritten slot.
    MVec v{std::make_shared<std::vector<int>>(static_cast<std::size_t>(c.length), 1), 0, c.length};
    recording::clearLog();
    const MVec w = M::unsafeAppend1(v, c.at, 42);
    EXPECT_EQ(argsOf("basicUnsafeGrow"), c.grows);
    EXPECT_EQ(argsOf("basicInitialize"), c.initialised);
    EXPECT_EQ(w.length, c.newLength);
    EXPECT_EQ((*w.store)[static_cast<std::size_t>(c.at)], 42);
    // The store is replaced exactly when a growth happened; an append in place keeps the same
    // store.
    EXPECT_EQ(w.store == v.store, c.grows.empty());
    for (Int i = 0; i < std::min(c.length, c.at); ++i) EXPECT_EQ((*w.store)[static_cast<std::size_t>(i)], 1);
  }
}

TEST(Materialise, ReplicateMRunsTheActionInOrderIntoOneAllocation) {
  // Zero and negative counts run nothing, yet still allocate one empty buffer.
  for (Int n : {Int{0}, Int{-5}}) {
    recording::clearLog();
    int runs = 0;
    const MVec out = M::replicateM<MVec>(n, [&] { return ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{0}}));
    EXPECT_EQ(out.length, 0);
  }
  recording::clearLog();
  int runs = 0;
  const MVec out = M::replicateM<MVec>(3, [&] {
    // Each result is stored before the next run starts.
    EXPECT_EQ(recording::callsOf("basicUnsafeWrite").size(), static_cast<std::size_t>(runs));
    return 10 * ++runs;
  });
  EXPECT_EQ(runs, 3);
  // Three runs and a single allocation of exactly 3, since the count is known before any run.
  EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{3}}));
  EXPECT_EQ(recording::toStd(out), (std::vector<int>{10, 20, 30}));
}

TEST(Materialise, MunstreamRunsEachStepsEffectBeforeItsStoreAndTheNextStep) {
  // The steps' effects, the growths and the writes (a growth's copy writes too),
  // in the order they happened.
  const auto trace = [] {
    std::vector<std::string> out;
    for (const auto& c : recording::log())
      if (c.op == "step" || c.op == "basicUnsafeWrite" || c.op == "basicUnsafeGrow")
        out.push_back(c.op + " " + std::to_string(c.args.at(0)));
    return out;
  };
  recording::clearLog();
  (void)M::munstream<MVec>(bundleOf<Platform::Direct>({1, std::nullopt, 2, 3}, SZ::Exact(Int{3})));
  // Exact 3: each yield is written right after its step, the skip at step 1 writes nothing, and
  // step 4 is the end of the stream.
  EXPECT_EQ(trace(), (std::vector<std::string>{"step 0", "basicUnsafeWrite 0", "step 1", "step 2",
                                               "basicUnsafeWrite 1", "step 3", "basicUnsafeWrite 2", "step 4"}));
  recording::clearLog();
  (void)M::munstream<MVec>(bundleOf<Platform::Direct>({1, std::nullopt, 2, 3}, SZ::Unknown()));
  // Unknown: before each write that would not fit, a growth copies the old elements (no write,
  // then index 0, then indexes 0 and 1), and only then is the new element written at the next
  // index.
  EXPECT_EQ(trace(), (std::vector<std::string>{"step 0", "basicUnsafeGrow 1", "basicUnsafeWrite 0", "step 1",
                                               "step 2", "basicUnsafeGrow 1", "basicUnsafeWrite 0",
                                               "basicUnsafeWrite 1", "step 3", "basicUnsafeGrow 2",
                                               "basicUnsafeWrite 0", "basicUnsafeWrite 1", "basicUnsafeWrite 2",
                                               "step 4"}));
}

TEST(Materialise, OverfillingAKnownSizeRaisesAnInternalErrorBeforeWritingPastTheBuffer) {
  // An overfill error carries just two entries: this error site in the check module, then a site
  // in the mutable module that differs between munstream and vunstream.
  const Entry errorEntry{"error", "arraycore-0.1.0.0", "Data.Vector.Internal.Check", "src/Data/Vector/Internal/Check",
                         89, 5, 89, 12};
  const auto mutableEntry = [](int line) {
    return Entry{"internalError", "arraycore-0.1.0.0", "Data.Vector.Generic.Mutable", "src/Data/Vector/Generic/Mutable",
                 line, 21, line, 34};
  };
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
    int line;
    Args fills;
  };
  // unstream's message names munstream, as its expected text shows. The vunstream cases fill every
  // chunk that fits and raise at the first one that would pass the hint: chunks 2 and 2 under
  // Exact 3 fill only (0, 2), and under Exact 0 the empty chunk still fills (0, 0).
  const std::vector<Case> cases = {
      {"munstream, Exact 2, three yielded",
       [] { (void)M::munstream<MVec>(bundleOf<Platform::Direct>({1, 2, 3}, SZ::Exact(Int{2}))); },
       "Data.Vector.Generic.Mutable.munstream: the bundle yields more elements than its size hint of 2", 1003, {}},
      {"unstream, Max 1, two yielded",
       [] { (void)M::unstream<MVec>(bundleOf<Platform::Id>({std::nullopt, 1, 2}, SZ::Max(Int{1}))); },
       "Data.Vector.Generic.Mutable.munstream: the bundle yields more elements than its size hint of 1", 1003, {}},
      {"vunstream, Exact 3, chunks 2 and 2", [] { (void)M::vunstream<Vec>(chunked({2, 2}, SZ::Exact(Int{3}))); },
       "Data.Vector.Generic.Mutable.vunstream: the bundle yields more elements than its size hint of 3", 1051,
       {{0, 2}}},
      {"vunstream, Exact 0, one element", [] { (void)M::vunstream<Vec>(chunked({0, 1}, SZ::Exact(Int{0}))); },
       "Data.Vector.Generic.Mutable.vunstream: the bundle yields more elements than its size hint of 0", 1051,
       {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording::clearLog();
    const auto e = raisedBy(c.run);
    EXPECT_EQ(e.message(), banner + c.message + "\n");
    // No caller chain is given, so the stack holds only the error site above the materialiser's
    // own site.
    EXPECT_EQ(entriesOf(e.callStack()), (std::vector<Entry>{errorEntry, mutableEntry(c.line)}));
    EXPECT_EQ(argsOf("fill"), c.fills);
  }
  // The element loops stop before the write that would not fit.
  recording::clearLog();
  EXPECT_THROW((void)M::munstream<MVec>(bundleOf<Platform::Direct>({1, 2, 3}, SZ::Exact(Int{2}))), Platform::Error);
  // Writes at 0 and 1 fill the Exact 2 buffer, and the third yield raises before anything is
  // written at 2.
  EXPECT_EQ(argsOf("basicUnsafeWrite"), (Args{{0}, {1}}));
}

TEST(Materialise, ChunkGrowthReportsAnOverflowingLengthInsteadOfWrapping) {
  // 1 + INT64_MAX wraps to INT64_MIN, and checkedAdd raises with that wrapped value in its
  // message.
  const auto e = raisedBy([] { (void)M::vunstream<Vec>(chunked({1, INT64_MAX}, SZ::Unknown())); });
  EXPECT_EQ(e.message(), "Data.Vector.Fusion.Bundle.Size.checkedAdd: overflow: -9223372036854775808");
}

TEST(Materialise, ElementsEnterTheTargetFamilyAsItsSlotsHoldThem) {
  // Deferred elements into a deferred family stay unevaluated.
  int forced = 0;
  std::vector<std::optional<Lazy<int>>> script;
  // Each deferred element counts its own forcing, so forced shows exactly how many have been
  // evaluated.
  for (int i = 0; i < 3; ++i) script.push_back(Lazy<int>::defer([&forced, i] { ++forced; return i * i; }));
  auto lazyBundle = [&](SZ::Size hint) {
    return B::fromStream<LVec>(scripted<Platform::Id, Lazy<int>>(script), hint);
  };
  const LMVec kept = M::unstream<LMVec>(lazyBundle(SZ::Unknown()));
  EXPECT_EQ(forced, 0);
  // Reading slot 2 forces only that element: 2 * 2 = 4.
  EXPECT_EQ((*kept.store)[2].get(), 4);
  EXPECT_EQ(forced, 1);

  // So does a mapped bundle's function: stored unapplied, applied once for
  // the one element used.
  for (const SZ::Size& hint : {SZ::Exact(Int{3}), SZ::Max(Int{5}), SZ::Unknown()}) {
    // The trace prints only whether the hint is Unknown.
    SCOPED_TRACE(::testing::PrintToString(hint.isUnknown()));
    int applied = 0;
    auto mapped = B::map([&applied](int x) { return ++applied, 10 * x; },
                         B::fromStream<LVec>(scripted<Platform::Id, int>({1, std::nullopt, 2, 3}), hint));
    const LMVec out = M::unstream<LMVec>(mapped);
    EXPECT_EQ(applied, 0);
    ASSERT_EQ(out.length, 3);
    // The third yielded value, 3, maps to 30 on its first use.
    EXPECT_EQ((*out.store)[2].get(), 30);
    EXPECT_EQ(applied, 1);
  }

  // Into a strict family they are forced as they are stored.
  const MVec strict = M::unstream<MVec>(lazyBundle(SZ::Exact(Int{3})));
  // Forced as they are stored: i * i gives 0, 1, 4.
  EXPECT_EQ(recording::toStd(strict), (std::vector<int>{0, 1, 4}));

  // Plain elements into a deferred family become evaluated handles.
  const LMVec boxed = M::munstream<LMVec>(bundleOf<Platform::Direct>({5, 6}, SZ::Max(Int{4})));
  ASSERT_EQ(boxed.length, 2);
  EXPECT_TRUE((*boxed.store)[0].ready());
  EXPECT_EQ((*boxed.store)[1].get(), 6);
  // The unused slots of a grown deferred buffer hold the family's initial element.
  const LMVec grown = M::unstream<LMVec>(B::fromStream<LVec>(scripted<Platform::Id>({1, 2, 3}), SZ::Unknown()));
  EXPECT_EQ(grown.store->size(), 4u);
  EXPECT_TRUE((*grown.store)[3].empty());
}

TEST(Materialise, AFusedPipelineAllocatesOnlyItsOneBuffer) {
  using QVec = recording::Vec<int, false>;
  using QMVec = recording::MVec<int, false>;
  constexpr Int n = 1000;
  auto counting = makeStream<Platform::Id>(
      [](Int i) {
        using Out = Step<int, Int>;
        return i < n ? Out::yield(static_cast<int>(i), i + 1) : Out::done();
      },
      Int{0});
  const auto b = B::map([](int x) { return 3 * x; },
                        B::filter([](int x) { return x % 2 == 0; }, B::fromStream<QVec>(counting, SZ::Exact(n))));

  // Baseline: the number of allocations that one basicUnsafeNew of n makes on its own.
  const std::size_t before = alloccount::allocations();
  (void)Data::Vector::Generic::Mutable::Base::MVectorImpl<QMVec>::basicUnsafeNew(n);
  const std::size_t oneBuffer = alloccount::allocations() - before;

  const std::size_t start = alloccount::allocations();
  const QMVec out = M::unstream<QMVec>(b);
  // Filter and map add no allocation, so unstream costs exactly that one buffer.
  EXPECT_EQ(alloccount::allocations() - start, oneBuffer);
  EXPECT_EQ(out.length, n / 2);
  // The evens of 0..999 leave 500 elements, and slot 499 holds 3 * 998 = 2994.
  EXPECT_EQ((*out.store)[499], 2994);
}

TEST(Materialise, VunstreamOneIsTheMinimumGrowthStep) {
  // Checked at compile time, and again at run time.
  static_assert(M::vunstream1 == 1);
  EXPECT_EQ(M::vunstream1, 1);
}

// Any script, under any truthful hint, reads back as the stream's elements.
RC_GTEST_PROP(MaterialiseLaws, ReadBackEqualsTheStreamsElements, (std::vector<std::pair<bool, int>> steps)) {
  std::vector<std::optional<int>> script;
  for (const auto& [skip, x] : steps) script.push_back(skip ? std::nullopt : std::optional<int>(x));
  const auto expected = yields(script);
  const Int n = static_cast<Int>(expected.size());
  const int form = *rc::gen::inRange(0, 3);
  const Int slack = *rc::gen::inRange<Int>(0, 5);
  // form 0 gives Unknown, 1 gives Exact at the true count, and 2 gives Max with 0 to 4 slots of
  // slack, so every hint is truthful.
  const SZ::Size hint = form == 0 ? SZ::Unknown() : form == 1 ? SZ::Exact(n) : SZ::Max(n + slack);
  for (const auto& m : elementMaterialisers()) {
    recording::clearLog();
    const MVec out = m.run(script, hint);
    RC_ASSERT(recording::toStd(out) == expected);
    // With doubling, 5 elements leave a buffer of 8, and 2 * 5 = 10 > 8; the empty-store case
    // covers scripts that yield nothing.
    if (form == 0) {
      // Less than half of the last buffer is left unfilled.
      RC_ASSERT(out.length * 2 > static_cast<Int>(out.store->size()) || out.store->empty());
    } else {
      // With a known hint there is exactly one allocation.
      RC_ASSERT(recording::callsOf("basicUnsafeNew").size() == 1u);
    }
  }
}

RC_GTEST_PROP(MaterialiseLaws, ChunkedReadBackEqualsTheChunksInOrder, ()) {
  // Lengths run from 0 to 19, so no chunk is negative and Max(total) is truthful.
  const auto lengths = *rc::gen::container<std::vector<Int>>(rc::gen::inRange<Int>(0, 20));
  Int total = 0;
  std::vector<int> expected;
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    total += lengths[k];
    for (Int j = 0; j < lengths[k]; ++j) expected.push_back(static_cast<int>(100 * k + j));
  }
  const bool known = *rc::gen::arbitrary<bool>();
  recording::clearLog();
  const MVec out = M::vunstream<Vec>(chunked(lengths, known ? SZ::Max(total) : SZ::Unknown()));
  RC_ASSERT(recording::toStd(out) == expected);
  if (!known) {
    // Every growth at least doubles the capacity and makes room for its chunk.
    Int c = 0;
    for (const auto& g : recording::callsOf("basicUnsafeGrow")) {
      // c is the capacity before this growth; growing by at least max(c, 1) at least doubles it,
      // and the first growth from 0 adds at least 1.
      RC_ASSERT(g.args[0] >= std::max<Int>(c, 1));
      c += g.args[0];
    }
    RC_ASSERT(c >= total);
  }
}

}  // namespace materialise_test
