// Builds, conversions and pure construction of the generic immutable
// operations, over the recording family: what is allocated and grown, which
// elements are evaluated when, and the failures with their fixed chains.
#include <Data/Vector/Generic.hpp>

#include <gmpxx.h>
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <Data/Vector/Fusion/Bundle/Monadic.hpp>
#include <Data/Vector/Generic/Mutable.hpp>
#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/List.hpp>

#include "AllocCount.hpp"
#include "Chains.hpp"
#include "Recording.hpp"
#include "Streams.hpp"

namespace generic_build_test {

namespace G = Data::Vector::Generic;
namespace B = Data::Vector::Fusion::Bundle::Monadic;
namespace SZ = Data::Vector::Fusion::Bundle::Size;
using Data::Stream::Monadic::makeStream;
using Data::Stream::Monadic::Step;
using Platform::CallStack;
using Platform::Int;
using Platform::Lazy;
using recording::Call;
using Vec = recording::Vec<int>;
using MVec = recording::MVec<int>;
using LVec = recording::Vec<Lazy<int>>;
using QVec = recording::Vec<int, false>;

using chains::Entry;

namespace {

// Builds an expected chain entry for a site in the Data.Vector.Internal.Check module. The two
// helpers below do the same for Data.Vector.Generic and Data.Vector.Generic.Mutable, so each
// expected chain reads as a short list of named calls.
Entry check(const std::string& fn, int l1, int c1, int l2, int c2) {
  return chains::arraycoreSite(fn, "Data.Vector.Internal.Check", l1, c1, l2, c2);
}
Entry generic(const std::string& fn, int l1, int c1, int l2, int c2) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic", l1, c1, l2, c2);
}
Entry genericMutable(const std::string& fn, int l1, int c1, int l2, int c2) {
  return chains::arraycoreSite(fn, "Data.Vector.Generic.Mutable", l1, c1, l2, c2);
}

// Compares only the entries of the chain, in order. On a mismatch it prints the rendered chain, so
// the frame that differs can be seen.
void expectEntries(const CallStack& chain, const std::vector<Entry>& want) {
  EXPECT_EQ(chains::entriesOf(chain), want) << chain.render();
}

// Wraps a standard vector as a recording array. The operations later run on it show up in the
// recording log, and the tests clear that log just before the part they measure.
Vec ints(std::vector<int> xs) { return recording::fromStd<int>(std::move(xs)); }

// An element whose evaluation throws std::runtime_error. It tells apart an operation that forces
// an element from one that only moves its handle.
Lazy<int> failing() {
  return Lazy<int>::defer([]() -> int { throw std::runtime_error("bad element"); });
}

// Forces every element of a deferred array in index order. A failing element therefore throws
// here, and not where the array was built.
std::vector<int> forced(const LVec& v) {
  std::vector<int> out;
  for (const Lazy<int>& x : v.toStd()) out.push_back(x.get());
  return out;
}

// The capacities a growing build went through, from its grow calls.
std::vector<Int> growSteps() {
  // Collects the first argument of each logged basicUnsafeGrow call, in call order. These are the
  // amounts added at each step, not the capacities reached. For example, {1, 1, 2, 4} takes the
  // capacity 0 -> 1 -> 2 -> 4 -> 8, which matches the store of 8 checked alongside it.
  std::vector<Int> out;
  for (const Call& c : recording::callsOf("basicUnsafeGrow")) out.push_back(c.args.at(0));
  return out;
}

// The two innermost entries that every checked failure below shares: error, and the checkError
// that calls it.
const Entry kError = check("error", 100, 12, 100, 19);
const Entry kCheckError = check("checkError", 106, 17, 106, 27);

}  // namespace

// ---------------------------------------------------------------------------
// Freezing, thawing and copying

TEST(GenericConvert, FreezeAndThawShareOrCopy) {
  // A mutable array over a shared store of three elements. unsafeFreeze keeps that store and
  // freeze copies it, so the write at index 0 on the next line shows through only in the shared
  // result.
  MVec mv = recording::MVec<int>{std::make_shared<std::vector<int>>(std::vector<int>{1, 2, 3}), 0, 3};
  const Vec shared = G::unsafeFreeze<Vec>(mv);
  const Vec copied = G::freeze<Vec>(mv);
  (*mv.store)[0] = 9;
  EXPECT_EQ(shared.toStd(), (std::vector<int>{9, 2, 3}));
  EXPECT_EQ(copied.toStd(), (std::vector<int>{1, 2, 3}));

  const Vec v = ints({4, 5});
  // unsafeThaw hands back the very same store. thaw, by contrast, allocates a new array of the
  // source length (one basicUnsafeNew of 2) and fills it with a single block copy.
  const MVec thawedShared = G::unsafeThaw(v);
  EXPECT_EQ(thawedShared.store, v.store);
  recording::clearLog();
  const MVec thawed = G::thaw(v);
  EXPECT_NE(thawed.store, v.store);
  EXPECT_EQ(recording::toStd(thawed), (std::vector<int>{4, 5}));
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {2}}}));
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy").size(), 1u);
}

