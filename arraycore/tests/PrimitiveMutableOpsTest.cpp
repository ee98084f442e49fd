// The public operations of the mutable primitive module: slices, creation,
// growth, single elements, fills, copies and moves, traversals, folds, the
// next permutation and the reinterpretations.
#include <Data/Vector/Primitive/Mutable.hpp>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <Platform/Context.hpp>
#include <Platform/Error.hpp>
#include <Platform/Lazy.hpp>

#include "Chains.hpp"
#include "PrimitiveArrays.hpp"

namespace primitive_mutable_ops_test {

namespace PM = Data::Vector::Primitive::Mutable;
using Data::Vector::Generic::Mutable::Base::MVectorImpl;
using Platform::Int;

using chains::Entry;
using chains::entriesOf;
using chains::raisedBy;
using namespace primitive;

namespace {

// Shorthand for the generic mutable implementation over a primitive element type, used to reach
// the unchecked basic operations.
template <class T>
using MI = MVectorImpl<PM::MVector<T>>;


// 1, 2, ..., as the slice (offset, length) of an array of `total`.
template <class T = Int>
PM::MVector<T> counting(Int offset, Int length, Int total) {
  // The whole array is filled, not just the slice, so cells outside the slice hold values below 1
  // or above the length. E.g. counting(2, 3, 8) stores -1, 0, 1, ..., 6 and exposes 1, 2, 3.
  PM::MVector<T> v = MI<T>::basicUnsafeNew(total);
  for (Int i = 0; i < total; ++i) MI<T>::basicUnsafeWrite(v, i, static_cast<T>(i - offset + 1));
  return MI<T>::basicUnsafeSlice(offset, length, v);
}

// Expected chain of a failed slice check: the fixed check site, then `own` (the specific check
// call), then `bottom` (the public operation), passed through `checked`.
std::vector<Entry> sliceChain(Entry own, Entry bottom) {
  return checked({checkSite("check", 146, 5, 146, 10), std::move(own), std::move(bottom)});
}
// The same shape for a failed length check, from that check's own site.
std::vector<Entry> lengthChain(Entry own, Entry bottom) {
  return checked({checkSite("check", 132, 22, 132, 27), std::move(own), std::move(bottom)});
}
// The same shape for a failed index check.
std::vector<Entry> indexChain(Entry own, Entry bottom) {
  return checked({checkSite("check", 119, 5, 119, 10), std::move(own), std::move(bottom)});
}

// One expected failure: a label for the trace, the action to run, and the message and chain the
// action must raise.
struct FailRow {
  const char* what;
  std::function<void()> f;
  std::string message;
  std::vector<Entry> chain;
};

void expectFailures(const std::vector<FailRow>& rows) {
  for (const FailRow& r : rows) {
    // All rows run inside one test, so the trace names the row that failed.
    SCOPED_TRACE(r.what);
    const Platform::Error e = raisedBy(r.f);
    EXPECT_EQ(e.message(), r.message);
    EXPECT_EQ(entriesOf(e.callStack()), r.chain);
  }
}

}  // namespace

// Every check of the module, with its message and its fixed chain: none of
// them carries anything of the caller's.
TEST(PrimitiveMutableOps, ChecksRaiseTheirMessagesWithFixedChains) {
  // A three-element slice at offset 2 of eight cells, so bounds are judged against length 3 only.
  const PM::MVector<Int> v = counting(2, 3, 8);
  const PM::MVector<Int> none = counting(0, 0, 0);
  // These chains are shared by several rows below. swap's second index has its own check site, so
  // it gets a separate chain.
  const auto slice = sliceChain(gmSite("checkSlice", 373, 15, 373, 25), pmSite("slice", 198, 9, 198, 16));
  const auto read = indexChain(gmSite("checkIndex", 652, 12, 652, 22), pmSite("read", 403, 8, 403, 14));
  const auto swapJ = indexChain(gmSite("checkIndex", 697, 14, 697, 24), pmSite("swap", 442, 8, 442, 14));
  expectFailures({
      {"slice 1 0 of empty", [&] { (void)PM::slice(1, 0, none); }, "invalid slice (1,0,0)", slice},
      {"slice -1 2", [&] { (void)PM::slice(-1, 2, v); }, "invalid slice (-1,2,3)", slice},
      {"slice 1 -1", [&] { (void)PM::slice(1, -1, v); }, "invalid slice (1,-1,3)", slice},
      {"slice 2 2", [&] { (void)PM::slice(2, 2, v); }, "invalid slice (2,2,3)", slice},
      {"init", [&] { (void)PM::init(none); }, "invalid slice (0,-1,0)",
       sliceChain(gmSite("checkSlice", 373, 15, 373, 25), gmSite("slice", 411, 10, 411, 15))},
      {"tail", [&] { (void)PM::tail(none); }, "invalid slice (1,-1,0)",
       sliceChain(gmSite("checkSlice", 373, 15, 373, 25), gmSite("slice", 417, 10, 417, 15))},
      {"new -1", [] { (void)PM::new_<double>(-1); }, "negative length -1",
       lengthChain(gmSite("checkLength", 465, 9, 465, 20), pmSite("new", 281, 7, 281, 12))},
      {"grow by -1", [&] { (void)PM::grow(v, -1); }, "negative length -1",
       lengthChain(gmSite("checkLength", 543, 13, 543, 24), pmSite("grow", 369, 8, 369, 14))},
      {"read -1", [&] { (void)PM::read(v, -1); }, "index out of bounds (-1,3)", read},
      {"read n", [&] { (void)PM::read(v, 3); }, "index out of bounds (3,3)", read},
      {"write", [&] { PM::write(v, 3, Int{0}); }, "index out of bounds (3,3)",
       indexChain(gmSite("checkIndex", 676, 15, 676, 25), pmSite("write", 425, 9, 425, 16))},
      {"modify", [&] { PM::modify(v, [](Int x) { return x; }, 7); }, "index out of bounds (7,3)",
       indexChain(gmSite("checkIndex", 682, 16, 682, 26), pmSite("modify", 430, 10, 430, 18))},
      {"modifyM", [&] { PM::modifyM(v, [](Int x) { return x; }, -2); }, "index out of bounds (-2,3)",
       indexChain(gmSite("checkIndex", 690, 17, 690, 27), pmSite("modifyM", 437, 11, 437, 20))},
      // Both out of range: the first index is reported, with the first chain.
      {"swap 5 9", [&] { PM::swap(v, 5, 9); }, "index out of bounds (5,3)",
       indexChain(gmSite("checkIndex", 696, 14, 696, 24), pmSite("swap", 442, 8, 442, 14))},
      {"swap 0 9", [&] { PM::swap(v, 0, 9); }, "index out of bounds (9,3)", swapJ},
      {"exchange", [&] { (void)PM::exchange(v, 3, Int{1}); }, "index out of bounds (3,3)",
       indexChain(gmSite("checkIndex", 703, 18, 703, 28), pmSite("exchange", 447, 12, 447, 22))},
      {"copy onto itself", [&] { PM::copy(v, v); }, "overlapping vectors",
       checked({gmSite("check", 946, 16, 946, 21), pmSite("copy", 498, 8, 498, 14)})},
      {"copy 2 from 3", [&] { PM::copy(counting(0, 2, 2), v); }, "length mismatch",
       checked({gmSite("check", 947, 16, 947, 21), pmSite("copy", 498, 8, 498, 14)})},
      {"move 2 from 3", [&] { PM::move(counting(0, 2, 2), v); }, "length mismatch",
       checked({gmSite("check", 962, 16, 962, 21), pmSite("move", 521, 8, 521, 14)})},
  });
}

// An empty target whose offset lies inside the source overlaps it; two
// empty arrays never do, and neither do disjoint slices of one byte array.
TEST(PrimitiveMutableOps, CopyTestsOverlapBeforeLengths) {
  const PM::MVector<Int> all = counting(0, 6, 6);
  // The empty target sits at offset 2, inside the source's cells 1..3. Overlap is tested first, so
  // this raises the overlap message rather than the 0-versus-3 length mismatch.
  const auto e = raisedBy([&] { PM::copy(PM::slice(2, 0, all), PM::slice(1, 3, all)); });
  EXPECT_EQ(e.message(), "overlapping vectors");
  // Two empty slices never overlap, even at the same offset.
  PM::copy(PM::slice(2, 0, all), PM::slice(2, 0, all));
  // The slices are disjoint: cells 3 and 4, holding 4 and 5, land in cells 0 and 1.
  PM::copy(PM::slice(0, 2, all), PM::slice(3, 2, all));
  EXPECT_EQ(elems(all), (std::vector<Int>{4, 5, 3, 4, 5, 6}));
  // Cells 0..3 and 3..4 share cell 3, while cells 0..2 and 3..4 only touch.
  EXPECT_TRUE(PM::overlaps(PM::slice(0, 4, all), PM::slice(3, 2, all)));
  EXPECT_FALSE(PM::overlaps(PM::slice(0, 3, all), PM::slice(3, 2, all)));
}

// The slices in both directions by one element: the target holds what the
// source held before, as through a temporary buffer.
TEST(PrimitiveMutableOps, MoveBetweenOverlappingSlices) {
  const PM::MVector<Int> a = counting(0, 5, 5);
  // Shift right by one: the target receives the old 1, 2, 3, 4 even though the copy overwrites its
  // own source.
  PM::move(PM::slice(1, 4, a), PM::slice(0, 4, a));
  EXPECT_EQ(elems(a), (std::vector<Int>{1, 1, 2, 3, 4}));
  const PM::MVector<Int> b = counting(0, 5, 5);
  // Shift left by one: the target receives the old 2, 3, 4, 5, and the last cell keeps 5.
  PM::move(PM::slice(0, 4, b), PM::slice(1, 4, b));
  EXPECT_EQ(elems(b), (std::vector<Int>{2, 3, 4, 5, 5}));
  // The slices are disjoint, so the unchecked move simply copies 5, 5 into cells 0 and 1.
  PM::unsafeMove(PM::slice(0, 2, b), PM::slice(3, 2, b));
  EXPECT_EQ(elems(b), (std::vector<Int>{5, 5, 4, 5, 5}));
}

RC_GTEST_PROP(PrimitiveMutableOps, MoveIsACopyThroughATemporary, (std::vector<std::int32_t> xs)) {
  const Int n = static_cast<Int>(xs.size());
  const Int from = *rc::gen::inRange<Int>(0, n + 1);
  const Int to = *rc::gen::inRange<Int>(0, n + 1);
  // The length is capped by the larger start, so both slices fit in n cells; len may be 0.
  const Int len = *rc::gen::inRange<Int>(0, n - std::max(from, to) + 1);
  const PM::MVector<std::int32_t> v = PM::generate(n, [&](Int i) { return xs[static_cast<std::size_t>(i)]; });
  std::vector<std::int32_t> model = xs;
  // The model copies through a temporary, so overlapping slices still read the old values.
  const std::vector<std::int32_t> tmp(xs.begin() + from, xs.begin() + from + len);
  std::copy(tmp.begin(), tmp.end(), model.begin() + to);
  PM::move(PM::slice(to, len, v), PM::slice(from, len, v));
  RC_ASSERT(elems(v) == model);
}

TEST(PrimitiveMutableOps, SlicesShareTheByteArray) {
  // Four elements, 1..4, at offset 1 of six cells.
  const PM::MVector<Int> v = counting(1, 4, 6);
  EXPECT_EQ(PM::length(v), 4);
  EXPECT_FALSE(PM::null(v));
  // Counts past either end clamp: take(-3) is empty and take(10) is the whole slice.
  EXPECT_TRUE(PM::null(PM::take(-3, v)));
  EXPECT_EQ(elems(PM::take(10, v)), elems(v));
  const PM::MVector<Int> d = PM::drop(10, v);
  EXPECT_TRUE(PM::null(d));
  // The empty result of drop keeps the end position, 1 + 4 = 5, as its offset.
  EXPECT_EQ(d.offset(), 5);
  EXPECT_EQ(elems(PM::drop(-1, v)), elems(v));
  const auto [a, b] = PM::splitAt(10, v);
  EXPECT_EQ(elems(a), elems(v));
  EXPECT_TRUE(PM::null(b));
  EXPECT_EQ(PM::slice(0, 0, counting(0, 0, 0)).length(), 0);
  EXPECT_EQ(elems(PM::init(v)), (std::vector<Int>{1, 2, 3}));
  EXPECT_EQ(PM::tail(v).offset(), 2);
  EXPECT_EQ(PM::unsafeInit(v).length(), 3);
  EXPECT_EQ(PM::unsafeTail(v).offset(), 2);
  EXPECT_EQ(elems(PM::unsafeSlice(1, 2, v)), (std::vector<Int>{2, 3}));
  // init of a one-element slice is empty rather than an error.
  EXPECT_TRUE(PM::null(PM::init(PM::slice(0, 1, v))));
  // Slices share the byte array, so writing cell 0 of slice(1, 2) changes v at position 1.
  PM::write(PM::slice(1, 2, v), 0, Int{-7});
  EXPECT_EQ(PM::read(v, 1), -7);
}

// new and grow zero their fresh elements; unsafeNew allocates by the
// allocation rule, whose message it raises for a negative length.
TEST(PrimitiveMutableOps, CreationAndGrowth) {
  EXPECT_EQ(elems(PM::new_<double>(3)), (std::vector<double>{0.0, 0.0, 0.0}));
  // The unchecked allocation raises its own message instead of the module's `negative length`
  // check.
  const auto un = raisedBy([] { (void)PM::unsafeNew<double>(-1); });
  EXPECT_EQ(un.message(), "Primitive.basicUnsafeNew: negative length: -1");
  // Negative counts give an empty vector. For generate, the function, which would throw, is never
  // called.
  EXPECT_EQ(PM::replicate(-2, 1.5).length(), 0);
  EXPECT_EQ(elems(PM::replicate(3, std::int8_t{4})), (std::vector<std::int8_t>{4, 4, 4}));
  EXPECT_EQ(elems(PM::generate(4, [](Int i) { return i * i; })), (std::vector<Int>{0, 1, 4, 9}));
  EXPECT_EQ(PM::generate(-2, [](Int) -> double { throw 1; }).length(), 0);

  const PM::MVector<Int> v = counting(2, 3, 6);
  // grow copies into a new array starting at offset 0 and zeros the two new cells.
  const PM::MVector<Int> g = PM::grow(v, 2);
  EXPECT_EQ(g.offset(), 0);
  EXPECT_EQ(elems(g), (std::vector<Int>{1, 2, 3, 0, 0}));
  // Even growth by zero returns a copy, so writing to it leaves v unchanged.
  const PM::MVector<Int> same = PM::grow(v, 0);
  PM::write(same, 0, Int{9});
  EXPECT_EQ(PM::read(v, 0), 1);
  EXPECT_EQ(PM::unsafeGrow(v, 1).length(), 4);
  // The length plus by wraps: the allocation rule names the wrapped sum.
  const auto wrap = raisedBy([&] { (void)PM::grow(v, Platform::maxInt); });
  // 3 + (2^63 - 1) wraps to -2^63 + 2. The allocation rule reports that as a negative length, with
  // only its own `error` entry on the chain.
  EXPECT_EQ(wrap.message(), "Primitive.basicUnsafeNew: negative length: -9223372036854775806");
  EXPECT_EQ(entriesOf(wrap.callStack()), (std::vector<Entry>{pmSite("error", 139, 15, 139, 20)}));

  const PM::MVector<Int> c = PM::clone(v);
  EXPECT_EQ(c.offset(), 0);
  // clone allocates a new array at offset 0, so it shares no cells with v.
  EXPECT_FALSE(PM::overlaps(c, v));
  EXPECT_EQ(elems(c), elems(v));
  // clear leaves the elements of a primitive vector as they were.
  PM::clear(v);
  EXPECT_EQ(elems(v), (std::vector<Int>{1, 2, 3}));
}

// The actions run in order, each result stored before the next runs.
TEST(PrimitiveMutableOps, ActionsRunInPositionOrder) {
  std::vector<Int> seen;
  // Each action records its position, which shows the calls run in the order 0, 1, 2.
  const PM::MVector<Int> g = PM::generateM(3, [&](Int i) {
    seen.push_back(i);
    return i + 10;
  });
  EXPECT_EQ(seen, (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(elems(g), (std::vector<Int>{10, 11, 12}));
  Int k = 0;
  EXPECT_EQ(elems(PM::replicateM<Int>(3, [&] { return ++k; })), (std::vector<Int>{1, 2, 3}));
  // A negative count runs no action, so k stays at 3.
  EXPECT_EQ(PM::replicateM<Int>(-2, [&] { return ++k; }).length(), 0);
  EXPECT_EQ(k, 3);
  // Cell 1 doubles from 11 to 22 and cell 2 goes from 12 to 13; cell 0 stays 10.
  PM::modifyM(g, [](Int x) { return x * 2; }, 1);
  PM::modify(g, [](Int x) { return x + 1; }, 2);
  EXPECT_EQ(elems(g), (std::vector<Int>{10, 22, 13}));
  // An action that fails leaves the element as it was.
  EXPECT_THROW(PM::modify(g, [](Int) -> Int { throw 1; }, 0), int);
  EXPECT_EQ(PM::read(g, 0), 10);
}

TEST(PrimitiveMutableOps, SingleElements) {
  // Elements 1, 2, 3 at offset 1 of five cells that hold 0, 1, 2, 3, 4.
  const PM::MVector<Int> v = counting(1, 3, 5);
  EXPECT_EQ(PM::readMaybe(v, -1), std::nullopt);
  EXPECT_EQ(PM::readMaybe(v, 3), std::nullopt);
  EXPECT_EQ(PM::readMaybe(v, 2), std::optional<Int>(3));
  // [1, 2, 3] becomes [3, 2, 1]; swapping a cell with itself changes nothing.
  PM::swap(v, 0, 2);
  PM::swap(v, 1, 1);
  EXPECT_EQ(elems(v), (std::vector<Int>{3, 2, 1}));
  // exchange returns the old value: first 2 out and 8 in, then 8 out and 9 in, giving [3, 9, 1].
  EXPECT_EQ(PM::exchange(v, 1, Int{8}), 2);
  EXPECT_EQ(PM::unsafeExchange(v, 1, Int{9}), 8);
  // Trace: the swap gives [9, 3, 1], the write gives [9, 3, 4], and negating cell 0 gives -9.
  PM::unsafeSwap(v, 0, 1);
  PM::unsafeWrite(v, 2, Int{4});
  PM::unsafeModify(v, [](Int x) { return -x; }, 0);
  EXPECT_EQ(PM::unsafeRead(v, 0), -9);
  PM::set(v, Int{6});
  EXPECT_EQ(elems(v), (std::vector<Int>{6, 6, 6}));
  // An unchecked slice can start before v: offset -1 reaches cell 0 of the underlying array, which
  // holds 0.
  EXPECT_EQ(MI<Int>::basicUnsafeRead(MI<Int>::basicUnsafeSlice(-1, 1, v), 0), 0);
}

TEST(PrimitiveMutableOps, NextPermutation) {
  struct Row {
    std::vector<Int> from, to;
    bool stepped;
  };
  // Inputs already in their last order return false and are left unchanged. Duplicates step as a
  // multiset: 1, 1, 2 then 1, 2, 1 then 2, 1, 1.
  const Row rows[] = {
      {{1, 2, 3}, {1, 3, 2}, true}, {{1, 3, 2}, {2, 1, 3}, true}, {{3, 2, 1}, {3, 2, 1}, false},
      {{1, 1, 2}, {1, 2, 1}, true}, {{1, 2, 1}, {2, 1, 1}, true}, {{2, 1, 1}, {2, 1, 1}, false},
      {{}, {}, false},             {{5}, {5}, false},           {{2, 2}, {2, 2}, false},
  };
  for (const Row& r : rows) {
    const PM::MVector<Int> v = PM::generate(static_cast<Int>(r.from.size()), [&](Int i) { return r.from[i]; });
    EXPECT_EQ(PM::nextPermutation(v), r.stepped);
    EXPECT_EQ(elems(v), r.to);
  }
}

RC_GTEST_PROP(PrimitiveMutableOps, NextPermutationStepsLikeTheStandardOne, (std::vector<std::int8_t> xs)) {
  // Inputs are capped at seven elements, and the loop below checks at most forty steps.
  if (xs.size() > 7) xs.resize(7);
  std::vector<std::int8_t> model = xs;
  const PM::MVector<std::int8_t> v = PM::generate(static_cast<Int>(xs.size()), [&](Int i) { return xs[i]; });
  for (int step = 0; step < 40; ++step) {
    const bool expected = std::next_permutation(model.begin(), model.end());
    const bool got = PM::nextPermutation(v);
    RC_ASSERT(got == expected);
    // On false, std::next_permutation resets the model to ascending order while nextPermutation
    // leaves v as it was, so the loop stops before comparing.
    if (!got) break;
    RC_ASSERT(elems(v) == model);
  }
}

// Each element is read just before its own step, so an action's write to a
// later element is seen; positions count from the slice's first element.
TEST(PrimitiveMutableOps, TraversalsAndFolds) {
  // Elements 1, 2, 3 at offset 5 of eight cells.
  const PM::MVector<Int> v = counting(5, 3, 8);
  std::vector<Int> seen;
  PM::mapM_(
      [&](Int x) {
        seen.push_back(x);
        // This write happens during step 0, so step 1 reads 20 instead of 2.
        if (x == 1) PM::write(v, 1, Int{20});
      },
      v);
  EXPECT_EQ(seen, (std::vector<Int>{1, 20, 3}));
  std::vector<Int> at;
  PM::iforM_(v, [&](Int i, Int) { at.push_back(i); });
  EXPECT_EQ(at, (std::vector<Int>{0, 1, 2}));
  // Restores 2 so that the folds below see 1, 2, 3.
  PM::write(v, 1, Int{2});

  const auto minus = [](Int a, Int b) { return a - b; };
  // foldl gives ((10 - 1) - 2) - 3 = 4; foldr gives 1 - (2 - (3 - 10)) = -8.
  EXPECT_EQ(PM::foldl(minus, Int{10}, v).get(), 4);
  EXPECT_EQ(PM::foldr(minus, Int{10}, v).get(), -8);
  EXPECT_EQ(PM::foldlPrime(minus, Int{10}, v), 4);
  EXPECT_EQ(PM::foldrPrime(minus, Int{10}, v), -8);
  // The deferred folds read each element at its own step: a write after the
  // fold does not reach a result that is used later.
  const auto lateL = PM::foldl(minus, Int{10}, v);
  // From the right the accumulator goes 3, then 32, then 321.
  const auto lateR = PM::ifoldr([](Int, Int x, Int a) { return a * 10 + x; }, Int{0}, v);
  PM::write(v, 0, Int{100});
  EXPECT_EQ(lateL.get(), 4);
  EXPECT_EQ(lateR.get(), 321);
  PM::write(v, 0, Int{1});
  // Left to right over positions 0, 1, 2 the accumulator goes 0, 1, 12; from the right it goes 2,
  // 21, 210.
  EXPECT_EQ(PM::ifoldlPrime([](Int a, Int i, Int) { return a * 10 + i; }, Int{0}, v), 12);
  EXPECT_EQ(PM::ifoldrPrime([](Int i, Int, Int a) { return a * 10 + i; }, Int{0}, v), 210);
  EXPECT_EQ(PM::foldM([](Int a, Int x) { return a + x; }, Int{0}, v), 6);
  // An empty source returns the start value untouched.
  EXPECT_EQ(PM::foldM([](Int a, Int x) { return a + x; }, Int{7}, counting(0, 0, 0)), 7);
  // A deferred fold leaves a failing start value alone until its result is
  // used; the strict one fails at once.
  const auto bad = Platform::Lazy<Int>::defer([]() -> Int { throw 3; });
  // The empty fold's result is the start value itself, so the deferred result throws only when it
  // is read.
  const auto deferred = PM::foldl(minus, bad, counting(0, 0, 0));
  EXPECT_THROW((void)deferred.get(), int);
  EXPECT_THROW((void)PM::foldlPrime(minus, bad, counting(0, 0, 0)), int);
}

// Reinterpretation keeps offset, length and byte array when the sizes agree
// (also for an empty array); otherwise "Element size mismatch" with `error`
// on the caller's chain.
TEST(PrimitiveMutableOps, UnsafeCastKeepsTheSliceOrRaisesOnTheCallersChain) {
  const PM::MVector<Int> v = counting(2, 3, 6);
  // Int and double have the same element size and share the same bytes. The 1.0 written through d
  // is read back through v as the double's bit pattern.
  const PM::MVector<double> d = PM::unsafeCast<double>(v);
  EXPECT_EQ(d.offset(), 2);
  EXPECT_EQ(d.length(), 3);
  EXPECT_TRUE(Data::Primitive::sameMutableByteArray(d.byteArray(), v.byteArray()));
  PM::write(d, 0, 1.0);
  EXPECT_EQ(PM::read(v, 0), 0x3ff0000000000000);

  const std::vector<Entry> top = {pmSite("error", 707, 17, 707, 22)};
  std::vector<Entry> pushed = top;
  pushed.insert(pushed.end(), chains::pushedEntries.begin(), chains::pushedEntries.end());
  // Even an empty vector is checked by element size, so casting one-byte elements to eight-byte
  // ones raises.
  const PM::MVector<std::uint8_t> empty = counting<std::uint8_t>(0, 0, 0);
  const auto e = raisedBy([&] { (void)PM::unsafeCast<Int>(chains::pushedChain(), empty); });
  EXPECT_EQ(e.message(), "Element size mismatch");
  EXPECT_EQ(entriesOf(e.callStack()), pushed);
  // A frozen chain gets no `error` entry.
  const auto frozen = raisedBy([&] { (void)PM::unsafeCast<std::int8_t>(chains::pushedChain().freeze(), v); });
  EXPECT_EQ(entriesOf(frozen.callStack()), chains::pushedEntries);
  // Without a chain the caller's own location is the one entry below `error`.
  const auto here = raisedBy([&] { (void)PM::unsafeCast<std::int16_t>(v); });
  const auto entries = entriesOf(here.callStack());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], top[0]);
  EXPECT_EQ(entries[1].function, "unsafeCast");

  // The coercion keeps the offset. Cell 1 still holds 2, since only cell 0 was written through d.
  const PM::MVector<std::uint64_t> u = PM::unsafeCoerceMVector<std::uint64_t>(v);
  EXPECT_EQ(u.offset(), 2);
  EXPECT_EQ(PM::read(u, 1), 2u);
}

}  // namespace primitive_mutable_ops_test
