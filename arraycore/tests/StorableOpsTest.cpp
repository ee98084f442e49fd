// Immutable foreign-memory arrays: maps, folds with their empty-array errors,
// and the immutable raw-memory interop, including a caller's buffer wrapped
// in place.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <Data/Vector/Storable.hpp>
#include <Platform/Read.hpp>

#include "Chains.hpp"
#include "Heap.hpp"

namespace storable_ops_test {

namespace {
// A wide element, so that block sizes stand out from allocation overhead.
struct alignas(64) Wide {
  // The alignas(64) rounds sizeof(Wide) up to 64 bytes, so the heap checks below count each Wide
  // element as exactly 64 bytes.
  Platform::Int tag;
};
}  // namespace

}  // namespace storable_ops_test

// An explicit specialization has to be declared in a namespace that encloses the primary template,
// so the test namespace is closed around it and reopened afterwards; it gives Wide a byte-wise
// storable form so Wide can be held in the arrays.
template <>
struct Foreign::Storable<storable_ops_test::Wide> : Foreign::detail::BytesStorable<storable_ops_test::Wide> {};

namespace storable_ops_test {

namespace {

namespace S = Data::Vector::Storable;
namespace SM = Data::Vector::Storable::Mutable;
using Foreign::Ptr;
using Platform::Int;

// Copies the elements out through toList into a std::vector, so each check compares against a
// plain vector literal.
template <class T>
std::vector<T> elems(const S::Vector<T>& v) {
  std::vector<T> out;
  for (const T x : S::toList(v)) out.push_back(x);
  return out;
}

template <class T>
S::Vector<T> from(const std::vector<T>& xs) {
  return S::fromList<T>(xs);
}

// True when the data address is a multiple of T's required alignment; for Wide this means a
// multiple of 64.
template <class T>
bool aligned(const S::Vector<T>& v) {
  return v.ptr.address() % static_cast<std::uintptr_t>(Foreign::alignment<T>()) == 0;
}

// ===========================================================================
// Maps

TEST(StorableMap, MapsIntoAFreshAlignedBlock) {
  const auto v = from<std::int32_t>({1, 2, 3});
  // The element type changes from int32 to double, so the result must lie in a new block, which
  // the owner check below confirms.
  const S::Vector<double> w = S::map([](std::int32_t x) { return x * 0.5; }, v);
  EXPECT_EQ(elems(w), (std::vector<double>{0.5, 1.0, 1.5}));
  EXPECT_TRUE(aligned(w));
  EXPECT_NE(w.owner, v.owner);
  // The predicate sees (index, element): (0+1)%3, (1+2)%3 and (2+3)%3 give false, true, false.
  const S::Vector<bool> b = S::imap([](Int i, std::int32_t x) { return (i + x) % 3 == 0; }, v);
  EXPECT_EQ(elems(b), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(elems(S::imap([](Int i, std::int32_t) { return i; }, v)), (std::vector<Int>{0, 1, 2}));
}

TEST(StorableMap, EmptyArraysGetAnEmptyBlockAndNoCall) {
  // Counts every call of either mapping function; with an empty input neither map nor concatMap
  // may call f.
  int calls = 0;
  const auto e = S::empty<std::int16_t>();
  const auto w = S::map([&](std::int16_t x) { ++calls; return static_cast<double>(x); }, e);
  const auto c = S::concatMap([&](std::int16_t) { ++calls; return S::empty<char>(); }, e);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(w.length, 0);
  EXPECT_EQ(c.length, 0);
  // Even an empty result carries a non-null owner and an aligned address.
  EXPECT_TRUE(w.owner);
  EXPECT_TRUE(aligned(w));
}

TEST(StorableMap, ConcatMapJoinsInOrderAndReadsSlicesAtTheirOwnAddress) {
  const auto lens = from<Int>({3, 1, 1, 0, 4});
  const auto source = from<std::int16_t>({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  // Carries state between calls, so the expected output depends on concatMap calling f once per
  // length, in order.
  Int start = 0;
  const auto joined = S::concatMap(
      [&](Int m) {
        // Successive calls take slices [0,3), [3,4), [4,5), an empty slice at 5, then [5,9):
        // 10..18, and the 19 is never reached.
        const auto piece = S::slice(start, m, source);
        start += m;
        return piece;
      },
      lens);
  EXPECT_EQ(elems(joined), (std::vector<std::int16_t>{10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_TRUE(aligned(joined));
  // If every piece is empty, the joined result is empty too.
  const auto none = S::concatMap([](Int) { return S::empty<double>(); }, lens);
  EXPECT_EQ(none.length, 0);
}

// Pieces of 3, 1, 1 and 4 elements: capacities 0, 3, 6 (doubling), 6, 12
// (doubling beats the 9 needed); the result covers 9 elements of a block of
// 12, and the blocks of 3 and 6 are gone.
TEST(StorableMap, ConcatMapGrowsByDoublingAndKeepsItsLastBlock) {
  // Tags 0..3; each take(m, source) below yields tags 0..m-1, which gives the expected tag order
  // 0,1,2 | 0 | 0 | 0,1,2,3.
  const auto source = S::generate<Wide>(4, [](Int i) { return Wide{i}; });
  const auto lens = from<Int>({3, 1, 1, 4});
  const std::size_t before = heap::liveHeapBytes();
  {
    const auto joined = S::concatMap([&](Int m) { return S::take(m, source); }, lens);
    // Counts only what is still allocated while joined is alive, so freed intermediate blocks
    // don't add to it.
    const std::size_t held = heap::liveHeapBytes() - before;
    EXPECT_EQ(joined.length, 9);
    EXPECT_GE(held, 12u * 64u);
    // 12 elements of 64 bytes is 768; the 128-byte margin leaves room for the owner's header but
    // not for another block of 3 or 6 elements.
    EXPECT_LT(held, 12u * 64u + 128u) << "one block of 12 wide elements, nothing else";
    std::vector<Int> tags;
    for (const Wide& w : S::toList(joined)) tags.push_back(w.tag);
    EXPECT_EQ(tags, (std::vector<Int>{0, 1, 2, 0, 0, 0, 1, 2, 3}));
    EXPECT_TRUE(aligned(joined));
  }
  // Once joined leaves scope, everything it held has been released.
  EXPECT_EQ(heap::liveHeapBytes(), before);
}

// The length of the result of build() and the heap bytes it holds.
template <class F>
std::pair<Int, std::size_t> heldBy(F build) {
  const std::size_t before = heap::liveHeapBytes();
  // v is still alive when the second byte count is taken, so the difference includes v's block.
  const auto v = build();
  return {v.length, heap::liveHeapBytes() - before};
}

// The block a result keeps: builds of unknown length keep the last block of
// the doubling growth (0, 1, 2, 4, ...), a range that knows its length one
// block of that length, and results that can only be shorter than their
// input a block of the input's length.
TEST(StorableMap, ResultsKeepTheBlockTheyWereBuiltIn) {
  // An unfold step that emits Wide{s} and moves to s + 1 while s < 5, so it yields exactly five
  // elements and then stops.
  const auto five = [](Int s) { return s < 5 ? std::optional(std::pair(Wide{s}, s + 1)) : std::nullopt; };
  const auto six = S::generate<Wide>(6, [](Int i) { return Wide{i}; });
  const auto evenTag = [](const Wide& w) { return w.tag % 2 == 0; };
  const auto forty = S::generate<Int>(40, [](Int i) { return i; });
  const std::vector<Wide> three = {Wide{1}, Wide{2}, Wide{3}};
  // Seventeen Ints in list text form; they grow through blocks of 1, 2, 4, 8, 16 and 32, so the
  // expected block is 32 eight-byte cells.
  const std::string seventeen = "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]";
  struct Row {
    const char* what;
    std::pair<Int, std::size_t> got;
    Int length;
    std::size_t blockBytes;
  };
  // A few worked rows: the five unfolded elements end in a block of 8, even when unfoldrN is given
  // 9. An initializer list of three grows to 4, while a vector of three gets exactly 3. takeWhile
  // stops at tag 1, so it keeps one element in a block of 6. findIndices keeps indices 0 and 1 in
  // a block of 40.
  const Row rows[] = {
      {"unfoldr of five", heldBy([&] { return S::unfoldr(five, Int{0}); }), 5, 8 * 64},
      {"unfoldrN 9 of five", heldBy([&] { return S::unfoldrN(9, five, Int{0}); }), 5, 8 * 64},
      {"fromList of a list of three", heldBy([&] { return S::fromList({Wide{1}, Wide{2}, Wide{3}}); }), 3, 4 * 64},
      {"fromList of a vector of three", heldBy([&] { return S::fromList(three); }), 3, 3 * 64},
      {"reading seventeen", heldBy([&] { return Platform::readsPrec<S::Vector<Int>>(0, seventeen).at(0).first; }), 17,
       32 * 8},
      {"filter of six", heldBy([&] { return S::filter(evenTag, six); }), 3, 6 * 64},
      {"takeWhile of six", heldBy([&] { return S::takeWhile(evenTag, six); }), 1, 6 * 64},
      {"findIndices of forty", heldBy([&] { return S::findIndices([](Int i) { return i < 2; }, forty); }), 2, 40 * 8},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.got.first, r.length) << r.what;
    // The block and its owner's header (under 128 bytes): a block one
    // element shorter would come to the expected size with its header.
    EXPECT_GT(r.got.second, r.blockBytes) << r.what;
    // The upper bound excludes a second block of any Wide size, since each such block is at least
    // 64 bytes larger than the margin allows.
    EXPECT_LT(r.got.second, r.blockBytes + 128) << r.what << ": one block, nothing else";
  }
}

RC_GTEST_PROP(StorableMap, AgreesWithTheListModel, (std::vector<double> xs, std::uint8_t from8, std::uint8_t len8)) {
  const auto whole = from(xs);
  const Int n = static_cast<Int>(xs.size());
  // A start in [0, n]. When n is 0 the modulo is skipped, so no division by zero occurs.
  const Int i = n == 0 ? 0 : from8 % (n + 1);
  // len8 can reach 255, so it is cut down to the elements left after i.
  const Int m = std::min<Int>(len8, n - i);
  const auto v = S::slice(i, m, whole);  // maps read a slice from its own address
  const auto got = elems(S::map([](double x) { return x * 2.0 - 1.0; }, v));
  std::vector<double> want;
  for (Int k = i; k < i + m; ++k) want.push_back(xs[static_cast<std::size_t>(k)] * 2.0 - 1.0);
  RC_ASSERT(got.size() == want.size());
  // Compares bit patterns, so NaN inputs (never equal under ==) and the sign of zero are checked
  // exactly. The empty case skips memcmp, because data() of an empty vector may be null.
  const bool sameBits = got.empty() || std::memcmp(got.data(), want.data(), got.size() * sizeof(double)) == 0;
  RC_ASSERT(sameBits);
}

// ===========================================================================
// Folds

struct EmptyCase {
  // Label printed when a check fails.
  const char* what;
  // Action that is expected to raise.
  std::function<void()> run;
  // The call-stack entries the raised error must carry, in order.
  std::vector<chains::Entry> chain;
};


TEST(StorableFold, EmptyArraysRaiseTheFixedChains) {
  const auto e = S::empty<double>();
  const auto minus = [](double a, double b) { return a - b; };
  const auto cmp = [](double a, double b) { return Platform::compare(a, b); };
  // Chain a goes with the lazy left folds, b with the strict forms and the extremum searches, and
  // c with the lazy right fold, as the case table pairs them.
  const std::vector<chains::Entry> a = {chains::streamSite("error", 947, 27, 947, 32),
                                        chains::arraycoreSite("foldl1M", "Data.Vector.Fusion.Bundle.Monadic", 566, 13, 566, 22)};
  const std::vector<chains::Entry> b = {chains::streamSite("error", 995, 27, 995, 32),
                                        chains::arraycoreSite("foldl1M'", "Data.Vector.Fusion.Bundle.Monadic", 597, 14, 597, 24)};
  const std::vector<chains::Entry> c = {chains::streamSite("error", 1036, 27, 1036, 32),
                                        chains::arraycoreSite("foldr1M", "Data.Vector.Fusion.Bundle.Monadic", 622, 13, 622, 22)};
  const std::vector<EmptyCase> cases = {
      {"foldl1", [&] { (void)S::foldl1(minus, e); }, a},
      {"foldl1Prime", [&] { (void)S::foldl1Prime(minus, e); }, b},
      {"foldr1", [&] { (void)S::foldr1(minus, e); }, c},
      {"foldr1Prime", [&] { (void)S::foldr1Prime(minus, e); }, b},
      {"fold1M", [&] { (void)S::fold1M<Platform::Maybe>([](double x, double) { return std::optional(x); }, e); }, a},
      {"fold1MPrime", [&] { (void)S::fold1MPrime<Platform::Maybe>([](double x, double) { return std::optional(x); }, e); },
       b},
      {"maximum", [&] { (void)S::maximum(e); }, b},
      {"minimumBy", [&] { (void)S::minimumBy(cmp, e); }, b},
      {"maximumOn", [&] { (void)S::maximumOn([](double x) { return -x; }, e); }, b},
      {"minimumOn", [&] { (void)S::minimumOn([](double x) { return -x; }, e); }, b},
      {"maxIndex", [&] { (void)S::maxIndex(e); }, b},
      {"minIndexBy", [&] { (void)S::minIndexBy(cmp, e); }, b},
      {"errorEmptyFoldl1", [] { S::errorEmptyFoldl1(); }, a},
      {"errorEmptyFoldl1Strict", [] { S::errorEmptyFoldl1Strict(); }, b},
      {"errorEmptyFoldr1", [] { S::errorEmptyFoldr1(); }, c},
  };
  // Taken from the first case, then every later case must raise the identical text.
  std::string message;
  for (const auto& k : cases) {
    const Platform::Error err = chains::raisedBy(k.run);
    EXPECT_EQ(chains::entriesOf(err.callStack()), k.chain) << k.what;
    if (message.empty()) message = err.message();
    EXPECT_EQ(err.message(), message) << k.what << ": every form raises the one empty-stream message";
  }
  // Fails if no case produced any message, so an all-empty set of messages cannot pass.
  EXPECT_FALSE(message.empty());
}

// A postscan writes every accumulator it forms but never z itself, so the
// plain postscans leave z to f; the strict ones compute it once the result's
// storage is obtained, so a refused allocation is reported before a failing z.
TEST(StorableScan, WhenThePostscansComputeTheirStartValue) {
  // A deferred value that throws 7 if it is ever forced; the rows expecting "z" are those where it
  // gets forced.
  const auto bad = Platform::Lazy<Int>::defer([]() -> Int { throw 7; });
  // Returns the element and never touches the accumulator, so the lazy postscanl can yield [1,2]
  // without forcing z.
  const auto second = [](Platform::Lazy<Int>, Int x) { return x; };  // ignores the accumulator
  const auto first = [](Int x, Platform::Lazy<Int>) { return x; };
  const auto plus = [](Int a, std::uint8_t x) { return a + x; };
  const auto two = from<Int>({1, 2});
  const auto bytes = from<std::uint8_t>({1});
  // 2^60 one-byte elements: their 8-byte accumulators pass the limit.
  const auto huge = S::unsafeFromForeignPtr0(S::unsafeToForeignPtr0(bytes).first, Int{1} << 60);
  const std::string tooLarge = "Storable.basicUnsafeNew: length too large: 1152921504606846976";
  const chains::Outcome<S::Vector<Int>> rows[] = {
      {"postscanl, f ignores z", [&] { return S::postscanl(second, bad, two); }, "[1,2]"},
      {"postscanr, f ignores z", [&] { return S::postscanr(first, bad, two); }, "[1,2]"},
      {"postscanl, f uses z", [&] { return S::postscanl(std::minus<>{}, bad, two); }, "z"},
      {"postscanl' of empty", [&] { return S::postscanlPrime(second, bad, S::empty<Int>()); }, "z"},
      {"postscanl' refused", [&] { return S::postscanlPrime(plus, bad, huge); }, tooLarge},
      {"postscanr' refused", [&] { return S::postscanrPrime([](std::uint8_t x, Int a) { return a + x; }, bad, huge); },
       tooLarge},
      {"prescanl' refused", [&] { return S::prescanlPrime(plus, bad, huge); }, tooLarge},
  };
  chains::expectOutcomes(rows, "z");  // "z": the failing start value
}

TEST(StorableFold, DirectionsAndStartValues) {
  const auto v = from<double>({1, 2, 3});
  const auto minus = [](double a, double b) { return a - b; };
  // ((1-2)-3) = -4.
  EXPECT_EQ(S::foldl1(minus, v).get(), -4.0);
  EXPECT_EQ(S::foldl1Prime(minus, v), -4.0);
  // 1-(2-3) = 2.
  EXPECT_EQ(S::foldr1(minus, v).get(), 2.0);
  EXPECT_EQ(S::foldr1Prime(minus, v), 2.0);
  // ((10-1)-2)-3 = 4.
  EXPECT_EQ(S::foldl(minus, 10.0, v).get(), 4.0);
  EXPECT_EQ(S::foldlPrime(minus, 10.0, v), 4.0);
  // 1-(2-(3-10)) = 1-9 = -8.
  EXPECT_EQ(S::foldr(minus, 10.0, v).get(), -8.0);
  EXPECT_EQ(S::foldrPrime(minus, 10.0, v), -8.0);
  // Index and element enter each step. Left to right: 0*10+0+1 = 1, then 1*10+1+2 = 13, then
  // 13*10+2+3 = 135.
  EXPECT_EQ(S::ifoldlPrime([](Int acc, Int i, double x) { return acc * 10 + i + static_cast<Int>(x); }, Int{0}, v), 135);
  // Right to left: 0*10+2+3 = 5, then 5*10+1+2 = 53, then 53*10+0+1 = 531.
  EXPECT_EQ(S::ifoldrPrime([](Int i, double x, Int acc) { return acc * 10 + i + static_cast<Int>(x); }, Int{0}, v), 531);
  // One element: no call of f.
  const auto one = from<double>({7});
  // Throws if called, so the two single-element folds below pass only when they return the element
  // without calling f.
  const auto never = [](double, double) -> double { throw std::logic_error("called"); };
  EXPECT_EQ(S::foldl1(never, one).get(), 7.0);
  EXPECT_EQ(S::foldr1Prime(never, one), 7.0);
}

TEST(StorableFold, SumsProductsAndEarlyStops) {
  EXPECT_EQ(S::sum(from<double>({0.5, 1.5, 2.0})), 4.0);
  EXPECT_EQ(S::product(from<std::int64_t>({2, 3, 7})), 42);
  // On empty input, sum gives 0 and product gives 1.
  EXPECT_EQ(S::sum(S::empty<std::int32_t>()), 0);
  EXPECT_EQ(S::product(S::empty<double>()), 1.0);
  int calls = 0;
  const auto v = from<std::int32_t>({5, 6, 7, 8});
  // 5 > 5 already fails, so all stops after one call.
  EXPECT_FALSE(S::all([&](std::int32_t x) { ++calls; return x > 5; }, v));
  EXPECT_EQ(calls, 1);
  calls = 0;
  // 7 is the third element, so any stops after three calls.
  EXPECT_TRUE(S::any([&](std::int32_t x) { ++calls; return x == 7; }, v));
  EXPECT_EQ(calls, 3);
  // all of an empty array is true, and any of it is false, whatever the predicate.
  EXPECT_TRUE(S::all([](std::int32_t) { return false; }, S::empty<std::int32_t>()));
  EXPECT_FALSE(S::any([](std::int32_t) { return true; }, S::empty<std::int32_t>()));
}

// Truth values are 4-byte cells: any non-zero cell is true.
S::Vector<bool> cells(std::vector<std::int32_t> raw) {
  // The shared vector becomes the array's owner and keeps the int32 cells alive for as long as the
  // array does.
  auto owned = std::make_shared<std::vector<std::int32_t>>(std::move(raw));
  const Int n = static_cast<Int>(owned->size());
  // The bool pointer aims at the int32 data, so each element is read from a 4-byte cell.
  const Ptr<bool> p(owned->data());
  return S::Vector<bool>{n, p, std::move(owned)};
}

TEST(StorableFold, AndOrReadTheCells) {
  struct Case {
    std::vector<std::int32_t> raw;
    bool and_, or_;
  };
  const std::vector<Case> cases = {
      {{}, true, false}, {{0, 0, -1}, false, true}, {{1, 2, 0}, false, true}, {{7, -7}, true, true}, {{0}, false, false}};
  for (const auto& c : cases) {
    const auto v = cells(c.raw);
    EXPECT_EQ(S::and_(v), c.and_) << ::testing::PrintToString(c.raw);
    EXPECT_EQ(S::or_(v), c.or_) << ::testing::PrintToString(c.raw);
  }
}

// A monoid handed to foldMap as a type argument: mempty is the empty list, and mappend
// concatenates its arguments left then right.
struct Concat {
  static std::vector<int> mempty() { return {}; }
  // a is taken by value, so the caller's list is not changed.
  static std::vector<int> mappend(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST(StorableFold, FoldMapBothWays) {
  const auto v = from<int>({1, 2, 3});
  const auto single = [](int x) { return std::vector<int>{x}; };
  // The result 1,2,3 shows that the mapped pieces are combined in element order; the lazy form is
  // read through get().
  EXPECT_EQ(S::foldMap<Concat>(single, v).get(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(S::foldMapPrime<Concat>(single, v), (std::vector<int>{1, 2, 3}));
  // An empty array yields mempty.
  EXPECT_EQ(S::foldMap<Concat>(single, S::empty<int>()).get(), std::vector<int>{});
}

RC_GTEST_PROP(StorableFold, AgreeWithTheListModel, (std::vector<std::int64_t> xs)) {
  const auto v = from(xs);
  std::uint64_t total = 0;
  // The model sums in unsigned arithmetic, so wrap-around is defined; the cast back then gives the
  // same bits as a wrapping signed sum.
  for (auto x : xs) total += static_cast<std::uint64_t>(x);
  RC_ASSERT(S::sum(v) == static_cast<std::int64_t>(total));
  // Multiply-and-add in unsigned arithmetic, so the model has no signed overflow; the order of the
  // elements changes the result, so this also checks direction.
  const auto step = [](std::int64_t acc, std::int64_t x) { return static_cast<std::int64_t>(static_cast<std::uint64_t>(acc) * 31u + static_cast<std::uint64_t>(x)); };
  std::int64_t acc = 17;
  for (auto x : xs) acc = step(acc, x);
  RC_ASSERT(S::foldlPrime(step, std::int64_t{17}, v) == acc);
  RC_ASSERT(S::foldl(step, std::int64_t{17}, v).get() == acc);
}

// ===========================================================================
// Raw-memory interop and the constructor

TEST(StorableInterop, ACallersBufferIsReadAndWrittenInPlaceAndReleasedOnce) {
  // Counts how often the buffer's deleter runs; the test expects exactly one run, at the very end.
  int released = 0;
  double* raw = nullptr;
  {
    std::shared_ptr<double> buf(new double[6]{1, 2, 3, 4, 5, 6}, [&](double* d) {
      ++released;
      delete[] d;
    });
    raw = buf.get();
    // The array takes the caller's buffer as it is, with no copy, and holds a reference to it.
    const auto v = S::unsafeFromForeignPtr0(Foreign::fromSharedPtr(buf), 6);
    // After the reset, only v, and the arrays derived from it, keep the buffer alive.
    buf.reset();  // the arrays are the only holders now
    EXPECT_EQ(v.ptr.get(), raw) << "no copy";
    EXPECT_EQ(S::sum(v), 21.0);
    S::Vector<double> tail;
    {
      // Elements 3, 4 and 5, starting 2 elements into the buffer.
      const auto s = S::slice(2, 3, v);
      EXPECT_EQ(s.ptr.get(), raw + 2);
      // Written in place through a thawed view of the slice.
      const auto ms = S::unsafeThaw(s);
      // Slot 0 of the slice is raw[2], so v sees 30 at index 2 too.
      SM::unsafeWrite(ms, 0, 30.0);
      EXPECT_EQ(raw[2], 30.0);
      EXPECT_EQ(S::at(v, 2), 30.0);
      // tail covers raw[3..4] and keeps the buffer alive after s goes out of scope.
      tail = S::drop(1, s);
    }
    // map writes into a block of its own, never into the caller's buffer.
    const auto doubled = S::map([](double x) { return 2 * x; }, v);
    EXPECT_EQ(doubled.ptr.get() == raw, false);
    EXPECT_EQ(released, 0);
    {
      // Destroying this copy leaves tail itself holding the buffer.
      const auto keep = tail;
      (void)keep;
    }
    EXPECT_EQ(released, 0) << "v and tail still hold the buffer";
  }
  // v and tail are gone now, so the deleter has run once.
  EXPECT_EQ(released, 1);
}

// A C caller's malloc'd buffer, with free as its release action: wrapped as a
// mutable array, mapped in place through the mutable module, frozen and
// handed back. Every step is the caller's own memory; the release runs once,
// when the caller drops the last foreign pointer.
TEST(StorableInterop, ACBufferMappedInPlaceAndHandedBackIsTheSameMemory) {
  // The release lambda captures nothing, so the counter is a static it can reach without
  // capturing; it is reset so each run of the test starts from zero.
  static int frees = 0;
  frees = 0;
  auto* raw = static_cast<float*>(std::malloc(4 * sizeof(float)));
  ASSERT_NE(raw, nullptr);
  // The buffer holds 1, 2, 3, 4.
  for (int k = 0; k < 4; ++k) raw[k] = static_cast<float>(k + 1);
  Foreign::ForeignPtr<float> mine = Foreign::newForeignPtr(Ptr<float>(raw), [](Ptr<float> p) {
    ++frees;
    std::free(p.get());
  });
  {
    // Wraps the caller's pointer as a mutable array of 4, with no copy, as the address check
    // confirms.
    const auto mv = SM::unsafeFromForeignPtr0(mine, 4);
    ASSERT_EQ(mv.ptr.get(), raw);
    // Writes x*10+i in place: 1→10, 2→21, 3→32, 4→43.
    SM::imapM_([&](Int i, float x) { SM::unsafeWrite(mv, i, x * 10 + static_cast<float>(i)); }, mv);
    // Freezing keeps the same memory, so v, back and the unsafeWith pointer all equal raw.
    const S::Vector<float> v = S::unsafeFreeze(mv);
    const auto [back, n] = S::unsafeToForeignPtr0(v);
    EXPECT_EQ(back.ptr.get(), raw) << "handed back without a copy";
    EXPECT_EQ(n, 4);
    EXPECT_EQ(S::unsafeWith(v, [](Ptr<float> p) { return p.get(); }), raw);
    EXPECT_EQ(raw[0], 10.0f);
    EXPECT_EQ(raw[3], 43.0f);
    EXPECT_EQ(S::sum(v), 10.0f + 21.0f + 32.0f + 43.0f);
  }
  EXPECT_EQ(frees, 0) << "the caller still holds its pointer";
  // mv, v and back have left scope, so dropping the caller's pointer releases the memory.
  mine = {};
  EXPECT_EQ(frees, 1);
}

TEST(StorableInterop, ForeignPointersOutAndBackIn) {
  const auto v = from<double>({0, 1, 2, 3, 4, 5});
  const auto s = S::slice(3, 2, v);
  // The foreign pointer already points at the slice's first element, so the offset comes back as
  // 0.
  const auto [fp, off, n] = S::unsafeToForeignPtr(s);
  // 3 doubles × 8 bytes = 24.
  EXPECT_EQ(fp.ptr.address() - v.ptr.address(), 24u);
  EXPECT_EQ(off, 0);
  EXPECT_EQ(n, 2);
  const auto [fp0, n0] = S::unsafeToForeignPtr0(v);
  // Same address and length as v, so the two count as the same vector.
  const auto again = S::unsafeFromForeignPtr0(fp0, n0);
  EXPECT_TRUE(S::isSameVector(again, v));
  EXPECT_EQ(elems(again), elems(v));
  // An offset of 2 doubles is 16 bytes; the elements are 2, 3, 4.
  const auto w = S::unsafeFromForeignPtr(fp0, 2, 3);
  EXPECT_EQ(w.ptr.address() - v.ptr.address(), 16u);
  EXPECT_EQ(elems(w), (std::vector<double>{2, 3, 4}));
  // The same pointer cast to float: the offset is counted in floats, so 2 × 4 = 8 bytes.
  const auto f = S::unsafeFromForeignPtr(Foreign::ForeignPtr<float>{fp0.ptr.castPtr<float>(), fp0.owner}, 2, 3);
  EXPECT_EQ(f.ptr.address() - v.ptr.address(), 8u);
  EXPECT_TRUE(S::isSameVector(S::unsafeFromForeignPtr(fp0, 0, 6), v));
}

// Which results share the input's memory and which lie in a block of their
// own: a result that holds the input's owner keeps the input alive.
TEST(StorableInterop, ResultsShareTheInputOnlyWhenTheyAreSlicesOfIt) {
  const auto v = from<int>({1, 2, 3, 4});
  // A length-0 array whose owner is v's, used to show that an empty result never keeps that owner.
  const auto e = S::Vector<int>{0, v.ptr, v.owner};  // empty, over v's memory
  const auto pos = [](int x) { return x > 0; };
  const auto big = [](int x) { return x > 2; };
  struct Row {
    const char* what;
    S::Vector<int> result;
    bool sharesV;
    Int length;
  };
  // In these rows only the non-empty prefixes and suffixes share v's owner. Each empty result, and
  // each result equal to the whole input that is built by filtering, joining or forcing, lies in a
  // block of its own.
  const std::vector<Row> rows = {
      {"dropWhile, some pass", S::dropWhile([](int x) { return x < 3; }, v), true, 2},
      {"dropWhile, all pass", S::dropWhile(pos, v), false, 0},
      {"dropWhile, empty input", S::dropWhile(pos, e), false, 0},
      {"span, all hold: rest", S::span(pos, v).second, false, 0},
      {"span, all hold: prefix", S::span(pos, v).first, true, 4},
      {"break, none hold: rest", S::break_(big, S::take(2, v)).second, false, 0},
      {"takeWhile, all pass", S::takeWhile(pos, v), false, 4},
      {"filter, all pass", S::filter(pos, v), false, 4},
      {"uniq, all distinct", S::uniq(v), false, 4},
      {"partition, all pass: first", S::partition(pos, v).first, false, 4},
      {"freeze of an empty thaw", S::freeze(S::unsafeThaw(e)), false, 0},
      {"++ with an empty array", S::append(v, S::empty<int>()), false, 4},
      {"concat of one array", S::concat({v}), false, 4},
      {"force", S::force(v), false, 4},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.result.length, r.length) << r.what;
    EXPECT_EQ(r.result.owner == v.owner, r.sharesV) << r.what;
    // Whether shared or not, every result carries an owner.
    EXPECT_NE(r.result.owner, nullptr) << r.what;
  }
  // Each call to empty allocates its own block.
  EXPECT_NE(S::empty<int>().owner, S::empty<int>().owner) << "every empty array has a block of its own";
  EXPECT_EQ(S::mempty<int>().owner, S::mempty<int>().owner) << "the unit of combining is one shared empty array";
  EXPECT_NE(S::mempty<int>().owner, nullptr);
}

TEST(StorableInterop, IdentityIsLengthAndAddress) {
  const auto v = from<int>({1, 2, 3});
  const auto copy = from<int>({1, 2, 3});
  EXPECT_FALSE(S::isSameVector(v, copy)) << "equal elements in different memory";
  EXPECT_FALSE(S::isSameVector(v, S::take(2, v))) << "same address, shorter";
  // The same length and pointer with an unrelated owner still count as the same vector.
  const S::Vector<int> rebuilt{v.length, v.ptr, std::make_shared<int>(0)};
  EXPECT_TRUE(S::isSameVector(v, rebuilt)) << "owners are not compared";
}

TEST(StorableInterop, UnsafeWithRunsAlsoOnAnEmptyArray) {
  const auto e = S::empty<double>();
  Ptr<double> seen;
  // The action runs even for length 0, receives the empty array's own pointer, and its return
  // value becomes unsafeWith's result.
  const int r = S::unsafeWith(e, [&](Ptr<double> p) {
    seen = p;
    return 5;
  });
  EXPECT_EQ(r, 5);
  EXPECT_EQ(seen, e.ptr);
  // The action may run C-style code over the memory.
  const auto v = from<double>({1, 2, 3});
  // The action gets a raw pointer and can walk length elements from it directly.
  const double total = S::unsafeWith(v, [&](Ptr<double> p) { return std::accumulate(p.get(), p.get() + v.length, 0.0); });
  EXPECT_EQ(total, 6.0);
}

TEST(StorableInterop, UnalignedCallerMemoryIsReadByBytes) {
  // 25 bytes, so that three doubles can start at byte 1.
  auto raw = std::make_shared<std::vector<unsigned char>>(8 * 3 + 1);
  const double xs[3] = {1.25, -2.5, 1e300};
  // Copies the bytes of three doubles to an address offset by one byte from the vector's data.
  std::memcpy(raw->data() + 1, xs, sizeof xs);
  // The array's pointer is off by one byte from the block start and is owned by the byte vector;
  // reading and mapping it must still yield the same values.
  const S::Vector<double> v{3, Ptr<double>(raw->data() + 1), raw};
  EXPECT_EQ(elems(v), (std::vector<double>{1.25, -2.5, 1e300}));
  // 1e300 / 2 = 5e299; map reads each element from the offset address.
  EXPECT_EQ(elems(S::map([](double x) { return x / 2; }, v)), (std::vector<double>{0.625, -1.25, 5e299}));
}

}  // namespace

}  // namespace storable_ops_test