TEST(GenericConvert, CopyChecksLengths) {
  // A caller frame from outside the library. When a stack is passed in, the library frames are
  // pushed on top of it, so callerEntry ends the expected chain.
  const Platform::SrcLoc callerLoc{"app-1.0", "App.Main", "src/App/Main", 7, 1, 7, 30};
  const CallStack caller = CallStack().push("caller", callerLoc);
  const Entry callerEntry{"caller", "app-1.0", "App.Main", "src/App/Main", 7, 1, 7, 30};

  const MVec target = G::thaw(ints({0, 0, 0}));
  // Copying four elements into three fails the length check before anything is written, so the
  // target is still all zeros afterwards.
  const Platform::Error e = chains::raisedBy([&] { G::copy(caller, target, ints({1, 2, 3, 4})); });
  EXPECT_EQ(e.message(), "length mismatch");
  expectEntries(e.callStack(), {kError, kCheckError, generic("check", 2432, 16, 2432, 21), callerEntry});
  EXPECT_EQ(recording::toStd(target), (std::vector<int>{0, 0, 0}));

  // A frozen stack takes no pushes. The chain then holds the caller entry alone, with no library
  // frames.
  const Platform::Error frozen = chains::raisedBy([&] { G::copy(caller.freeze(), target, ints({1})); });
  expectEntries(frozen.callStack(), {callerEntry});

  // With no stack passed in, copy records its own call site as the outermost entry. __LINE__ + 1
  // names the source line of the statement that follows.
  const int line = __LINE__ + 1;
  const Platform::Error located = chains::raisedBy([&] { G::copy(target, ints({})); });
  const auto got = located.callStack().entries();
  // The last of the four entries must name copy and point at this file's call.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3].function, "copy");
  EXPECT_EQ(got[3].loc.startLine, line);

  // With equal lengths copy overwrites the target. unsafeCopy skips the check but, for equal
  // lengths, gives the same result.
  G::copy(target, ints({7, 8, 9}));
  EXPECT_EQ(recording::toStd(target), (std::vector<int>{7, 8, 9}));
  G::unsafeCopy(target, ints({1, 2, 3}));
  EXPECT_EQ(recording::toStd(target), (std::vector<int>{1, 2, 3}));
}

TEST(GenericConvert, CreateAndCreateT) {
  // create runs the action and freezes the mutable array it returns.
  const Vec v = G::create<Vec>([] { return G::thaw(ints({3, 1})); });
  EXPECT_EQ(v.toStd(), (std::vector<int>{3, 1}));

  recording::clearLog();
  // createT freezes each mutable array inside a structure and keeps its shape. The second logged
  // argument of the two freezes, 1 then 2, matches the pair's first and second arrays.
  const auto [a, b] = G::createT<Vec>([] { return std::pair(G::thaw(ints({1})), G::thaw(ints({2, 3}))); });
  EXPECT_EQ(a.toStd(), (std::vector<int>{1}));
  EXPECT_EQ(b.toStd(), (std::vector<int>{2, 3}));
  const auto freezes = recording::callsOf("basicUnsafeFreeze");
  ASSERT_EQ(freezes.size(), 2u);
  EXPECT_EQ(freezes[0].args.at(1), 1);  // the structure's order
  EXPECT_EQ(freezes[1].args.at(1), 2);

  const std::vector<Vec> many = G::createT<Vec>([] { return std::vector<MVec>{G::thaw(ints({5})), G::thaw(ints({}))}; });
  ASSERT_EQ(many.size(), 2u);
  EXPECT_EQ(many[0].toStd(), (std::vector<int>{5}));
  // An empty optional in the tuple stays empty; only the arrays that are present are frozen.
  const auto t = G::createT<Vec>([] { return std::tuple(G::thaw(ints({1})), std::optional<MVec>()); });
  EXPECT_FALSE(std::get<1>(t).has_value());
}

// The clone pattern reports a negative length with the fixed chain of `new`.
TEST(GenericConvert, CloneOfANegativeLength) {
  // A Vec claiming length -3 over an empty store. cloneMutable rejects it through the length check
  // of new, and the chain runs from error out to new.
  const Vec broken{std::make_shared<std::vector<int>>(), 0, -3};
  const Platform::Error e = chains::raisedBy([&] { (void)G::detail::cloneMutable(broken); });
  EXPECT_EQ(e.message(), "negative length -3");
  expectEntries(e.callStack(), {kError, kCheckError, check("check", 132, 22, 132, 27),
                                genericMutable("checkLength", 465, 9, 465, 20), generic("new", 2567, 11, 2567, 16)});
  recording::clearLog();
  // For a valid source the clone initialises its new array once before copying into it.
  EXPECT_EQ(recording::toStd(G::detail::cloneMutable(ints({1, 2}))), (std::vector<int>{1, 2}));
  EXPECT_EQ(recording::callsOf("basicInitialize").size(), 1u);
}

// ---------------------------------------------------------------------------
// Bundles of arrays and arrays of bundles

