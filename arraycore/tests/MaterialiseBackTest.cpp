/*
 * Runs the backward materialisers over scripted bundles and checks, through the recording vector's
 * call log, which allocations, copies, initialisations and writes they make. A bundle is built
 * from a script and a size hint and given to munstreamR in the Direct context or unstreamR in the
 * Id context. The result is a view given by its store, offset and length. A known bound gives one
 * buffer filled from its end; an unknown size starts empty and doubles by prepending. Each case
 * clears the log before running, so only the materialiser's own calls are compared.
 */
#include <Data/Vector/Generic/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Platform/Error.hpp>

#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace materialise_back_test {

namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
namespace M = Data::Vector::Generic::Mutable;
using Platform::Int;
using Platform::Lazy;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;

using recording::argsOf;

namespace {

using Args = std::vector<std::vector<Int>>;
using Script = std::vector<std::optional<int>>;


// A nullopt script entry yields nothing, so fewer elements can come than the hint allows: four
// entries with one nullopt yield three.
template <class C>
auto bundleOf(Script script, SZ::Size hint) {
  return B::fromStream<Vec>(streams::scripted<C>(std::move(script)), hint);
}

// Both backward materialisers over one script.
struct Materialiser {
  const char* name;
  std::function<MVec(Script, SZ::Size)> run;
};
// Both entries take the same cases; only the bundle's context differs.
const std::vector<Materialiser> materialisers = {
    {"munstreamR", [](Script s, SZ::Size h) { return M::munstreamR<MVec>(bundleOf<Platform::Direct>(s, h)); }},
    {"unstreamR", [](Script s, SZ::Size h) { return M::unstreamR<MVec>(bundleOf<Platform::Id>(s, h)); }},
};

}  // namespace

TEST(MaterialiseBack, KnownSizeFillsOneBufferFromItsLastPosition) {
  struct Case {
    const char* name;
    SZ::Size hint;
    Script script;
    Args writes;  // positions, in the order written
    Int offset;   // where the result starts in the buffer
    std::vector<int> result;
  };
  // Elements are written from the bound downwards. With Max 5 and three yielded, positions 4, 3
  // and 2 are written, which leaves the result at offset 5 − 3 = 2, in reverse stream order.
  const std::vector<Case> cases = {
      {"Exact 3", SZ::Exact(Int{3}), {1, 2, 3}, {{2}, {1}, {0}}, 0, {3, 2, 1}},
      {"Max 5, 3 yielded", SZ::Max(Int{5}), {1, std::nullopt, 2, 3}, {{4}, {3}, {2}}, 2, {3, 2, 1}},
      {"Exact 0", SZ::Exact(Int{0}), {}, {}, 0, {}},
      {"Max 0", SZ::Max(Int{0}), {std::nullopt}, {}, 0, {}},
  };
  for (const auto& m : materialisers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ", " + c.name);
      recording::clearLog();
      const MVec out = m.run(c.script, c.hint);
      // One allocation of the hint's bound, and neither copy nor initialise, because every slot of
      // the result is written.
      EXPECT_EQ(argsOf("basicUnsafeNew"), (Args{{c.hint.bound().get()}}));
      EXPECT_EQ(argsOf("basicUnsafeWrite"), c.writes);
      EXPECT_TRUE(recording::callsOf("basicInitialize").empty());
      EXPECT_TRUE(recording::callsOf("basicUnsafeCopy").empty());
      // The buffer keeps the whole bound even when fewer elements come; the offset marks the
      // unfilled front.
      EXPECT_EQ(static_cast<Int>(out.store->size()), c.hint.bound().get());
      EXPECT_EQ(out.offset, c.offset);
      EXPECT_EQ(recording::toStd(out), c.result);
    }
  }
}