TEST(GenericStream, StreamAndStreamR) {
  const Vec v = ints({1, 2, 3});
  // Streaming an array gives an exact size equal to its length, and the bundle keeps the source
  // array with the same store. That kept array is what lets unstream copy it as one block.
  const auto b = G::stream(v);
  EXPECT_TRUE(b.sSize().isExact());
  EXPECT_EQ(b.sSize().bound().get(), 3);
  ASSERT_TRUE(sVector(b).has_value());
  EXPECT_EQ(sVector(b)->store, v.store);
  EXPECT_EQ(G::unstream(b).toStd(), (std::vector<int>{1, 2, 3}));

  const auto e = G::stream(ints({}));
  // An empty array's element stream finishes at once. Its chunk stream still yields one chunk of
  // length 0 before finishing.
  EXPECT_TRUE(e.sElems.step(e.sElems.start).isDone());
  const auto ec = sChunks(e);
  const auto c = ec.step(ec.start);
  ASSERT_TRUE(c.isYield());
  EXPECT_EQ(B::chunkLength(c.elem()), 0);
  EXPECT_TRUE(ec.step(c.state()).isDone());

  // streamR walks from the last element back. It carries no source array, since its order differs
  // from storage, but keeps the bound of 3.
  const auto r = G::streamR(v);
  EXPECT_FALSE(sVector(r).has_value());
  EXPECT_EQ(r.sSize().bound().get(), 3);
  std::vector<int> order;
  for (auto s = r.sElems.start;;) {
    auto st = r.sElems.step(s);
    if (st.isDone()) break;
    order.push_back(st.elem());
    s = st.state();
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(G::unstream(r).toStd(), (std::vector<int>{3, 2, 1}));
}

// One chunk of the whole source: the build copies it as one block.
TEST(GenericStream, UnstreamCopiesArrayChunksAsBlocks) {
  const Vec v = ints({1, 2, 3, 4});
  recording::clearLog();
  // Rebuilding from the array's own bundle allocates exactly 4 once. It copies the single chunk
  // with one vbasicUnsafeCopy into a new store.
  const Vec w = G::unstream(G::stream(v));
  EXPECT_EQ(w.toStd(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NE(w.store, v.store);
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy").size(), 1u);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {4}}}));
}

TEST(GenericStream, UnstreamGrowthAndBounds) {
  recording::clearLog();
  // An exact size of 0 still allocates once, with size 0. An unknown size with no elements never
  // grows.
  EXPECT_EQ(G::unstream(streams::bundleOf<Vec>({}, SZ::Exact(0))).length, 0);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {0}}}));

  recording::clearLog();
  EXPECT_EQ(G::unstream(streams::bundleOf<Vec>({}, SZ::Unknown())).length, 0);
  EXPECT_TRUE(growSteps().empty());

  recording::clearLog();
  // With an unknown size each grow adds the current capacity, or 1 when it is empty. Five elements
  // therefore grow by 1, 1, 2, 4 and end at length 5 in a store of 8.
  const Vec five = G::unstream(streams::bundleOf<Vec>({1, 2, 3, 4, 5}, SZ::Unknown()));
  EXPECT_EQ(five.toStd(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(growSteps(), (std::vector<Int>{1, 1, 2, 4}));  // 0 -> 1 -> 2 -> 4 -> 8
  EXPECT_EQ(five.store->size(), 8u);

  recording::clearLog();
  // Chunks of unknown size: the chunk of ten is placed whole after growing by 10. The lone 8 then
  // finds the store full, and it grows by its capacity of 10, to 20, for a length of 11.
  const Vec ten = G::unstream(B::sized(B::fromVectors<Platform::Id, Vec>(std::vector<Vec>{ints(std::vector<int>(10, 7)), ints({8})}),
                                       SZ::Unknown()));
  EXPECT_EQ(ten.length, 11);
  EXPECT_EQ(growSteps(), (std::vector<Int>{10, 10}));  // 0 -> 10 -> 20

  recording::clearLog();
  // A Max bound is allocated in full (8) with no growth, and only three slots are used.
  const Vec bounded = G::unstream(streams::bundleOf<Vec>({1, 2, 3}, SZ::Max(8)));
  EXPECT_EQ(bounded.toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {8}}}));
}

// A hint below the real count is refused, not written past.
TEST(GenericStream, OverfullBundlesRaiseInternalErrors) {
  // An Exact(2) hint with three elements is refused with an internal error, instead of a write
  // into a third slot.
  const Platform::Error e = chains::raisedBy([] { (void)G::unstream(streams::bundleOf<Vec>({1, 2, 3}, SZ::Exact(2))); });
  EXPECT_NE(e.message().find("Internal error"), std::string::npos);

  // unstreamR with Max(2) raises the fixed internal-error message. Its chain holds only error and
  // internalError.
  const Platform::Error r = chains::raisedBy([] { (void)G::unstreamR(streams::bundleOf<Vec>({1, 2, 3}, SZ::Max(2))); });
  EXPECT_EQ(r.message(),
            "*** Internal error in package arraycore ***\n*** Please submit a bug report at "
            "https://github.com/arraycore-suite/arraycore/issues\n"
            "Data.Vector.Generic.unstreamR: the bundle yields more elements than its size hint of 2\n");
  expectEntries(r.callStack(), {check("error", 89, 5, 89, 12), generic("internalError", 1690, 21, 1690, 34)});
}

TEST(GenericStream, UnstreamR) {
  EXPECT_EQ(G::unstreamR(G::stream(ints({1, 2, 3}))).toStd(), (std::vector<int>{3, 2, 1}));

  recording::clearLog();
  // unstreamR fills from the back. With Max(5), two elements take the last two slots, so the
  // offset is 5 - 2 = 3 over a store of 5.
  const Vec two = G::unstreamR(streams::bundleOf<Vec>({1, 2}, SZ::Max(5)));
  EXPECT_EQ(two.toStd(), (std::vector<int>{2, 1}));
  EXPECT_EQ(two.offset, 3);  // the last two slots of five
  EXPECT_EQ(two.store->size(), 5u);

  recording::clearLog();
  // With an unknown size each new array doubles the old (at least 1): 0, 1, 2, 4, 8. The old
  // elements move to the back and the new front part is initialised. Its sizes 1, 1, 2, 4 are new
  // minus old, each logged from offset 0.
  const Vec grown = G::unstreamR(streams::bundleOf<Vec>({1, 2, 3, 4, 5}, SZ::Unknown()));
  EXPECT_EQ(grown.toStd(), (std::vector<int>{5, 4, 3, 2, 1}));
  // Growth at the front: 0 -> 1 -> 2 -> 4 -> 8, old elements moved to the back,
  // the new front initialised.
  std::vector<Int> news;
  for (const Call& c : recording::callsOf("basicUnsafeNew")) news.push_back(c.args.at(0));
  EXPECT_EQ(news, (std::vector<Int>{0, 1, 2, 4, 8}));
  std::vector<std::vector<Int>> inits;
  for (const Call& c : recording::callsOf("basicInitialize")) inits.push_back(c.args);
  EXPECT_EQ(inits, (std::vector<std::vector<Int>>{{0, 1}, {0, 1}, {0, 2}, {0, 4}}));
}

TEST(GenericStream, UnstreamMGathersFirst) {
  // Every step runs before the array is built; a failing step builds nothing.
  auto steps = std::make_shared<int>(0);
  // A Maybe stream that counts every step it takes. It yields 0, 2, 4, 6 for states 0 to 3, is
  // done at 4, and returns nullopt at state failAt.
  auto st = [steps](int failAt) {
    return makeStream<Platform::Maybe>(
        [steps, failAt](int i) -> std::optional<Step<int, int>> {
          ++*steps;
          if (i == failAt) return std::nullopt;
          if (i >= 4) return Step<int, int>::done();
          return Step<int, int>::yield(i * 2, i + 1);
        },
        0);
  };
  recording::clearLog();
  // Without a failure, the four yielding steps and the final done step run, and a single array of
  // exactly 4 is allocated.
  const std::optional<Vec> ok = G::unstreamM<Vec>(B::fromStream<Vec>(st(-1), SZ::Exact(4)));
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->toStd(), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {4}}}));

  recording::clearLog();
  *steps = 0;
  // Failing at state 2 runs the steps for states 0, 1 and 2, which is three. Nothing is allocated,
  // because the elements are gathered before any array is made.
  EXPECT_FALSE(G::unstreamM<Vec>(B::fromStream<Vec>(st(2), SZ::Exact(4))).has_value());
  EXPECT_EQ(*steps, 3);
  EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
}

TEST(GenericStream, UnstreamPrimMWritesElementByElement) {
  // A Direct stream that yields 1, 2, 3 and ends.
  auto st = makeStream<Platform::Direct>(
      [](int i) {
        using Out = Step<int, int>;
        if (i >= 3) return Out::done();
        return Out::yield(i + 1, i + 1);
      },
      0);
  recording::clearLog();
  // With an unknown size the build writes one element at a time. It grows three times, and each
  // growth initialises its new part, which gives three basicInitialize calls.
  const Vec v = G::unstreamPrimM<Vec>(B::fromStream<Vec>(st, SZ::Unknown()));
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(recording::callsOf("basicInitialize").size(), 3u);  // append growth initialises
}