TEST(MaterialiseBack, UnknownSizePrependGrowthDoublesAtTheFront) {
  struct Case {
    Script script;
    Args news;         // basicUnsafeNew: the first buffer, then one per growth
    Args copies;       // basicUnsafeCopy (target offset, source offset, length)
    Args initialised;  // basicInitialize (offset, length)
    Int offset;
    std::vector<int> result;
  };
  // Each growth doubles the buffer (0, 1, 2, 4, 8 for five elements). It copies the old contents
  // to the back, at new size minus old size, and initialises only the fresh front. Five elements
  // in eight slots leave the result at offset 3.
  const std::vector<Case> cases = {
      {{1, 2, std::nullopt, 3, 4, 5},
       {{0}, {1}, {2}, {4}, {8}},
       {{1, 0, 0}, {1, 0, 1}, {2, 0, 2}, {4, 0, 4}},
       {{0, 1}, {0, 1}, {0, 2}, {0, 4}},
       3,
       {5, 4, 3, 2, 1}},
      {{1, 2, 3, 4}, {{0}, {1}, {2}, {4}}, {{1, 0, 0}, {1, 0, 1}, {2, 0, 2}}, {{0, 1}, {0, 1}, {0, 2}}, 0, {4, 3, 2, 1}},
      // No element: the empty first buffer and nothing else.
      {{std::nullopt, std::nullopt}, {{0}}, {}, {}, 0, {}},
  };
  for (const auto& m : materialisers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(m.name) + ", " + ::testing::PrintToString(c.result));
      recording::clearLog();
      const MVec out = m.run(c.script, SZ::Unknown());
      EXPECT_EQ(argsOf("basicUnsafeNew"), c.news);
      EXPECT_EQ(argsOf("basicUnsafeCopy"), c.copies);
      EXPECT_EQ(argsOf("basicInitialize"), c.initialised);
      // Growth is a fresh allocation plus a copy, never basicUnsafeGrow.
      EXPECT_TRUE(recording::callsOf("basicUnsafeGrow").empty());
      EXPECT_EQ(out.store->size(), static_cast<std::size_t>(c.news.back()[0]));
      EXPECT_EQ(out.offset, c.offset);
      EXPECT_EQ(recording::toStd(out), c.result);
    }
  }
}

TEST(MaterialiseBack, UnsafePrepend1GrowsOnlyWithNoFreePositionInFront) {
  struct Case {
    Int length, at;
    Args news, copies, initialised;
    Int position;  // where x lands
  };
  // With a free slot in front (at > 0), x goes to at − 1 in place. At 0 the buffer doubles, or
  // becomes 1 when empty, and the old elements are copied behind the fresh front with x just
  // before them: length 5 gives a buffer of 10 with x at 4.
  const std::vector<Case> cases = {
      {5, 3, {}, {}, {}, 2},
      {5, 0, {{10}}, {{5, 0, 5}}, {{0, 5}}, 4},
      {1, 0, {{2}}, {{1, 0, 1}}, {{0, 1}}, 0},
      {0, 0, {{1}}, {{1, 0, 0}}, {{0, 1}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "length " << c.length << " at " << c.at);
    MVec v = recording::mfromStd<int>(std::vector<int>(static_cast<std::size_t>(c.length), 7));
    recording::clearLog();
    const auto [w, at] = M::unsafePrepend1(v, c.at, 42);
    EXPECT_EQ(argsOf("basicUnsafeNew"), c.news);
    EXPECT_EQ(argsOf("basicUnsafeCopy"), c.copies);
    EXPECT_EQ(argsOf("basicInitialize"), c.initialised);
    EXPECT_EQ(at, c.position);
    EXPECT_EQ((*w.store)[static_cast<std::size_t>(at)], 42);
    // A shared store shows the in-place case; a grown result has its own store.
    EXPECT_EQ(w.store == v.store, c.news.empty());
    if (!c.news.empty()) {
      // The old elements stand behind x, and v itself is left as it was.
      EXPECT_EQ(std::vector<int>(w.store->begin() + at + 1, w.store->end()),
                std::vector<int>(static_cast<std::size_t>(c.length), 7));
      EXPECT_EQ(recording::toStd(v), std::vector<int>(static_cast<std::size_t>(c.length), 7));
    }
  }
}

TEST(MaterialiseBack, DeferredElementsAreStoredUnevaluated) {
  using LVec = recording::Vec<Lazy<int>>;
  using LMVec = recording::MVec<Lazy<int>>;
  const auto failing = Lazy<int>::defer([]() -> int { throw std::runtime_error("forced"); });
  for (const SZ::Size& hint : {SZ::Exact(Int{2}), SZ::Unknown()}) {
    auto b = B::fromStream<LVec>(streams::scripted<Platform::Id, Lazy<int>>({Lazy<int>::value(1), failing}), hint);
    const LMVec out = M::unstreamR<LMVec>(b);
    ASSERT_EQ(out.length, 2);
    // The failing element came last, so it is stored first. Storing it did not force it; only
    // reading its value throws.
    EXPECT_THROW((void)(*out.store)[static_cast<std::size_t>(out.offset)].get(), std::runtime_error);
    EXPECT_EQ((*out.store)[static_cast<std::size_t>(out.offset + 1)].get(), 1);
  }
  // A mapped bundle's function is stored unapplied as well, and applied once
  // for the one element used.
  for (const SZ::Size& hint : {SZ::Exact(Int{3}), SZ::Max(Int{5}), SZ::Unknown()}) {
    SCOPED_TRACE(::testing::PrintToString(hint.isUnknown()));
    int applied = 0;
    auto b = B::map([&applied](int x) { return ++applied, 10 * x; },
                    B::fromStream<LVec>(streams::scripted<Platform::Id, int>({1, std::nullopt, 2, 3}), hint));
    const LMVec out = M::unstreamR<LMVec>(b);
    // The map was not applied while materialising. Reading the first stored element, the last one
    // yielded (3), applies it once to give 30.
    EXPECT_EQ(applied, 0);
    ASSERT_EQ(out.length, 3);
    EXPECT_EQ((*out.store)[static_cast<std::size_t>(out.offset)].get(), 30);
    EXPECT_EQ(applied, 1);
  }
}

TEST(MaterialiseBack, OverfillingAKnownSizeRaisesAnInternalError) {
  const Script script = {1, 2, 3};
  for (const auto& m : materialisers) {
    SCOPED_TRACE(m.name);
    recording::clearLog();
    // A third element under an Exact 2 hint has no position left. Both materialisers report it
    // under the munstreamR name, with the error site and its internalError caller on the call
    // stack.
    const auto e = raisedBy([&] { (void)m.run(script, SZ::Exact(Int{2})); });
    EXPECT_EQ(e.message(),
              "*** Internal error in package arraycore ***\n"
              "*** Please submit a bug report at https://github.com/arraycore-suite/arraycore/issues\n"
              "Data.Vector.Generic.Mutable.munstreamR: the bundle yields more elements than its size hint of 2\n");
    EXPECT_EQ(entriesOf(e.callStack()),
              (std::vector<Entry>{
                  {"error", "arraycore-0.1.0.0", "Data.Vector.Internal.Check", "src/Data/Vector/Internal/Check", 89, 5,
                   89, 12},
                  {"internalError", "arraycore-0.1.0.0", "Data.Vector.Generic.Mutable",
                   "src/Data/Vector/Generic/Mutable", 1093, 21, 1093, 34}}));
    // Nothing was written outside the buffer.
    EXPECT_EQ(argsOf("basicUnsafeWrite"), (Args{{1}, {0}}));
  }
}

RC_GTEST_PROP(MaterialiseBack, GivesTheElementsReversedUnderEveryHint, (const std::vector<int>& xs, Int extra)) {
  const Int n = static_cast<Int>(xs.size());
  // The slack of 0 to 4 keeps the Max hint a true bound that can exceed the element count, so the
  // result need not start at offset 0.
  const Int slack = extra < 0 ? 0 : extra % 5;
  std::vector<int> reversed(xs.rbegin(), xs.rend());
  for (const SZ::Size& hint : {SZ::Exact(n), SZ::Max(n + slack), SZ::Unknown()}) {
    const MVec out = M::unstreamR<MVec>(streams::bundleOf<Vec>(xs, hint));
    RC_ASSERT(recording::toStd(out) == reversed);
    // The result is the filled back of its buffer.
    RC_ASSERT(out.offset + out.length == static_cast<Int>(out.store->size()));
  }
}

}  // namespace materialise_back_test