TEST(GenericConvert, ConvertMovesElementsUnevaluated) {
  recording::clearLog();
  // convert reads each element through basicUnsafeIndexM, three reads here, rather than
  // block-copying the store.
  const Vec w = G::convert<Vec>(ints({1, 2, 3}));
  EXPECT_EQ(w.toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(recording::callsOf("vbasicUnsafeCopy").empty());
  EXPECT_EQ(recording::callsOf("basicUnsafeIndexM").size(), 3u);

  const LVec lazy = recording::fromStd<Lazy<int>>({Lazy<int>::value(1), failing()});
  // Into a deferred target the failing element is moved, not forced, so only index 1 throws, and
  // only on get. A strict target forces every element, so the whole convert throws. Taking just
  // the first element avoids the failing one.
  const LVec stillLazy = G::convert<LVec>(lazy);
  EXPECT_EQ(G::at(stillLazy, 0).get(), 1);
  EXPECT_THROW((void)G::at(stillLazy, 1).get(), std::runtime_error);
  EXPECT_THROW((void)G::convert<Vec>(lazy), std::runtime_error);  // a strict target evaluates
  EXPECT_EQ(G::convert<Vec>(G::take(1, lazy)).toStd(), (std::vector<int>{1}));
}

TEST(GenericConvert, ToListIsLazy) {
  EXPECT_TRUE(std::ranges::empty(G::toList(ints({}))));
  const Vec v = ints({4, 5, 6});
  recording::clearLog();
  // toList reads on demand. Looking at the first element logs exactly one index read, at position
  // 0.
  auto xs = G::toList(v);
  EXPECT_EQ(*std::ranges::begin(xs), 4);
  EXPECT_EQ(recording::callsOf("basicUnsafeIndexM"), (std::vector<Call>{{"basicUnsafeIndexM", {0}}}));

  const LVec lazy = recording::fromStd<Lazy<int>>({Lazy<int>::value(1), failing()});
  const auto lazyList = G::toList(lazy);
  // Copying the deferred list's cells into a vector forces none of them; the failing cell throws
  // only on get.
  std::vector<Lazy<int>> cells(lazyList.begin(), lazyList.end());
  ASSERT_EQ(cells.size(), 2u);
  EXPECT_THROW((void)cells[1].get(), std::runtime_error);

  const QVec quiet = recording::fromStd<int, false>({1, 2, 3});
  // alloccount brackets the range-for over toList: walking the list makes no heap allocation.
  const std::size_t before = alloccount::allocations();
  int total = 0;
  for (int x : G::toList(quiet)) total += x;
  EXPECT_EQ(alloccount::allocations(), before);
  EXPECT_EQ(total, 6);
}

RC_GTEST_PROP(GenericConvert, ToListOfFromListIsIdentity, (const std::vector<int>& xs)) {
  // Round trip: fromList then toList gives back the input, for both the strict and the deferred
  // family.
  const auto view = G::toList(G::fromList<Vec>(xs));
  RC_ASSERT(std::vector<int>(view.begin(), view.end()) == xs);
  const auto lazyView = G::toList(G::fromList<LVec>(xs));
  std::vector<int> back;
  for (const Lazy<int>& x : lazyView) back.push_back(x.get());
  RC_ASSERT(back == xs);
}

// ---------------------------------------------------------------------------
// Pure construction

TEST(GenericConstruct, EmptySingletonReplicate) {
  EXPECT_EQ(G::length(G::empty<Vec>()), 0);
  EXPECT_EQ(G::singleton<Vec>(5).toStd(), (std::vector<int>{5}));
  // A zero or negative count gives an empty array.
  for (Int n : {Int{0}, Int{-5}}) EXPECT_EQ(G::replicate<Vec>(n, 1).length, 0);
  EXPECT_EQ(G::replicate<Vec>(4, 2).toStd(), (std::vector<int>(4, 2)));

  // A deferred family shares the one value, evaluated at most once.
  int runs = 0;
  // Deferred replicate stores one cell: positions 0 and 2 are the same cell. Forcing all three
  // runs the computation once, so runs is 1 and every value is 1 * 10.
  const LVec shared = G::replicate<LVec>(3, Lazy<int>::defer([&runs] { return ++runs * 10; }));
  EXPECT_TRUE(sameCell(G::at(shared, 0), G::at(shared, 2)));
  EXPECT_EQ(forced(shared), (std::vector<int>{10, 10, 10}));
  EXPECT_EQ(runs, 1);

  // A strict family evaluates the element first, whatever the count.
  EXPECT_THROW((void)G::replicate<Vec>(0, failing()), std::runtime_error);
  EXPECT_THROW((void)G::singleton<Vec>(failing()), std::runtime_error);
  EXPECT_EQ(G::replicate<LVec>(0, failing()).length, 0);
}

TEST(GenericConstruct, GenerateAndIterateN) {
  int calls = 0;
  auto counted = [&calls](Int i) {
    ++calls;
    return static_cast<int>(i * i);
  };
  // A negative count calls the generator never. A count of 4 calls it once per index and gives the
  // squares 0, 1, 4, 9.
  EXPECT_EQ(G::generate<Vec>(-1, counted).length, 0);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(G::generate<Vec>(4, counted).toStd(), (std::vector<int>{0, 1, 4, 9}));
  EXPECT_EQ(calls, 4);

  // A deferred family: the failing position fails only when used.
  const LVec lazy = G::generate<LVec>(3, [](Int i) -> int {
    if (i == 1) throw std::runtime_error("position 1");
    return static_cast<int>(i);
  });
  EXPECT_EQ(G::at(lazy, 2).get(), 2);
  EXPECT_THROW((void)G::at(lazy, 1).get(), std::runtime_error);

  calls = 0;
  auto twice = [&calls](int x) {
    ++calls;
    return x * 2;
  };
  // A count of 0 gives an empty result and never calls the step function.
  EXPECT_EQ(G::iterateN<Vec>(0, twice, 1).length, 0);
  EXPECT_EQ(calls, 0);
  // Deferred iterateN runs nothing at build time. Forcing element 2 computes 1 -> 2 -> 4 in two
  // calls, after which element 1 is already computed, so the count stays at 2.
  const LVec it = G::iterateN<LVec>(3, twice, 1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(G::at(it, 2).get(), 4);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(G::at(it, 1).get(), 2);  // element 2 reused element 1
  EXPECT_EQ(calls, 2);
  // Strict iterateN from 1 adding 3 gives 1, 4, 7, 10.
  EXPECT_EQ(G::iterateN<Vec>(4, [](int x) { return x + 3; }, 1).toStd(), (std::vector<int>{1, 4, 7, 10}));
}

// A long chain of deferred elements forces and drops in constant stack.
TEST(GenericConstruct, LongIterateNIsStackSafe) {
  // A million elements, each depending on the one before. Forcing the last must not recurse once
  // per element.
  const LVec it = G::iterateN<LVec>(1'000'000, [](int x) { return x + 1; }, 0);
  EXPECT_EQ(G::last(it).get(), 999'999);
}

TEST(GenericConstruct, Unfolds) {
  int calls = 0;
  auto forever = [&calls](int s) {
    ++calls;
    return std::optional<std::pair<int, int>>(std::pair(s, s + 1));
  };
  recording::clearLog();
  // unfoldrN stops at the bound without calling the generator a fourth time. Its store ends at 4
  // slots for the three elements.
  const Vec three = G::unfoldrN<Vec>(3, forever, 10);
  EXPECT_EQ(three.toStd(), (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(three.store->size(), 4u);
  calls = 0;
  EXPECT_EQ(G::unfoldrN<Vec>(0, forever, 0).length, 0);
  EXPECT_EQ(calls, 0);

  recording::clearLog();
  // The squares of 0 to 4, then nullopt. With no size known, the build grows by 1, 1, 2, 4.
  const Vec five = G::unfoldr<Vec>(
      [](int s) { return s < 5 ? std::optional<std::pair<int, int>>(std::pair(s * s, s + 1)) : std::nullopt; }, 0);
  EXPECT_EQ(five.toStd(), (std::vector<int>{0, 1, 4, 9, 16}));
  EXPECT_EQ(growSteps(), (std::vector<Int>{1, 1, 2, 4}));

  calls = 0;
  auto exact = [&calls](int s) {
    ++calls;
    return std::pair(s, s - 1);
  };
  // unfoldrExactN calls the function exactly n times. A negative count leaves the call counter
  // unchanged.
  EXPECT_EQ(G::unfoldrExactN<Vec>(3, exact, 9).toStd(), (std::vector<int>{9, 8, 7}));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(G::unfoldrExactN<Vec>(-2, exact, 9).length, 0);
  EXPECT_EQ(calls, 3);
}

TEST(GenericConstruct, FromListReadsOnlyWhatItNeeds) {
  // The source may be an empty vector, a braced list or a std::list.
  EXPECT_EQ(G::fromList<Vec>(std::vector<int>{}).length, 0);
  EXPECT_EQ(G::fromList<Vec>({1, 2, 3}).toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(G::fromList<Vec>(std::list<int>{4, 5}).toStd(), (std::vector<int>{4, 5}));

  // No cell past the n-th: a list whose third cell fails.
  using L = Platform::List<int>;
  // A list whose third cell throws when reached. fromListN of 2 stops before it, while fromList
  // reaches it and throws.
  const L third = L::cons(1, L::cons(2, L::lazily([]() -> L { throw std::runtime_error("third cell"); })));
  EXPECT_EQ(G::fromListN<Vec>(2, third).toStd(), (std::vector<int>{1, 2}));
  EXPECT_THROW((void)G::fromList<Vec>(third), std::runtime_error);
  const L broken = L::lazily([]() -> L { throw std::runtime_error("first cell"); });
  // A negative count does not read even the first cell.
  EXPECT_EQ(G::fromListN<Vec>(-1, broken).length, 0);
  // Nor is a range that knows its size asked anything when nothing is wanted.
  struct Untouchable {
    // Untouchable throws from begin and end. A count of 0 must build an empty array without
    // calling either.
    const int* begin() const { throw std::runtime_error("range read"); }
    const int* end() const { throw std::runtime_error("range read"); }
  };
  EXPECT_EQ(G::fromListN<Vec>(0, Untouchable{}).length, 0);

  // An unbounded range, read n times.
  int reads = 0;
  // An endless iota that counts its reads: fromListN of 4 reads exactly four.
  auto naturals = std::views::iota(0) | std::views::transform([&reads](int i) {
                    ++reads;
                    return i;
                  });
  EXPECT_EQ(G::fromListN<Vec>(4, naturals).toStd(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(reads, 4);

  recording::clearLog();
  // A list shorter than the bound: the array of the bound, 5, is allocated once and only two slots
  // are filled.
  const Vec shortList = G::fromListN<Vec>(5, {1, 2});
  EXPECT_EQ(shortList.toStd(), (std::vector<int>{1, 2}));
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {5}}}));
}

// A range that knows its size fills one allocation of exactly that size;
// one that does not (and a list written out) grows as a list is read.
TEST(GenericConstruct, FromListAllocatesOnceWhenTheSizeIsKnown) {
  const std::vector<int> five = {1, 2, 3, 4, 5};
  const std::deque<int> deque(five.begin(), five.end());
  const std::list<int> list(five.begin(), five.end());
  const auto odd = [](int x) { return x % 2 != 0; };
  struct Row {
    const char* what;
    std::function<Vec()> build;
    std::vector<int> want;
    std::vector<Int> news, grows;
  };
  // Each row lists the build, the expected elements, the sizes passed to basicUnsafeNew and the
  // grow amounts. Sized ranges allocate once at their size. The filtered view and the braced list
  // start at 0, and their grows of 1, 1, 2 also log new arrays of 1, 2, 4. fromListN allocates its
  // bound: 3, or 7 for the five-element deque.
  const std::vector<Row> rows = {
      {"contiguous", [&] { return G::fromList<Vec>(five); }, five, {5}, {}},
      {"random access", [&] { return G::fromList<Vec>(deque); }, five, {5}, {}},
      {"sized, walked", [&] { return G::fromList<Vec>(list); }, five, {5}, {}},
      {"empty", [&] { return G::fromList<Vec>(std::vector<int>{}); }, {}, {0}, {}},
      {"unsized", [&] { return G::fromList<Vec>(five | std::views::filter(odd)); }, {1, 3, 5}, {0, 1, 2, 4}, {1, 1, 2}},
      {"written out", [] { return G::fromList<Vec>({7, 8, 9}); }, {7, 8, 9}, {0, 1, 2, 4}, {1, 1, 2}},
      {"fromListN, contiguous", [&] { return G::fromListN<Vec>(3, five); }, {1, 2, 3}, {3}, {}},
      {"fromListN, short", [&] { return G::fromListN<Vec>(7, deque); }, five, {7}, {}},
  };
  for (const Row& r : rows) {
    // Cleared per row, so each row counts only its own build.
    recording::clearLog();
    const Vec v = r.build();
    EXPECT_EQ(v.toStd(), r.want) << r.what;
    std::vector<Int> news;
    for (const Call& c : recording::callsOf("basicUnsafeNew")) news.push_back(c.args.at(0));
    EXPECT_EQ(news, r.news) << r.what;
    EXPECT_EQ(growSteps(), r.grows) << r.what;
  }
}

RC_GTEST_PROP(GenericConstruct, FromListNIsATakeOfTheList, (const std::vector<int>& xs, int n0)) {
  // n0 % 150 keeps n0's sign, so n runs from -169 to 129. Negative counts are common and the
  // allocated bound stays below 130.
  const int n = n0 % 150 - 20;  // the bound is allocated: keep it small
  const Vec v = G::fromListN<Vec>(n, xs);
  // The expected length: 0 for n <= 0, otherwise the smaller of n and the list's size.
  const std::size_t k = n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), xs.size());
  RC_ASSERT(v.toStd() == std::vector<int>(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(k)));
}

namespace {
// A + that is not associative: the element so far must be on the left.
struct Digits {
  // plus(a, b) = a * 10 + b. enumFromStepN(1, 2, 3) gives 1, then plus(1, 2) = 12, then plus(12,
  // 2) = 122, which shows each element is the previous one plus the step, with the previous on the
  // left.
  static int plus(int a, int b) { return a * 10 + b; }
  static int times(int a, int b) { return a * b; }
  static int fromInteger(const mpz_class& k) { return static_cast<int>(k.get_si()); }
};
}  // namespace

TEST(GenericConstruct, Enumerations) {
  // 1 plus the step 2, four times: 1, 3, 5, 7.
  EXPECT_EQ(G::enumFromStepN<Vec>(1, 2, 4).toStd(), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ((G::enumFromStepN<Vec, Digits>(1, 2, 3).toStd()), (std::vector<int>{1, 12, 122}));
  EXPECT_EQ(G::enumFromN<Vec>(5, 3).toStd(), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(G::enumFromN<Vec>(5, -2).length, 0);
  // Even a deferred family forces the start and the step when built, at count 0.
  EXPECT_THROW((void)G::enumFromStepN<LVec>(failing(), 1, 0), std::runtime_error);
  EXPECT_THROW((void)G::enumFromStepN<LVec>(1, failing(), 0), std::runtime_error);
  EXPECT_EQ(forced(G::enumFromStepN<LVec>(Lazy<int>::value(2), 3, 3)), (std::vector<int>{2, 5, 8}));
  // Wrapping, as a machine integer does.
  EXPECT_EQ(G::enumFromN<Vec>(2147483647, 2).toStd(), (std::vector<int>{2147483647, -2147483647 - 1}));

  EXPECT_EQ(G::enumFromTo<Vec>(1, 3).toStd(), (std::vector<int>{1, 2, 3}));
  // A start above the end gives nothing. 10 then 7 steps by -3 and stops at 1, because 1 - 3 would
  // pass 0. 1 then 3 heads away from 0 and is empty.
  EXPECT_EQ(G::enumFromTo<Vec>(3, 1).length, 0);
  EXPECT_EQ(G::enumFromThenTo<Vec>(1, 3, 9).toStd(), (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(G::enumFromThenTo<Vec>(10, 7, 0).toStd(), (std::vector<int>{10, 7, 4, 1}));
  EXPECT_EQ(G::enumFromThenTo<Vec>(1, 3, 0).length, 0);
  using I8 = recording::Vec<std::int8_t>;
  // At the top of int8 the enumeration stops at 127 without wrapping. -128 then 0 is a step of
  // 128, so it ends after 0, since the next value would pass 127.
  EXPECT_EQ(G::enumFromTo<I8>(std::int8_t{125}, std::int8_t{127}).toStd(), (std::vector<std::int8_t>{125, 126, 127}));
  EXPECT_EQ(G::enumFromThenTo<I8>(std::int8_t{-128}, std::int8_t{0}, std::int8_t{127}).toStd(),
            (std::vector<std::int8_t>{-128, 0}));
}

// The integer enumerations against the lists they stand for, worked out here
// over a wide integer, at the edges of a narrow type and with every step
// size; the storage is what the growing build ends on (0, 1, 2, 4, ...).
RC_GTEST_PROP(GenericConstruct, IntegerEnumerationsAreTheirListsInGrownStorage,
              (std::int8_t x, std::int8_t y, std::int8_t z)) {
  using I8 = recording::Vec<std::int8_t, false>;
  // The smallest of 0, 1, 2, 4, ... that is at least n. For example 5 gives 8 and 0 gives 0.
  const auto grown = [](std::size_t n) {
    std::size_t c = 0;
    while (c < n) c = c == 0 ? 1 : 2 * c;
    return c;
  };
  const auto check = [&](const I8& v, const std::vector<int>& want) {
    std::vector<int> got;
    for (std::int8_t e : v.toStd()) got.push_back(e);
    RC_ASSERT(got == want);
    RC_ASSERT(v.store->size() == grown(want.size()));
  };
  std::vector<int> upTo;
  // The model counts in int, so k never wraps at the int8 edges.
  for (int k = x; k <= y; ++k) upTo.push_back(k);
  check(G::enumFromTo<I8>(x, y), upTo);
  // x == y would make a zero step, so that case is skipped.
  if (x != y) {
    const int step = y - x;
    std::vector<int> thenTo;
    // The direction follows the sign of the step, computed in int: -128 then 127 is a step of 255
    // and yields only -128.
    for (int k = x; step > 0 ? k <= z : k >= z; k += step) thenTo.push_back(k);
    check(G::enumFromThenTo<I8>(x, y, z), thenTo);
  }
}

TEST(GenericConstruct, ConstructNAndConstructrN) {
  std::vector<std::vector<int>> seen;
  auto f = [&seen](const Vec& built) {
    seen.push_back(built.toStd());
    // Each call sees the prefix built so far. {} gives 1, {1} gives 2 + 10 = 12, and {1, 12} gives
    // 3 + 120 = 123.
    return static_cast<int>(built.length) + 1 + (built.length > 0 ? built.toStd().back() * 10 : 0);
  };
  EXPECT_EQ(G::constructN<Vec>(3, f).toStd(), (std::vector<int>{1, 12, 123}));
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{}, {1}, {1, 12}}));

  seen.clear();
  auto g = [&seen](const Vec& built) {
    seen.push_back(built.toStd());
    return static_cast<int>(built.length);
  };
  // constructrN builds from the right. {} gives 0 in the last slot, {0} gives 1 before it, and {1,
  // 0} gives 2, so the result is 2, 1, 0.
  EXPECT_EQ(G::constructrN<Vec>(3, g).toStd(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{}, {0}, {1, 0}}));

  seen.clear();
  // A count of 0 builds an empty array and never calls the function.
  EXPECT_EQ(G::constructN<Vec>(0, f).length, 0);
  EXPECT_TRUE(seen.empty());

  // A deferred family computes each element when it is first used, from
  // the same prefix.
  int calls = 0;
  // Each element is 1 plus the sum of the prefix before it: 1, 2, 4. Nothing runs until forced,
  // and then each of the three runs once.
  const LVec lazy = G::constructN<LVec>(3, [&calls](const LVec& built) {
    ++calls;
    int s = 1;
    for (const Lazy<int>& x : built.toStd()) s += x.get();
    return s;
  });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(forced(lazy), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(calls, 3);
}

TEST(GenericConstruct, ConstructWithANegativeCount) {
  // The expected chain for a negative count passed to new, with new's own site given per caller.
  const auto chain = [](int line, int c1, int c2) {
    return std::vector<Entry>{kError, kCheckError, check("check", 132, 22, 132, 27),
                              genericMutable("checkLength", 465, 9, 465, 20), generic("new", line, c1, line, c2)};
  };
  recording::clearLog();
  // constructN of -1 raises the new length check before anything is allocated.
  const Platform::Error n = chains::raisedBy([] { (void)G::constructN<Vec>(-1, [](const Vec&) { return 0; }); });
  EXPECT_EQ(n.message(), "negative length -1");
  expectEntries(n.callStack(), chain(627, 11, 16));
  EXPECT_TRUE(recording::callsOf("basicUnsafeNew").empty());
  // constructrN raises the same message through a different site of new.
  const Platform::Error r = chains::raisedBy([] { (void)G::constructrN<Vec>(-7, [](const Vec&) { return 0; }); });
  EXPECT_EQ(r.message(), "negative length -7");
  expectEntries(r.callStack(), chain(652, 19, 24));
}

RC_GTEST_PROP(GenericConstruct, GeneratorsMatchTheModel, (int n0, int x, int y)) {
  // n falls from -49 to 49, so counts of zero and below are common.
  const int n = n0 % 50;
  const std::size_t m = n > 0 ? static_cast<std::size_t>(n) : 0;
  std::vector<int> gen, rep(m, x), step;
  for (std::size_t i = 0; i < m; ++i) {
    gen.push_back(static_cast<int>(i) * 3 - 1);
    // The step model sums in uint32_t and converts back to int, wrapping as a machine integer does
    // without signed overflow in the model itself.
    step.push_back(static_cast<int>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(y)));
  }
  RC_ASSERT(G::generate<Vec>(n, [](Int i) { return static_cast<int>(i) * 3 - 1; }).toStd() == gen);
  RC_ASSERT(G::replicate<Vec>(n, x).toStd() == rep);
  RC_ASSERT(G::enumFromStepN<Vec>(x, y, n).toStd() == step);
  RC_ASSERT(forced(G::generate<LVec>(n, [](Int i) { return static_cast<int>(i) * 3 - 1; })) == gen);
}

// ---------------------------------------------------------------------------
// Clone and new_

// clone builds a recipe and copies nothing; each run of it copies afresh into
// an initialised array, and new_ freezes that copy in place.
TEST(GenericRecipe, CloneThenNewGivesAnEqualIndependentArray) {
  const Vec v = ints({1, 2, 3});
  recording::clearLog();
  // clone only builds a recipe, so the log stays empty.
  const auto r = G::clone(v);
  EXPECT_TRUE(recording::log().empty());

  // Running the recipe once logs a new of 3, one initialisation, one block copy and one freeze.
  const Vec w = G::new_(r);
  EXPECT_EQ(w.toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_NE(w.store, v.store);
  EXPECT_EQ(recording::callsOf("basicUnsafeNew"), (std::vector<Call>{{"basicUnsafeNew", {3}}}));
  EXPECT_EQ(recording::callsOf("basicInitialize").size(), 1u);
  EXPECT_EQ(recording::callsOf("vbasicUnsafeCopy").size(), 1u);
  EXPECT_EQ(recording::callsOf("basicUnsafeFreeze").size(), 1u);

  // Writes into a run's mutable array reach neither the source nor another run.
  const MVec a = Data::Vector::Generic::New::runPrim(r);
  const MVec b = Data::Vector::Generic::New::runPrim(r);
  EXPECT_NE(a.store, b.store);
  Data::Vector::Generic::Mutable::unsafeWrite(a, 0, 9);
  EXPECT_EQ(recording::toStd(a), (std::vector<int>{9, 2, 3}));
  EXPECT_EQ(recording::toStd(b), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(w.toStd(), (std::vector<int>{1, 2, 3}));

  // The way the bulk updates use it: change the clone in place, then freeze.
  const Vec changed = G::new_(Data::Vector::Generic::New::modify(
      [](const MVec& m) { Data::Vector::Generic::Mutable::unsafeWrite(m, 2, 7); }, G::clone(v)));
  EXPECT_EQ(changed.toStd(), (std::vector<int>{1, 2, 7}));
  EXPECT_EQ(v.toStd(), (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(G::new_(G::clone(ints({}))).length, 0);
  // A clone of a slice (offset 1, length 2) copies only 6 and 7.
  EXPECT_EQ(G::new_(G::clone(G::slice(1, 2, ints({5, 6, 7, 8})))).toStd(), (std::vector<int>{6, 7}));
}

// A clone copies element handles: a failing element fails only when used.
TEST(GenericRecipe, CloneKeepsElementsUnevaluated) {
  const LVec v = recording::fromStd<Lazy<int>>({Lazy<int>::value(1), failing()});
  // The clone copies element handles: index 1 throws only when got.
  const LVec w = G::new_(G::clone(v));
  ASSERT_EQ(w.length, 2);
  EXPECT_EQ(w.toStd()[0].get(), 1);
  EXPECT_THROW((void)w.toStd()[1].get(), std::runtime_error);
}

// A negative length surfaces when the recipe runs, with the fixed chain of `new`.
TEST(GenericRecipe, CloneOfANegativeLengthFailsWhenRun) {
  const Vec broken{std::make_shared<std::vector<int>>(), 0, -3};
  // Building the recipe does not check the length; new_ raises when it runs it.
  const auto r = G::clone(broken);
  const Platform::Error e = chains::raisedBy([&] { (void)G::new_(r); });
  EXPECT_EQ(e.message(), "negative length -3");
  expectEntries(e.callStack(), {kError, kCheckError, check("check", 132, 22, 132, 27),
                                genericMutable("checkLength", 465, 9, 465, 20), generic("new", 2567, 11, 2567, 16)});
}

RC_GTEST_PROP(GenericRecipe, NewOfCloneIsIdentity, (const std::vector<int>& xs)) {
  const QVec v = recording::fromStd<int, false>(xs);
  const QVec w = G::new_(G::clone(v));
  RC_ASSERT(w.toStd() == xs);
  // A non-empty source must come back in a store of its own. For empty input the stores are not
  // compared.
  RC_ASSERT(xs.empty() || w.store != v.store);
}

}  // namespace generic_build_test
